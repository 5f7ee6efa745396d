// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/ImageCaches.h"
#include "editor/Palette.h"
#include "editor/PluginEditor.h"
#include "testsupport/EditorInspector.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// An editor drawn into a picture of its own size, with its display state set by the test.
struct EditorPaintTest : testing::Test
{
    KestrandProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> window { processor.createEditorIfNeeded() };
    KestrandEditor& editor = dynamic_cast<KestrandEditor&> (*window);
    EditorInspector inspect { editor };

    juce::Image frame() { return editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f); }

    // Which of a meter's 24 segments show the lit colour in both of their bars.
    static std::vector<bool> litSegments (const juce::Image& image, int leftX, int rightX)
    {
        std::vector<bool> lit;
        for (int i = 0; i < 24; ++i)
        {
            const int y = 249 - 4 * i;
            bool allLit = true;
            for (const int x : { leftX, leftX + 7, rightX, rightX + 7 })
                for (const int row : { y, y + 1 })
                    allLit = allLit && image.getPixelAt (x, row) == kestrand::palette::glow;
            lit.push_back (allLit);
        }
        return lit;
    }

    // The row where a trace crosses column x: the brightest row of the trace area.
    static int brightestRow (const juce::Image& image, int x)
    {
        int best = 0;
        float bestBrightness = -1.0f;
        for (int y = 172; y < 250; ++y)
            if (const auto brightness = image.getPixelAt (x, y).getPerceivedBrightness(); brightness > bestBrightness)
            {
                bestBrightness = brightness;
                best = y;
            }
        return best;
    }

    // How many pixels of the footer's warning look like the red warning text.
    static int redPixelsInWarning (const juce::Image& image)
    {
        int count = 0;
        for (int y = 683; y < 701; ++y)
            for (int x = 799; x < 1044; ++x)
                if (const auto c = image.getPixelAt (x, y); c.getRed() > c.getGreen() + 60 && c.getRed() > c.getBlue() + 60)
                    ++count;
        return count;
    }
};

TEST_F (EditorPaintTest, MeterLightsOneSegmentPerStepOf2Point5DbFromTheBottom)
{
    auto state = editor.displayState();
    state.smoothedInput = std::pow (10.0f, -31.0f / 20.0f); // n = 11.6
    state.smoothedWet = 1.0f;
    editor.showDisplayState (state);
    const auto image = frame();

    const auto input = litSegments (image, 295, 307);
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ (input[static_cast<std::size_t> (i)], i < 12) << "input meter segment " << i << " at -31 dB";

    const auto reverb = litSegments (image, 751, 763);
    for (int i = 0; i < 24; ++i)
        EXPECT_TRUE (reverb[static_cast<std::size_t> (i)]) << "reverb meter segment " << i << " at full scale";

    state.smoothedInput = 0.0009f;
    editor.showDisplayState (state);
    const auto quiet = litSegments (frame(), 295, 307);
    EXPECT_EQ (std::count (quiet.begin(), quiet.end(), true), 0) << "below -60 dB nothing lights";
}

TEST_F (EditorPaintTest, OpennessTraceRisesSeventyFivePixelsAboveTheZeroLine)
{
    EXPECT_TRUE (std::abs (brightestRow (frame(), 450) - 175.5) <= 1.0) << "openness 1.0 runs along y = 176";

    auto state = editor.displayState();
    state.openHistory.fill (0.2f);
    editor.showDisplayState (state);
    EXPECT_TRUE (std::abs (brightestRow (frame(), 450) - 235.5) <= 1.0) << "openness 0.2 runs along y = 236";
}

TEST_F (EditorPaintTest, WarningTurnsRedOnlyAboveFullScale)
{
    processor.outputPeak = 1.0f;
    EXPECT_EQ (redPixelsInWarning (frame()), 0) << "ZERO ADDED LATENCY in ink at exactly full scale";

    processor.outputPeak = 1.0001f;
    EXPECT_GT (redPixelsInWarning (frame()), 20) << "LOWER OUTPUT TRIM in red just above it";
}
TEST (EditorPictures, EveryEditorDrawsWithTheSameKnobFaceAndWindowLayer)
{
    KestrandProcessor first, second;
    const std::unique_ptr<juce::AudioProcessorEditor> one (first.createEditorIfNeeded()), other (second.createEditorIfNeeded());
    const EditorInspector inspectOne { dynamic_cast<KestrandEditor&> (*one) }, inspectOther { dynamic_cast<KestrandEditor&> (*other) };

    ASSERT_TRUE (inspectOne.editor.look().knobFace().isValid());
    EXPECT_EQ (inspectOne.editor.look().knobFace().getPixelData(), inspectOther.editor.look().knobFace().getPixelData())
        << "one knob face per process";

    const auto drawn = one->createComponentSnapshot (one->getLocalBounds(), true, 1.0f);
    const auto held = kestrand::imagecache::sharedCount();
    EXPECT_GE (held, 4u) << "the knob face, three knob sizes and the window layer";
    const auto drawnToo = other->createComponentSnapshot (other->getLocalBounds(), true, 1.0f);
    EXPECT_EQ (kestrand::imagecache::sharedCount(), held) << "the second editor drew with the first one's pictures";
}

// The controls keep pictures of themselves between repaints; a control that changes shows its
// new state exactly as a newly opened editor draws it.
TEST_F (EditorPaintTest, ControlsThatChangeShowTheirNewState)
{
    using kestrand::layout::Control;
    const auto before = frame();

    processor.setParameter ("mix", 0.9f);
    processor.setParameter ("bypass", 1.0f);
    const auto after = frame();

    const std::unique_ptr<juce::AudioProcessorEditor> fresh (processor.createEditor());
    const auto freshFrame = fresh->createComponentSnapshot (fresh->getLocalBounds(), true, 1.0f);

    for (const auto control : { Control::mixKnob, Control::bypassButton })
    {
        const auto area = inspect.control (control).getBounds();
        int changed = 0, unlikeFresh = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                changed += before.getPixelAt (x, y) != after.getPixelAt (x, y) ? 1 : 0;
                unlikeFresh += after.getPixelAt (x, y) != freshFrame.getPixelAt (x, y) ? 1 : 0;
            }
        EXPECT_GT (changed, 50) << area.toString() << " kept its old picture";
        EXPECT_EQ (unlikeFresh, 0) << area.toString() << " differs from a newly opened editor";
    }
}
} // namespace
