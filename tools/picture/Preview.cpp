// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/Preview.h"

#include "picture/Layout.h"

#include "editor/Font.h"
#include "editor/KnobPainter.h"
#include "editor/Look.h"
#include "editor/Painter.h"
#include "editor/Palette.h"
#include "editor/Words.h"

#include <cmath>

namespace kestrand::picture
{

namespace
{
namespace editor = kestrand::layout;
using editor::Control;

const juce::Colour outline (0xccff3060);

// What the preview shows: the sound list's empty text, every knob at 60 % with a sample value,
// the openness trace swaying, ten segments lit on both meters.
constexpr float knobPosition = 0.6f;
constexpr const char* knobValueText = "55.0 %";
constexpr int litSegments = 10;

// Every knob of the layout with the size of its text box.
struct Knob
{
    Control control;
    editor::TextBoxSize textBox;
};

constexpr Knob knobs[] {
    { Control::breathingKnob, editor::largeKnobTextBox }, { Control::spaceKnob, editor::largeKnobTextBox },
    { Control::bloomKnob, editor::largeKnobTextBox },     { Control::warmthKnob, editor::largeKnobTextBox },
    { Control::mixKnob, editor::largeKnobTextBox },       { Control::sensitivityKnob, editor::sensitivityTextBox },
    { Control::outputKnob, editor::outputTextBox },
};

constexpr Control buttons[] { Control::previousButton, Control::nextButton, Control::bypassButton,
                              Control::saveButton,     Control::openButton, Control::bankAButton,
                              Control::bankBButton,    Control::copyButton, Control::mixLockButton };

juce::Rectangle<int> boundsOf (Control control)
{
    const auto box = editor::lookUp (editor::rectangles, control);
    return { box.x, box.y, box.width, box.height };
}

// A knob as the editor draws it, with its text box beneath.
void drawKnob (juce::Graphics& g, const juce::Image& face, const Knob& knob)
{
    const auto bounds = boundsOf (knob.control);
    kestrand::knobpainter::paint (g, face, bounds.withTrimmedBottom (knob.textBox.height), knobPosition,
                                  juce::MathConstants<float>::pi * 1.2f, juce::MathConstants<float>::pi * 2.8f);

    const auto box = juce::Rectangle<int> (knob.textBox.width, knob.textBox.height)
                         .withCentre ({ bounds.getCentreX(), bounds.getBottom() - knob.textBox.height / 2 });
    g.setColour (kestrand::palette::ice.withAlpha (0.85f));
    g.fillRect (box);
    g.setColour (kestrand::palette::ink);
    g.setFont (kestrand::style::font (14.0f));
    g.drawText (knobValueText, box, juce::Justification::centred);
}

// The buttons' faces, the sound list, the sensitivity label and the knobs, each as the editor's
// look draws them.
void drawControls (juce::Graphics& g)
{
    kestrand::Look look;
    for (const auto control : buttons)
    {
        juce::TextButton button;
        button.setBounds (boundsOf (control));
        const juce::Graphics::ScopedSaveState state (g);
        g.setOrigin (button.getPosition());
        look.drawButtonBackground (g, button, {}, false, false);
    }

    const auto list = boundsOf (Control::presetBox);
    g.setColour (kestrand::palette::ink);
    g.fillRect (list);
    g.setColour (kestrand::palette::ice);
    g.setFont (kestrand::style::font (14.0f));
    g.drawText (kestrand::words::noSoundSelected, list.reduced (6, 0), juce::Justification::centredLeft);

    g.setColour (kestrand::palette::ink);
    g.setFont (kestrand::style::font (editor::sensitivityLabelHeight));
    g.drawText (editor::lookUp (kestrand::words::captions, Control::sensitivityLabel), boundsOf (Control::sensitivityLabel),
                juce::Justification::centredLeft);

    for (const auto& knob : knobs)
        drawKnob (g, look.knobFace(), knob);
}

// The display with a swaying openness trace and no input, and the status line, feedback line
// and footer as they read while the player plays.
void drawActivityPanel (juce::Graphics& g)
{
    kestrand::display::History input {}, open {};
    for (std::size_t i = 0; i < open.size(); ++i)
        open[i] = 0.75f + 0.25f * std::sin ((float) i * 0.09f);

    kestrand::painter::drawMeters (g, litSegments, litSegments);
    {
        const juce::Graphics::ScopedSaveState state (g);
        kestrand::painter::drawTraces (g, input, open);
    }
    kestrand::painter::drawStatusLine (g, kestrand::words::statusWords::open, 100);
    kestrand::painter::drawMessage (g, juce::String (kestrand::words::copiedMessage) + kestrand::words::copyTargets[0]);
    kestrand::painter::drawBanner (g, kestrand::words::banners::listening);
    kestrand::painter::drawNotice (g, false);
}

void drawOutlines (juce::Graphics& g)
{
    g.setColour (outline);
    for (const auto& area :
         { layout::lakeWindow, layout::sensitivityField, layout::outputField, layout::crystalMotif, layout::glacierMotif })
        g.drawRect (area, 0.5f);
    g.drawHorizontalLine ((int) layout::shoreline, layout::lakeWindow.getX(), layout::lakeWindow.getRight());
}
} // namespace

juce::Image drawPreview (const juce::Image& picture)
{
    juce::Image preview (juce::Image::RGB, (int) layout::editorWidth, (int) layout::editorHeight, true);
    juce::Graphics g (preview);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImage (picture, { 0.0f, 0.0f, layout::editorWidth, layout::editorHeight }, juce::RectanglePlacement::stretchToFit);

    kestrand::painter::drawFixedParts (g);
    drawActivityPanel (g);
    drawControls (g);
    drawOutlines (g);
    return preview;
}

} // namespace kestrand::picture
