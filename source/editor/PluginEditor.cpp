// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/PluginEditor.h"

#include "editor/Font.h"
#include "editor/ImageCaches.h"
#include "editor/Layout.h"
#include "editor/Palette.h"
#include "editor/Words.h"
#include "parameters/FactorySounds.h"
#include "parameters/ParameterTable.h"

#include <KestrandAssets.h>

namespace
{
using kestrand::layout::Control;
using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;
namespace ids = kestrand::parameterIds;
namespace words = kestrand::words;

constexpr int soundCount = static_cast<int> (kestrand::presets.size());

juce::String tooltipFor (Control control)
{
    return kestrand::layout::lookUp (words::tooltips, control);
}

juce::String captionFor (Control control)
{
    return kestrand::layout::lookUp (words::captions, control);
}

// Neither the editor nor any control takes keyboard focus, not even when clicked.
void keepFocusAway (juce::Component& component)
{
    component.setWantsKeyboardFocus (false);
    component.setMouseClickGrabsKeyboardFocus (false);
}

// Fractions show as percentages with one decimal ("65.0 %"); typed text is read up to its first
// non-numeric character, so "40 %" and "40" both give 0.4.
void showAsPercent (juce::Slider& knob)
{
    knob.textFromValueFunction = [] (double value) { return juce::String (value * 100.0, 1) + " %"; };
    knob.valueFromTextFunction = [] (const juce::String& text) { return text.getDoubleValue() / 100.0; };
    knob.updateText();
}

// The factory index that "<" (forward false) or ">" (forward true) moves to from a base index;
// with no base yet they go to the last and the first sound.
int browseTarget (int base, bool forward)
{
    if (base < 0)
        return forward ? 0 : soundCount - 1;
    return (base + (forward ? 1 : soundCount - 1)) % soundCount;
}
} // namespace

// Construction, the controls and their places: the editor's own controls, what each is bound to,
// and the sound list's voice for screen readers. The refresh, the painting and the preset
// dialogs are in EditorRefresh.cpp, EditorPaint.cpp and PresetDialog.cpp.

// Reads the sound list to screen readers: its title, and as its value the text it shows.
class KestrandEditor::SoundList::Accessibility final : public juce::AccessibilityHandler
{
public:
    explicit Accessibility (SoundList& list) :
        juce::AccessibilityHandler (
            list, juce::AccessibilityRole::comboBox,
            juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press, [&list] { list.showPopup(); }),
            { std::make_unique<Value> (list) })
    {
    }

private:
    struct Value final : public juce::AccessibilityTextValueInterface
    {
        explicit Value (const SoundList& listToRead) : list (listToRead) {}

        bool isReadOnly() const override { return true; }
        juce::String getCurrentValueAsString() const override { return list.spokenValue(); }
        void setValueAsString (const juce::String&) override {}

        const SoundList& list;
    };
};

juce::String KestrandEditor::SoundList::spokenValue() const
{
    return getSelectedId() == 0 ? getTextWhenNothingSelected() : getText();
}

std::unique_ptr<juce::AccessibilityHandler> KestrandEditor::SoundList::createAccessibilityHandler()
{
    return std::make_unique<Accessibility> (*this);
}

//==============================================================================
// The processor's editor lives with the editor, so that the processor never includes it.
juce::AudioProcessorEditor* KestrandProcessor::createEditor()
{
    return new KestrandEditor (*this);
}

