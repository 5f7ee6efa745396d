#pragma once

// The editor's fixed geometry and words, as data: where each control sits, what it says, what
// its tooltip explains and what a screen reader calls it. The window never resizes, so every
// rectangle is in absolute pixels of the 1080 x 720 editor.

#include <array>
#include <cstddef>

namespace kestrand::layout
{

constexpr int editorWidth = 1080;
constexpr int editorHeight = 720;
constexpr int tooltipDelayMs = 850;
constexpr int refreshHz = 30;

// Every child control of the editor, in the order resized() places them.
enum class Control
{
    presetBox,
    previousButton,
    nextButton,
    bypassButton,
    breathingKnob,
    spaceKnob,
    bloomKnob,
    warmthKnob,
    mixKnob,
    sensitivityLabel,
    sensitivityKnob,
    saveButton,
    openButton,
    bankAButton,
    bankBButton,
    copyButton,
    mixLockButton,
    outputKnob,
};

constexpr std::size_t controlCount = 18;

// The five large knobs, in patch order (breathing, space, bloom, warmth, mix).
inline constexpr std::array<Control, 5> largeKnobs { Control::breathingKnob, Control::spaceKnob, Control::bloomKnob,
                                                     Control::warmthKnob, Control::mixKnob };

struct Box
{
    int x, y, width, height;
};

template <typename Value>
struct Row
{
    Control control;
    Value value;
};

// Where each control sits, in placement order.
inline constexpr std::array<Row<Box>, controlCount> rectangles { {
    { Control::presetBox,        { 414,  24, 252,  28 } },
    { Control::previousButton,   { 380,  24,  28,  28 } },
    { Control::nextButton,       { 672,  24,  28,  28 } },
    { Control::bypassButton,     { 952,  37,  91,  32 } },
    { Control::breathingKnob,    { 416, 310, 248, 253 } },
    { Control::spaceKnob,        {  41, 360, 148, 162 } },
    { Control::bloomKnob,        { 217, 360, 148, 162 } },
    { Control::warmthKnob,       { 715, 360, 148, 162 } },
    { Control::mixKnob,          { 891, 360, 148, 162 } },
    { Control::sensitivityLabel, { 111, 583, 136,  27 } },
    { Control::sensitivityKnob,  { 264, 566, 104,  92 } },
    { Control::saveButton,       { 380,  60,  58,  24 } },
    { Control::openButton,       { 444,  60,  58,  24 } },
    { Control::bankAButton,      { 526,  60,  34,  24 } },
    { Control::bankBButton,      { 564,  60,  34,  24 } },
    { Control::copyButton,       { 606,  60,  94,  24 } },
    { Control::mixLockButton,    { 877,  81, 166,  25 } },
    { Control::outputKnob,       { 939, 566, 104,  92 } },
} };

// The text each button and the label shows when the editor opens. The copy button is relabelled
// by every refresh (copyCaptions).
inline constexpr std::array<Row<const char*>, 10> captions { {
    { Control::previousButton,   "<" },
    { Control::nextButton,       ">" },
    { Control::bypassButton,     "BYPASS" },
    { Control::sensitivityLabel, "sensitivity" },
    { Control::saveButton,       "save" },
    { Control::openButton,       "open" },
    { Control::bankAButton,      "a" },
    { Control::bankBButton,      "b" },
    { Control::copyButton,       "a > b" },
    { Control::mixLockButton,    "lock mix" },
} };

// Each large knob's own tooltip, in patch order; knobTooltipTail follows each of them.
inline constexpr std::array<const char*, 5> knobTooltips {
    "How strongly reverb retreats while you play. Zero gives ordinary reverb; high values leave more space around the notes.",
    "Reverb decay from compact to expansive. Changes are smoothed without jumping delay positions.",
    "How gently ambience returns after playing. Longer times give slower blooms. This is a response time, not a tempo division.",
    "Darkens the reverb reflections. The original dry sound is not filtered.",
    "Dry / wet blend. 0% is dry; 100% is wet for a send/return. Breathing changes the wet level only.",
};

inline constexpr const char* knobTooltipTail = " Hold Shift before dragging for 10x finer adjustment; double-click to reset.";

// The complete tooltips of the other controls (the label has none).
inline constexpr std::array<Row<const char*>, 12> tooltips { {
    { Control::sensitivityKnob, "Hold Shift before dragging for fine adjustment. Detector threshold: more negative values "
                                "respond to quieter playing. Start at -30 dB. Does not change input gain." },
    { Control::outputKnob,      "Shared output trim, -24 to +6 dB. Factory presets and A/B retain it; user preset files "
                                "include it. Hold Shift before dragging for fine adjustment. Bypass returns to unity gain." },
    { Control::presetBox,       "Choose a starting sound. Replaces this bank's sound; Mix is retained when locked. Tails "
                                "continue smoothly." },
    { Control::bypassButton,    "Return smoothly to unprocessed input. Reverb continues in the background." },
    { Control::previousButton,  "Previous factory sound. Locked Mix is retained." },
    { Control::nextButton,      "Next factory sound. Locked Mix is retained." },
    { Control::saveButton,      "Save this bank and the shared output trim as a .kestrand preset." },
    { Control::openButton,      "Open a .kestrand preset into this bank. Mix is retained when locked." },
    { Control::bankAButton,     "Compare bank A. Parameters change smoothly through one continuing reverb tail." },
    { Control::bankBButton,     "Compare bank B. Edits in A are retained." },
    { Control::copyButton,      "Overwrite the other bank with this bank's settings." },
    { Control::mixLockButton,   "Keep Mix when browsing factory presets or opening user presets. A/B still recalls each "
                                "bank's Mix. DAW automation can still change it." },
} };

// What a screen reader calls each control. The label reads its own text; the copy button's
// title follows the selected bank (copyTitles).
inline constexpr std::array<Row<const char*>, 16> accessibleTitles { {
    { Control::presetBox,       "factory sound" },
    { Control::previousButton,  "previous factory sound" },
    { Control::nextButton,      "next factory sound" },
    { Control::bypassButton,    "bypass" },
    { Control::breathingKnob,   "breathing room" },
    { Control::spaceKnob,       "space" },
    { Control::bloomKnob,       "bloom" },
    { Control::warmthKnob,      "warmth" },
    { Control::mixKnob,         "mix" },
    { Control::sensitivityKnob, "sensitivity" },
    { Control::saveButton,      "save preset" },
    { Control::openButton,      "open preset" },
    { Control::bankAButton,     "bank a" },
    { Control::bankBButton,     "bank b" },
    { Control::mixLockButton,   "lock mix" },
    { Control::outputKnob,      "output trim" },
} };

// Per selected bank (0 = a, 1 = b): the copy button's text and title, and the letter of the
// bank that receives a copy.
inline constexpr std::array<const char*, 2> copyCaptions { "copy a > b", "copy b > a" };
inline constexpr std::array<const char*, 2> copyTitles { "copy bank a to bank b", "copy bank b to bank a" };
inline constexpr std::array<const char*, 2> copyTargets { "b", "a" };
inline constexpr const char* copiedMessage = "copied to bank ";

inline constexpr const char* noSoundSelected = "custom settings";

// Text boxes under the knobs: width and height in pixels.
struct TextBoxSize
{
    int width, height;
};

inline constexpr TextBoxSize largeKnobTextBox { 112, 25 };
inline constexpr TextBoxSize sensitivityTextBox { 92, 21 };
inline constexpr TextBoxSize outputTextBox { 90, 21 };

inline constexpr float sensitivityLabelHeight = 16.0f;

// The value of a control's row in a table, or the fallback when the table has no row for it.
template <typename Value, std::size_t size>
constexpr Value lookUp (const std::array<Row<Value>, size>& table, Control control, Value fallback = {})
{
    for (const auto& row : table)
        if (row.control == control)
            return row.value;
    return fallback;
}

// The rectangles are listed in the order of Control, which is the order resized() follows.
constexpr bool rectanglesInControlOrder()
{
    for (std::size_t i = 0; i < rectangles.size(); ++i)
        if (static_cast<std::size_t> (rectangles[i].control) != i)
            return false;
    return true;
}
static_assert (rectanglesInControlOrder(), "one rectangle per control, in the order of Control");

} // namespace kestrand::layout
