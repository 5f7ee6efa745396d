// SPDX-License-Identifier: GPL-3.0-or-later
// The refresh: how the window follows the processor 30 times a second, what it then shows, and
// which parts of it are repainted for that.

#include "editor/PluginEditor.h"

#include "editor/Words.h"

void KestrandEditor::timerCallback()
{
    refresh();
}

// One refresh, 30 times a second and once more right after a bank switch: the status word, the
// bank buttons, the copy button, the smoothed readings, one step of both traces and the sound
// list follow the processor, then the parts of the window whose look changed are repainted
// (the controls repaint themselves when they change).
void KestrandEditor::refresh()
{
    namespace words = kestrand::words;
    namespace display = kestrand::display;

    const float gain = processorRef.breathingGain.load();
    activity.statusWord = display::statusWord (gain, activity.smoothedOpen, bypassValue.load(), mixValue.load());

    const auto bank = processorRef.selectedBank.load() == 0 ? 0 : 1;
    bankAButton.setToggleState (bank == 0, juce::dontSendNotification);
    bankBButton.setToggleState (bank == 1, juce::dontSendNotification);
    copyButton.setButtonText (words::copyCaptions[static_cast<std::size_t> (bank)]);
    copyButton.setTitle (words::copyTitles[static_cast<std::size_t> (bank)]);

    activity.smoothedInput += (processorRef.inputLevel.load() - activity.smoothedInput) * display::smoothing::input;
    activity.smoothedOpen += (processorRef.breathingGain.load() - activity.smoothedOpen) * display::smoothing::open;
    activity.smoothedWet += (processorRef.wetLevel.load() - activity.smoothedWet) * display::smoothing::wet;

    display::scroll (activity.inputHistory, juce::jlimit (0.0f, 1.0f, display::smoothing::inputTraceGain * activity.smoothedInput));
    display::scroll (activity.openHistory, activity.smoothedOpen);

    const auto matching = processorRef.matchingPreset();
    if (matching >= 0)
        lastPreset = matching;
    presetBox.setSelectedId (matching + 1, juce::dontSendNotification);

    repaintChangedParts();
}

KestrandEditor::Shown KestrandEditor::shown() const
{
    namespace display = kestrand::display;
    return { display::heights (activity.inputHistory, activity.openHistory, activity.smoothedInput, activity.smoothedWet),
             activity.statusWord,
             display::openPercent (activity.smoothedOpen),
             display::banner (bypassValue.load(), mixValue.load(), breathingValue.load(), activity.smoothedInput),
             display::overloaded (processorRef.outputPeak.load()),
             message };
}

void KestrandEditor::showDisplayState (const DisplayState& state)
{
    activity = state;
    repaintChangedParts();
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