KestrandEditor::KestrandEditor (KestrandProcessor& processorToEdit) :
    juce::AudioProcessorEditor (processorToEdit),
    processorRef (processorToEdit),
    tooltipWindow (this, kestrand::layout::tooltipDelayMs),
    bypassValue (*processorToEdit.parameters.getRawParameterValue (ids::bypass)),
    mixValue (*processorToEdit.parameters.getRawParameterValue (ids::mix)),
    breathingValue (*processorToEdit.parameters.getRawParameterValue (ids::breathing))
{
    namespace layout = kestrand::layout;

    setLookAndFeel (&editorLook);
    keepFocusAway (*this);
    tooltipWindow.setLookAndFeel (&editorLook);

    background = juce::ImageCache::getFromMemory (KestrandAssets::DovizurOduze_png, KestrandAssets::DovizurOduze_pngSize);

    for (std::size_t i = 0; i < knobs.size(); ++i)
        knobAttachments[i] = bindKnob (knobs[i], kestrand::layout::largeKnobs[i].parameterId, layout::largeKnobTextBox,
                                       juce::String (layout::lookUp (words::knobTooltips, kestrand::layout::largeKnobs[i].control))
                                           + words::knobTooltipTail);

    for (int index = 0; index < soundCount; ++index)
        presetBox.addItem (juce::String (kestrand::presets[static_cast<std::size_t> (index)].name).toLowerCase(), index + 1);
    presetBox.setTextWhenNothingSelected (words::noSoundSelected);
    keepFocusAway (presetBox);
    presetBox.onChange = [this] { processorRef.loadPreset (presetBox.getSelectedId() - 1); };
    presetBox.setTooltip (tooltipFor (Control::presetBox));
    addAndMakeVisible (presetBox);

    bypassButton.setButtonText (captionFor (Control::bypassButton));
    keepFocusAway (bypassButton);
    bypassButton.setClickingTogglesState (true);
    addAndMakeVisible (bypassButton);
    bypassAttachment = std::make_unique<ButtonAttachment> (processorRef.parameters, ids::bypass, bypassButton);
    bypassButton.setTooltip (tooltipFor (Control::bypassButton));

    sensitivityAttachment = bindKnob (sensitivityKnob, ids::sensitivity, layout::sensitivityTextBox, tooltipFor (Control::sensitivityKnob));

    sensitivityLabel.setText (captionFor (Control::sensitivityLabel), juce::dontSendNotification);
    sensitivityLabel.setFont (kestrand::style::font (layout::sensitivityLabelHeight));
    sensitivityLabel.setColour (juce::Label::textColourId, kestrand::palette::ink);
    keepFocusAway (sensitivityLabel);
    addAndMakeVisible (sensitivityLabel);

    for (auto [button, control, forward] :
         { std::tuple { &previousButton, Control::previousButton, false }, std::tuple { &nextButton, Control::nextButton, true } })
    {
        button->setButtonText (captionFor (control));
        keepFocusAway (*button);
        addAndMakeVisible (*button);
        button->setTooltip (tooltipFor (control));
        button->onClick = [this, forward = forward] { browse (forward); };
    }

    for (auto [button, control] : { std::pair { &saveButton, Control::saveButton }, std::pair { &openButton, Control::openButton },
                                    std::pair { &bankAButton, Control::bankAButton }, std::pair { &bankBButton, Control::bankBButton },
                                    std::pair { &copyButton, Control::copyButton }, std::pair { &mixLockButton, Control::mixLockButton } })
    {
        button->setButtonText (captionFor (control));
        keepFocusAway (*button);
        addAndMakeVisible (*button);
        button->setTooltip (tooltipFor (control));
    }

    // The bank buttons show the selected bank as their toggle state (set by the refresh, never by
    // a click); being toggleable lets screen readers report it.
    bankAButton.setToggleable (true);
    bankBButton.setToggleable (true);
    saveButton.onClick = [this] { chooseFile (true); };
    openButton.onClick = [this] { chooseFile (false); };
    bankAButton.onClick = [this]
    {
        processorRef.selectBank (0);
        refresh();
    };
    bankBButton.onClick = [this]
    {
        processorRef.selectBank (1);
        refresh();
    };
    copyButton.onClick = [this]
    {
        processorRef.copyToOtherBank();
        message = juce::String (words::copiedMessage) + words::copyTargets[processorRef.selectedBank.load() != 0 ? 1 : 0];
        repaintChangedParts();
    };
    mixLockButton.setClickingTogglesState (true);
    mixLockAttachment = std::make_unique<ButtonAttachment> (processorRef.parameters, ids::mixLock, mixLockButton);

    outputAttachment = bindKnob (outputKnob, ids::output, layout::outputTextBox, tooltipFor (Control::outputKnob));

    for (const auto& row : words::accessibleTitles)
        control (row.control).setTitle (row.value);
    copyButton.setTitle (words::copyTitles[0]);

    // Each control keeps its last image over the window layer and draws it again as it is
    // until the control itself changes, so repainting the window does not paint the controls
    // afresh, nor the window beneath them.
    for (const auto& row : layout::rectangles)
        kestrand::imagecache::ControlImageCache::install (control (row.control),
                                                          [this] (float pixelScale) { return windowLayer (pixelScale); });

    activity.openHistory.fill (1.0f);
    requested = shown();

    setSize (layout::editorWidth, layout::editorHeight);
    startTimerHz (layout::refreshHz);
}

