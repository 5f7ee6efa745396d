// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The editor's fixed geometry, as data: where each control sits and where every painted text,
// the display panel, its meters and traces and the footer lie, with the checks that keep them
// apart. The window never resizes, so every rectangle is in absolute pixels of the 1080 x 720
// editor. What the texts say is in Words.h.

#include "editor/ActivityDisplay.h"
#include "editor/Controls.h"
#include "editor/Words.h"

#include <array>
#include <cstddef>

namespace kestrand::layout
{

constexpr int editorWidth = 1080;
constexpr int editorHeight = 720;
constexpr int tooltipDelayMs = 850;
constexpr int refreshHz = 30;

struct Box
{
    int x, y, width, height;
};

// Where each control sits, in placement order.
inline constexpr std::array<Row<Box>, controlCount> rectangles { {
    { Control::presetBox, { 414, 24, 252, 28 } },
    { Control::previousButton, { 380, 24, 28, 28 } },
    { Control::nextButton, { 672, 24, 28, 28 } },
    { Control::bypassButton, { 952, 37, 91, 32 } },
    { Control::breathingKnob, { 416, 310, 248, 253 } },
    { Control::spaceKnob, { 41, 360, 148, 162 } },
    { Control::bloomKnob, { 217, 360, 148, 162 } },
    { Control::warmthKnob, { 715, 360, 148, 162 } },
    { Control::mixKnob, { 891, 360, 148, 162 } },
    { Control::sensitivityLabel, { 111, 583, 136, 27 } },
    { Control::sensitivityKnob, { 264, 566, 104, 92 } },
    { Control::saveButton, { 380, 60, 58, 24 } },
    { Control::openButton, { 444, 60, 58, 24 } },
    { Control::bankAButton, { 526, 60, 34, 24 } },
    { Control::bankBButton, { 564, 60, 34, 24 } },
    { Control::copyButton, { 606, 60, 94, 24 } },
    { Control::mixLockButton, { 877, 81, 166, 25 } },
    { Control::outputKnob, { 939, 566, 104, 92 } },
} };

// Text boxes under the knobs: width and height in pixels.
struct TextBoxSize
{
    int width, height;
};

inline constexpr TextBoxSize largeKnobTextBox { 112, 25 };
inline constexpr TextBoxSize sensitivityTextBox { 92, 21 };
inline constexpr TextBoxSize outputTextBox { 90, 21 };

inline constexpr float sensitivityLabelHeight = 16.0f;

// Everything paint() draws around the controls: texts, the display panel, its meters and
// traces, and the footer, at fixed pixels of the editor.
namespace painted
{
enum class Align
{
    left,
    centre,
    right
};

// One line shortened with an ellipsis, or up to two lines squeezed to fit.
enum class Setting
{
    line,
    fitted
};

struct Text
{
    const char* text;
    float fontHeight;
    Box box;
    Align align;
    Setting setting;
};

// The header, in ink. The title spaces its letters wider than the other texts.
inline constexpr std::array<Text, 5> headerTexts { {
    { words::painted::title, 42.0f, { 35, 21, 326, 48 }, Align::left, Setting::line },
    { words::painted::tagline, 11.0f, { 39, 69, 313, 22 }, Align::left, Setting::line },
    { words::painted::presetHeading, 11.0f, { 424, 5, 232, 15 }, Align::centre, Setting::line },
    { words::painted::claim, 11.0f, { 779, 28, 150, 21 }, Align::centre, Setting::line },
    { words::painted::claimSecondLine, 11.0f, { 745, 50, 194, 21 }, Align::centre, Setting::line },
} };
inline constexpr float titleKerning = 0.25f;

// The tinted panel over the background's dark window, which holds the whole display.
inline constexpr Box panel { 276, 103, 531, 190 };
inline constexpr float panelCorner = 8.0f;

// Over the meters, in ice.
inline constexpr std::array<Text, 2> meterCaptions { {
    { words::painted::inputMeter, 11.0f, { 283, 112, 55, 19 }, Align::centre, Setting::line },
    { words::painted::reverbMeter, 11.0f, { 742, 112, 55, 19 }, Align::centre, Setting::line },
} };

// A segment meter: two columns of bars, segment 0 at the bottom.
struct Meter
{
    int leftX, rightX;
};
inline constexpr Meter inputMeter { 295, 307 };
inline constexpr Meter reverbMeter { 751, 763 };
inline constexpr int meterBottomY = 249;
inline constexpr int meterPitch = 4;
inline constexpr int meterBarWidth = 8;
inline constexpr int meterBarHeight = 2;

// The traces: history index i at x = traceLeft + traceStep x i, value 0 on the zero line,
// everything clipped to traceClip.
inline constexpr Box traceClip { 284, 172, 510, 87 };
inline constexpr float traceLeft = 337.0f;
inline constexpr float traceStep = 4.04f;
inline constexpr float traceRight = 737.0f; // where the input area closes on the zero line
inline constexpr float zeroLine = 251.0f;
inline constexpr float openScale = 75.0f;        // pixels of openness 1.0
inline constexpr float inputScale = 70.0f;       // pixels of input trace 1.0
inline constexpr float inputAreaScale = 73.0f;   // pixels of the input area's square root 1.0
inline constexpr float inputAreaTop = 163.0f;    // where the area's gradient is strongest
inline constexpr float reflectionSqueeze = 0.3f; // mirrored about the zero line at 30 % height

// The zero line across the panel and the mark at the window's horizontal centre.
inline constexpr float baselineLeft = 284.0f;
inline constexpr float baselineRight = 794.0f;
inline constexpr float centreMarkX = 540.0f;
inline constexpr float centreMarkTop = 172.0f;
inline constexpr float centreMarkBottom = 255.0f;

// Above the traces, in glow: what each half of the display means.
inline constexpr std::array<Text, 2> panelCaptions { {
    { words::painted::leftHalf, 11.0f, { 353, 112, 168, 35 }, Align::centre, Setting::fitted },
    { words::painted::rightHalf, 11.0f, { 557, 112, 168, 35 }, Align::centre, Setting::fitted },
} };

// The status line, in ice.
inline constexpr Box statusLine { 336, 150, 402, 18 };
inline constexpr float statusFontHeight = 10.0f;

// Under the knobs and in the framed fields, in ink.
inline constexpr std::array<Text, 9> labels { {
    { words::painted::space, 19.0f, { 41, 527, 148, 24 }, Align::centre, Setting::line },
    { words::painted::bloom, 19.0f, { 217, 527, 148, 24 }, Align::centre, Setting::line },
    { words::painted::warmth, 19.0f, { 715, 527, 148, 24 }, Align::centre, Setting::line },
    { words::painted::mix, 19.0f, { 891, 527, 148, 24 }, Align::centre, Setting::line },
    { words::painted::breathing, 24.0f, { 385, 569, 310, 31 }, Align::centre, Setting::line },
    { words::painted::breathingStages, 12.0f, { 400, 611, 280, 22 }, Align::centre, Setting::line },
    { words::painted::sensitivityHint, 11.0f, { 111, 613, 146, 36 }, Align::left, Setting::fitted },
    { words::painted::output, 16.0f, { 776, 583, 149, 27 }, Align::left, Setting::line },
    { words::painted::outputHint, 11.0f, { 776, 617, 149, 27 }, Align::left, Setting::fitted },
} };

// The feedback line (copy and preset dialogs), in ink.
inline constexpr Box messageBox { 395, 645, 289, 30 };
inline constexpr float messageFontHeight = 10.0f;

// The footer row: maker and version, the banner, the output warning.
inline constexpr float footerFontHeight = 10.0f;
inline constexpr Box makerBox { 35, 683, 296, 18 };
inline constexpr Box bannerBox { 333, 683, 455, 18 };
inline constexpr Box warningBox { 799, 683, 245, 18 };

// The meters and traces with the panel beneath them: the part of the window that the display
// state draws, cached by the editor and repainted as one when its picture changes.
inline constexpr Box displayArea { 284, 157, 510, 102 };
} // namespace painted

// The rectangles are listed in the order of Control, which is the order resized() follows.
constexpr bool rectanglesInControlOrder()
{
    for (std::size_t i = 0; i < rectangles.size(); ++i)
        if (static_cast<std::size_t> (rectangles[i].control) != i)
            return false;
    return true;
}
static_assert (rectanglesInControlOrder(), "one rectangle per control, in the order of Control");

constexpr bool covers (Box outer, Box inner)
{
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width
           && inner.y + inner.height <= outer.y + outer.height;
}

// The display area holds both meters and the traces' clip, so repainting it shows every change
// of the meters and traces.
constexpr bool displayAreaHoldsMetersAndTraces()
{
    using namespace painted;
    const int meterTop = meterBottomY - meterPitch * (display::meter::segments - 1);
    const int meterHeight = meterBottomY + meterBarHeight - meterTop;
    const Box meters[] { { inputMeter.leftX, meterTop, inputMeter.rightX + meterBarWidth - inputMeter.leftX, meterHeight },
                         { reverbMeter.leftX, meterTop, reverbMeter.rightX + meterBarWidth - reverbMeter.leftX, meterHeight } };
    return covers (displayArea, traceClip) && covers (displayArea, meters[0]) && covers (displayArea, meters[1]);
}
static_assert (displayAreaHoldsMetersAndTraces(), "the display area holds every part of the display that moves");

constexpr bool overlap (Box a, Box b)
{
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// The controls keep pictures of themselves over the window's unchanging layer, so nothing that
// the state changes may lie beneath them.
constexpr bool controlsCoverNothingThatChanges()
{
    using namespace painted;
    for (const auto& row : rectangles)
        for (const auto living : { displayArea, statusLine, messageBox, bannerBox, warningBox })
            if (overlap (row.value, living))
                return false;
    return true;
}
static_assert (controlsCoverNothingThatChanges(), "no control lies over a part of the window that changes");

} // namespace kestrand::layout
