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

    juce::Image frame (float scale = 1.0f) { return editor.createComponentSnapshot (editor.getLocalBounds(), true, scale); }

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
// new state exactly as a newly opened editor draws it, at 100 % and at 150 % (where controls
// start between two pixels).
TEST_F (EditorPaintTest, ControlsThatChangeShowTheirNewState)
{
    using kestrand::layout::Control;
    struct Case
    {
        float scale, mix, bypass;
    };
    for (const auto& c : { Case { 1.0f, 0.9f, 1.0f }, Case { 1.5f, 0.3f, 0.0f } })
    {
        const auto before = frame (c.scale);
        processor.setParameter ("mix", c.mix);
        processor.setParameter ("bypass", c.bypass);
        const auto after = frame (c.scale);

        const std::unique_ptr<juce::AudioProcessorEditor> fresh (processor.createEditor());
        const auto freshFrame = fresh->createComponentSnapshot (fresh->getLocalBounds(), true, c.scale);

        for (const auto control : { Control::mixKnob, Control::bypassButton })
        {
            const auto area = kestrand::imagecache::coveredPixels (inspect.control (control).getBounds(), c.scale);
            int changed = 0, unlikeFresh = 0;
            for (int y = area.getY(); y < area.getBottom(); ++y)
                for (int x = area.getX(); x < area.getRight(); ++x)
                {
                    changed += before.getPixelAt (x, y) != after.getPixelAt (x, y) ? 1 : 0;
                    unlikeFresh += after.getPixelAt (x, y) != freshFrame.getPixelAt (x, y) ? 1 : 0;
                }
            EXPECT_GT (changed, 50) << area.toString() << " at " << c.scale << " kept its old picture";
            EXPECT_EQ (unlikeFresh, 0) << area.toString() << " at " << c.scale << " differs from a newly opened editor";
        }
    }
}

// The detail of a picture finer than a picture of half its size can hold: the mean square of
// how far each pixel's brightness lies from the mean of its 2 x 2 block (blocks counted from
// the area's top left). A picture made at half the size and scaled up has little of it, however
// it was scaled: none at all when its pixels were simply doubled.
double detailFinerThanHalfSize (const juce::Image& image, juce::Rectangle<int> area)
{
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    const auto luma = [&pixels] (int x, int y)
    {
        const auto colour = pixels.getPixelColour (x, y);
        return 0.2126 * colour.getFloatRed() + 0.7152 * colour.getFloatGreen() + 0.0722 * colour.getFloatBlue();
    };

    double sum = 0.0;
    int count = 0;
    for (int y = area.getY(); y + 1 < area.getBottom(); y += 2)
        for (int x = area.getX(); x + 1 < area.getRight(); x += 2)
        {
            const double block[] { luma (x, y), luma (x + 1, y), luma (x, y + 1), luma (x + 1, y + 1) };
            const auto mean = (block[0] + block[1] + block[2] + block[3]) / 4.0;
            for (const auto value : block)
                sum += (value - mean) * (value - mean);
            count += 4;
        }
    return sum / count;
}

// A picture scaled up twice by bilinear interpolation between pixel centres: what a window
// drawn at 1080 x 720 and stretched to twice its size would show.
juce::Image scaledUpTwice (const juce::Image& image)
{
    juce::Image larger (juce::Image::ARGB, image.getWidth() * 2, image.getHeight() * 2, false);
    const juce::Image::BitmapData source (image, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData target (larger, juce::Image::BitmapData::writeOnly);
    const auto clampedColour = [&source] (int x, int y)
    { return source.getPixelColour (juce::jlimit (0, source.width - 1, x), juce::jlimit (0, source.height - 1, y)); };

    for (int y = 0; y < larger.getHeight(); ++y)
        for (int x = 0; x < larger.getWidth(); ++x)
        {
            const auto u = (static_cast<float> (x) + 0.5f) / 2.0f - 0.5f, v = (static_cast<float> (y) + 0.5f) / 2.0f - 0.5f;
            const auto left = static_cast<int> (std::floor (u)), top = static_cast<int> (std::floor (v));
            const auto fx = u - static_cast<float> (left), fy = v - static_cast<float> (top);
            const auto upper = clampedColour (left, top).interpolatedWith (clampedColour (left + 1, top), fx);
            const auto lower = clampedColour (left, top + 1).interpolatedWith (clampedColour (left + 1, top + 1), fx);
            target.setPixelColour (x, y, upper.interpolatedWith (lower, fy));
        }
    return larger;
}

// Drawn at twice its size, each part of the window, cached or not, carries finer detail than
// the window drawn at its own size and scaled up: nothing is a stretched copy of a picture made
// at a lower resolution.
TEST_F (EditorPaintTest, AtTwiceTheSizeEveryPartIsSharperThanThe100PercentPictureScaledUp)
{
    const auto scaledUp = scaledUpTwice (frame());
    const auto twice = editor.createComponentSnapshot (editor.getLocalBounds(), true, 2.0f);
    ASSERT_EQ (twice.getBounds(), scaledUp.getBounds());

    struct Part
    {
        const char* what;
        juce::Rectangle<int> area; // in the window's own pixels
    };
    const Part parts[] {
        { "the whole window", { 0, 0, 1080, 720 } },
        { "the title (window layer: text)", { 35, 21, 326, 48 } },
        { "the glacier (window layer: the art)", { 20, 140, 240, 200 } },
        { "the input meter (display image)", { 293, 157, 24, 96 } },
        { "the mix knob's rim (the knob's static parts)", { 957, 476, 16, 14 } },
        { "the BYPASS button (control picture)", { 952, 37, 91, 32 } },
        { "the status line (drawn by paint)", { 336, 150, 402, 18 } },
    };
    for (const auto& part : parts)
    {
        const auto sharp = detailFinerThanHalfSize (twice, part.area * 2), stretched = detailFinerThanHalfSize (scaledUp, part.area * 2);
        EXPECT_GT (sharp, 1.5 * stretched) << part.what << ": fine detail " << sharp << " against " << stretched << " scaled up";
    }
}
} // namespace