KestrandEditor::~KestrandEditor()
{
    stopTimer();
    tooltipWindow.setLookAndFeel (nullptr);
    setLookAndFeel (nullptr);
}

// Every knob is set up the same way: the look, style, text box and tooltip, no focus, its
// parameter bound with a double-click back to the default, and its value shown as a percentage
// (fractions) or with the parameter's unit.
std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> KestrandEditor::bindKnob (FineSlider& knob, const char* parameterId,
                                                                                                kestrand::layout::TextBoxSize textBox,
                                                                                                const juce::String& tooltip)
{
    const auto& parameter = *kestrand::findParameter (parameterId);

    knob.setLookAndFeel (&editorLook);
    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, textBox.width, textBox.height);
    keepFocusAway (knob);
    knob.setTooltip (tooltip);
    addAndMakeVisible (knob);

    auto attachment = std::make_unique<SliderAttachment> (processorRef.parameters, parameter.id, knob);
    knob.setDoubleClickReturnValue (true, parameter.defaultValue);
    if (*parameter.unit == '\0')
        showAsPercent (knob);
    else
        knob.setTextValueSuffix (juce::String (" ") + parameter.unit);
    return attachment;
}

juce::Component& KestrandEditor::control (kestrand::layout::Control which)
{
    for (std::size_t i = 0; i < kestrand::layout::largeKnobs.size(); ++i)
        if (kestrand::layout::largeKnobs[i].control == which)
            return knobs[i];

    switch (which)
    {
        case Control::presetBox: return presetBox;
        case Control::previousButton: return previousButton;
        case Control::nextButton: return nextButton;
        case Control::bypassButton: return bypassButton;
        case Control::sensitivityLabel: return sensitivityLabel;
        case Control::sensitivityKnob: return sensitivityKnob;
        case Control::saveButton: return saveButton;
        case Control::openButton: return openButton;
        case Control::bankAButton: return bankAButton;
        case Control::bankBButton: return bankBButton;
        case Control::copyButton: return copyButton;
        case Control::mixLockButton: return mixLockButton;
        case Control::outputKnob: return outputKnob;
        case Control::breathingKnob:
        case Control::spaceKnob:
        case Control::bloomKnob:
        case Control::warmthKnob:
        case Control::mixKnob: break; // found in kestrand::layout::largeKnobs above
    }
    jassertfalse;
    return presetBox;
}

// "<" and ">" step from the sound that matches the live values, else from the last one matched or
// browsed to; the first press with neither goes to the last or the first sound.
void KestrandEditor::browse (bool forward)
{
    const auto matching = processorRef.matchingPreset();
    const auto index = browseTarget (matching >= 0 ? matching : lastPreset, forward);
    processorRef.loadPreset (index);
    lastPreset = index;
}

void KestrandEditor::resized()
{
    for (const auto& row : kestrand::layout::rectangles)
        control (row.control).setBounds (row.value.x, row.value.y, row.value.width, row.value.height);
}
