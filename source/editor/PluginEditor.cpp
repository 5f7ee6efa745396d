#include "editor/PluginEditor.h"

#include "editor/ActivityDisplay.h"
#include "editor/EditorLayout.h"
#include "editor/EditorPictures.h"
#include "editor/EditorStyle.h"
#include "parameters/FactorySounds.h"

#include <KestrandAssets.h>

namespace
{
using kestrand::layout::Control;
using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;

constexpr int soundCount = static_cast<int> (kestrand::presets.size());

juce::String tooltipFor (Control control)
{
    return kestrand::layout::lookUp (kestrand::layout::tooltips, control);
}

juce::String captionFor (Control control)
{
    return kestrand::layout::lookUp (kestrand::layout::captions, control);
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

// Reads the sound list to screen readers: its title, and as its value the text it shows.
class KestrandEditor::SoundList::Accessibility final : public juce::AccessibilityHandler
{
public:
    explicit Accessibility (SoundList& list)
        : juce::AccessibilityHandler (list, juce::AccessibilityRole::comboBox,
                                      juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press,
                                                                              [&list] { list.showPopup(); }),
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

KestrandEditor::KestrandEditor (KestrandProcessor& processorToEdit)
    : juce::AudioProcessorEditor (processorToEdit),
      processorRef (processorToEdit),
      tooltipWindow (this, kestrand::layout::tooltipDelayMs),
      bypassValue (*processorToEdit.parameters.getRawParameterValue ("bypass")),
      mixValue (*processorToEdit.parameters.getRawParameterValue ("mix")),
      breathingValue (*processorToEdit.parameters.getRawParameterValue ("breathing"))
{
    namespace layout = kestrand::layout;

    setLookAndFeel (&look);
    keepFocusAway (*this);
    tooltipWindow.setLookAndFeel (&look);

    background = juce::ImageCache::getFromMemory (KestrandAssets::DovizurOduze_png, KestrandAssets::DovizurOduze_pngSize);

    for (std::size_t i = 0; i < knobs.size(); ++i)
    {
        auto& knob = knobs[i];
        const auto& parameter = *kestrand::findParameter (KestrandProcessor::ids[i]);

        setUpKnob (knob, layout::largeKnobTextBox);
        knob.setTooltip (juce::String (layout::knobTooltips[i]) + layout::knobTooltipTail);
        addAndMakeVisible (knob);
        knobAttachments[i] = std::make_unique<SliderAttachment> (processorRef.parameters, parameter.id, knob);
        knob.setDoubleClickReturnValue (true, parameter.defaultValue);

        // Fractions (no unit) read as percentages; bloom keeps its own text with the unit.
        if (*parameter.unit == '\0')
            showAsPercent (knob);
        else
            knob.setTextValueSuffix (juce::String (" ") + parameter.unit);
    }

    for (int index = 0; index < soundCount; ++index)
        presetBox.addItem (juce::String (kestrand::presets[static_cast<std::size_t> (index)].name).toLowerCase(), index + 1);
    presetBox.setTextWhenNothingSelected (layout::noSoundSelected);
    keepFocusAway (presetBox);
    presetBox.onChange = [this] { processorRef.loadPreset (presetBox.getSelectedId() - 1); };
    presetBox.setTooltip (tooltipFor (Control::presetBox));
    addAndMakeVisible (presetBox);

    bypassButton.setButtonText (captionFor (Control::bypassButton));
    keepFocusAway (bypassButton);
    bypassButton.setClickingTogglesState (true);
    addAndMakeVisible (bypassButton);
    bypassAttachment = std::make_unique<ButtonAttachment> (processorRef.parameters, "bypass", bypassButton);
    bypassButton.setTooltip (tooltipFor (Control::bypassButton));

    setUpKnob (sensitivityKnob, layout::sensitivityTextBox);
    sensitivityKnob.setTextValueSuffix (" dB");
    sensitivityKnob.setTooltip (tooltipFor (Control::sensitivityKnob));
    sensitivityKnob.setDoubleClickReturnValue (true, kestrand::findParameter ("sensitivity")->defaultValue);
    addAndMakeVisible (sensitivityKnob);
    sensitivityAttachment = std::make_unique<SliderAttachment> (processorRef.parameters, "sensitivity", sensitivityKnob);

    sensitivityLabel.setText (captionFor (Control::sensitivityLabel), juce::dontSendNotification);
    sensitivityLabel.setFont (kestrand::style::font (layout::sensitivityLabelHeight));
    sensitivityLabel.setColour (juce::Label::textColourId, kestrand::style::inkColour);
    keepFocusAway (sensitivityLabel);
    addAndMakeVisible (sensitivityLabel);

    for (auto [button, control, forward] : { std::tuple { &previousButton, Control::previousButton, false },
                                             std::tuple { &nextButton, Control::nextButton, true } })
    {
        button->setButtonText (captionFor (control));
        keepFocusAway (*button);
        addAndMakeVisible (*button);
        button->setTooltip (tooltipFor (control));
        button->onClick = [this, forward = forward] { browse (forward); };
    }

    for (auto [button, control] : { std::pair { &saveButton, Control::saveButton }, std::pair { &openButton, Control::openButton },
                                    std::pair { &bankAButton, Control::bankAButton }, std::pair { &bankBButton, Control::bankBButton },
                                    std::pair { &copyButton, Control::copyButton },
                                    std::pair { &mixLockButton, Control::mixLockButton } })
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
        timerCallback();
    };
    bankBButton.onClick = [this]
    {
        processorRef.selectBank (1);
        timerCallback();
    };
    copyButton.onClick = [this]
    {
        processorRef.copyToOtherBank();
        message = juce::String (layout::copiedMessage) + layout::copyTargets[processorRef.selectedBank.load() != 0 ? 1 : 0];
        repaintChangedParts();
    };
    mixLockButton.setClickingTogglesState (true);
    mixLockAttachment = std::make_unique<ButtonAttachment> (processorRef.parameters, "mixlock", mixLockButton);

    setUpKnob (outputKnob, layout::outputTextBox);
    outputKnob.setTextValueSuffix (" dB");
    outputKnob.setDoubleClickReturnValue (true, kestrand::findParameter ("output")->defaultValue);
    outputKnob.setTooltip (tooltipFor (Control::outputKnob));
    addAndMakeVisible (outputKnob);
    outputAttachment = std::make_unique<SliderAttachment> (processorRef.parameters, "output", outputKnob);

    for (const auto& row : layout::accessibleTitles)
        controlFor (row.control).setTitle (row.value);
    copyButton.setTitle (layout::copyTitles[0]);

    // Each control keeps its last picture over the window layer and draws it again as it is
    // until the control itself changes, so repainting the window does not paint the controls
    // afresh, nor the window beneath them.
    for (const auto& row : layout::rectangles)
        kestrand::pictures::ControlPicture::install (controlFor (row.control),
                                                     [this] (float pixelScale) { return windowLayer (pixelScale); });

    openHistory.fill (1.0f);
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

// Steps shared by every knob: the look, the text box's colours, style and size, and no focus.
void KestrandEditor::setUpKnob (FineSlider& knob, kestrand::layout::TextBoxSize textBox)
{
    knob.setLookAndFeel (&look);
    knob.setColour (juce::Slider::textBoxTextColourId, kestrand::style::inkColour);
    knob.setColour (juce::Slider::textBoxBackgroundColourId, kestrand::style::iceColour.withAlpha (0.85f));
    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, textBox.width, textBox.height);
    keepFocusAway (knob);
}

juce::Component& KestrandEditor::controlFor (kestrand::layout::Control control)
{
    switch (control)
    {
        case Control::presetBox:        return presetBox;
        case Control::previousButton:   return previousButton;
        case Control::nextButton:       return nextButton;
        case Control::bypassButton:     return bypassButton;
        case Control::breathingKnob:    return knobs[0];
        case Control::spaceKnob:        return knobs[1];
        case Control::bloomKnob:        return knobs[2];
        case Control::warmthKnob:       return knobs[3];
        case Control::mixKnob:          return knobs[4];
        case Control::sensitivityLabel: return sensitivityLabel;
        case Control::sensitivityKnob:  return sensitivityKnob;
        case Control::saveButton:       return saveButton;
        case Control::openButton:       return openButton;
        case Control::bankAButton:      return bankAButton;
        case Control::bankBButton:      return bankBButton;
        case Control::copyButton:       return copyButton;
        case Control::mixLockButton:    return mixLockButton;
        case Control::outputKnob:       return outputKnob;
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
        controlFor (row.control).setBounds (row.value.x, row.value.y, row.value.width, row.value.height);
}

// One refresh, 30 times a second and once more right after a bank switch: the status word, the
// bank buttons, the copy button, the smoothed readings, one step of both traces and the sound
// list follow the processor, then the parts of the window whose picture changed are repainted
// (the controls repaint themselves when they change).
void KestrandEditor::timerCallback()
{
    namespace layout = kestrand::layout;
    namespace display = kestrand::display;

    const float gain = processorRef.breathingGain.load();
    statusWord = display::statusWord (gain, smoothedOpen, bypassValue.load(), mixValue.load());

    const auto bank = processorRef.selectedBank.load() == 0 ? 0 : 1;
    bankAButton.setToggleState (bank == 0, juce::dontSendNotification);
    bankBButton.setToggleState (bank == 1, juce::dontSendNotification);
    copyButton.setButtonText (layout::copyCaptions[static_cast<std::size_t> (bank)]);
    copyButton.setTitle (layout::copyTitles[static_cast<std::size_t> (bank)]);

    smoothedInput += (processorRef.inputLevel.load() - smoothedInput) * display::smoothing::input;
    smoothedOpen += (processorRef.breathingGain.load() - smoothedOpen) * display::smoothing::open;
    smoothedWet += (processorRef.wetLevel.load() - smoothedWet) * display::smoothing::wet;

    display::scroll (inputHistory, juce::jlimit (0.0f, 1.0f, display::smoothing::inputTraceGain * smoothedInput));
    display::scroll (openHistory, smoothedOpen);

    const auto matching = processorRef.matchingPreset();
    if (matching >= 0)
        lastPreset = matching;
    presetBox.setSelectedId (matching + 1, juce::dontSendNotification);

    repaintChangedParts();
}

KestrandEditor::Shown KestrandEditor::shown() const
{
    namespace display = kestrand::display;
    return { display::picture (inputHistory, openHistory, smoothedInput, smoothedWet),
             statusWord,
             display::openPercent (smoothedOpen),
             display::banner (bypassValue.load(), mixValue.load(), breathingValue.load(), smoothedInput),
             display::overloaded (processorRef.outputPeak.load()),
             message };
}

void KestrandEditor::repaintChangedParts()
{
    namespace painted = kestrand::layout::painted;
    const auto now = shown();

    if (now.display != requested.display)
        repaintArea (painted::displayArea);
    if (now.statusWord != requested.statusWord || now.openPercent != requested.openPercent)
        repaintArea (painted::statusLine);
    if (now.message != requested.message)
        repaintArea (painted::messageBox);
    if (now.banner != requested.banner)
        repaintArea (painted::bannerBox);
    if (now.overloaded != requested.overloaded)
        repaintArea (painted::warningBox);

    requested = now;
}

void KestrandEditor::repaintArea (kestrand::layout::Box area)
{
    repaint (area.x, area.y, area.width, area.height);
}
