// SPDX-License-Identifier: GPL-3.0-or-later
// The embedded background picture: the resource module's lookups, the PNG's format, and the
// picture's regions where the editor draws over them (a dark window for the light display
// texts, light ground for the dark captions, a calm knob field, dark borders on the framed
// fields).

#include <KestrandAssets.h>

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
constexpr auto pictureName = "DovizurOduze_png";
constexpr int pictureWidth = 1536, pictureHeight = 1024;
constexpr float pixelsPerUnit = (float) pictureWidth / 1080.0f; // editor units to picture pixels

using Area = juce::Rectangle<float>;

const juce::Image& picture()
{
    static const auto image = juce::ImageCache::getFromMemory (KestrandAssets::DovizurOduze_png, KestrandAssets::DovizurOduze_pngSize);
    return image;
}

float luma (juce::Colour colour)
{
    return (0.2126f * colour.getFloatRed() + 0.7152f * colour.getFloatGreen() + 0.0722f * colour.getFloatBlue());
}

// Mean and spread of the brightness over an area given in editor coordinates.
struct Brightness
{
    float mean = 0.0f, deviation = 0.0f;
};

Brightness brightnessOf (Area area)
{
    const auto pixels = (area * pixelsPerUnit).toNearestInt();
    double sum = 0.0, squares = 0.0;
    for (int y = pixels.getY(); y < pixels.getBottom(); ++y)
        for (int x = pixels.getX(); x < pixels.getRight(); ++x)
        {
            const auto value = luma (picture().getPixelAt (x, y));
            sum += value;
            squares += value * value;
        }

    const auto count = (double) pixels.getWidth() * pixels.getHeight();
    const auto mean = sum / count;
    return { (float) mean, (float) std::sqrt (std::max (0.0, squares / count - mean * mean)) };
}
} // namespace

TEST (Assets, NamedResourceLookupFindsOnlyThePictureByItsResourceName)
{
    struct Case
    {
        const char* name;
        bool found;
    };
    const Case cases[] {
        { pictureName, true }, { "DovizurOduze.png", false }, { "", false }, { nullptr, false }, { "dovizuroduze_png", false }
    };

    for (const auto& c : cases)
    {
        int size = -1;
        const auto* data = KestrandAssets::getNamedResource (c.name, size);
        const juce::String label (c.name == nullptr ? "null pointer" : c.name);

        if (c.found)
        {
            EXPECT_EQ (data, KestrandAssets::DovizurOduze_png) << label;
            EXPECT_EQ (size, KestrandAssets::DovizurOduze_pngSize) << label;
            ASSERT_NE (data, nullptr);
            EXPECT_EQ (std::memcmp (data, "\x89PNG\r\n\x1a\n", 8), 0) << "the resource does not start with the PNG signature";
        }
        else
        {
            EXPECT_EQ (data, nullptr) << label;
            EXPECT_EQ (size, 0) << label;
        }
    }
}

TEST (Assets, OriginalFilenameIsGivenOnlyForTheExactResourceName)
{
    ASSERT_EQ (KestrandAssets::namedResourceListSize, 1);
    EXPECT_STREQ (KestrandAssets::namedResourceList[0], pictureName);
    EXPECT_STREQ (KestrandAssets::originalFilenames[0], "DovizurOduze.png");

    EXPECT_STREQ (KestrandAssets::getNamedResourceOriginalFilename (pictureName), "DovizurOduze.png");
    for (const auto* other : { "DovizurOduze.png", "DovizurOduze_pn", "DovizurOduze_png ", "" })
        EXPECT_EQ (KestrandAssets::getNamedResourceOriginalFilename (other), nullptr) << other;
}

// JUCE's generator runs again only when the build is configured again; a stale byte array
// would put an old picture into the plug-in.
TEST (Assets, EmbeddedBytesAreTheCommittedPicture)
{
    juce::MemoryBlock committed;
    ASSERT_TRUE (juce::File (KESTRAND_PICTURE_FILE).loadFileAsData (committed)) << KESTRAND_PICTURE_FILE;
    ASSERT_EQ ((int) committed.getSize(), KestrandAssets::DovizurOduze_pngSize);
    EXPECT_EQ (std::memcmp (committed.getData(), KestrandAssets::DovizurOduze_png, committed.getSize()), 0)
        << "the embedded picture differs from " << KESTRAND_PICTURE_FILE << "; configure the build again";
}

TEST (Assets, PictureIsAn8BitRgbPngWithoutInterlacing)
{
    const auto* bytes = reinterpret_cast<const unsigned char*> (KestrandAssets::DovizurOduze_png);
    ASSERT_GT (KestrandAssets::DovizurOduze_pngSize, 33);

    // The header chunk follows the signature: length, "IHDR", width, height, bit depth,
    // colour type, compression, filter, interlace.
    const auto bigEndian = [bytes] (int at) { return (bytes[at] << 24) | (bytes[at + 1] << 16) | (bytes[at + 2] << 8) | bytes[at + 3]; };
    EXPECT_EQ (std::memcmp (bytes + 12, "IHDR", 4), 0);
    EXPECT_EQ (bigEndian (16), pictureWidth);
    EXPECT_EQ (bigEndian (20), pictureHeight);
    EXPECT_EQ (bytes[24], 8) << "bits per channel";
    EXPECT_EQ (bytes[25], 2) << "colour type: 2 is RGB without alpha";
    EXPECT_EQ (bytes[28], 0) << "interlace method";
}

TEST (Assets, PictureDecodesToTheEditorsAspectWithoutAlpha)
{
    ASSERT_TRUE (picture().isValid());
    EXPECT_EQ (picture().getWidth(), pictureWidth);
    EXPECT_EQ (picture().getHeight(), pictureHeight);
    EXPECT_FALSE (picture().hasAlphaChannel());
}

// The editor draws light text (ice 0xedf7ff) inside the activity window and dark text
// (ink 0x243b4b) everywhere else; each needs a ground of the opposite kind behind it.
TEST (AssetsPicture, TextGroundsSuitTheTextDrawnOverThem)
{
    struct Ground
    {
        const char* what;
        Area area;
        bool dark;
    };
    const Ground grounds[] {
        { "activity panel", { 276, 103, 531, 190 }, true },
        { "status line", { 336, 150, 402, 18 }, true },
        { "panel captions", { 353, 112, 372, 35 }, true },
        { "title", { 35, 21, 326, 48 }, false },
        { "tagline", { 39, 69, 313, 22 }, false },
        { "preset caption", { 424, 5, 232, 15 }, false },
        { "header texts on the right", { 745, 28, 194, 43 }, false },
        { "knob captions", { 41, 527, 998, 24 }, false },
        { "breathing room captions", { 385, 569, 310, 64 }, false },
        { "feedback line", { 395, 645, 289, 30 }, false },
        { "sensitivity texts", { 111, 583, 146, 66 }, false },
        { "output trim texts", { 776, 583, 149, 61 }, false },
        { "footer", { 35, 683, 1009, 18 }, false },
    };

    for (const auto& ground : grounds)
    {
        const auto brightness = brightnessOf (ground.area).mean;
        if (ground.dark)
            EXPECT_LT (brightness, 0.3f) << ground.what << " should be dark for light text";
        else
            EXPECT_GT (brightness, 0.72f) << ground.what << " should be light for dark text";
    }
}

TEST (AssetsPicture, KnobFieldIsLightAndCalm)
{
    // Between the window and the framed fields, across the whole width.
    const auto field = brightnessOf ({ 0, 330, 1080, 225 });
    EXPECT_GT (field.mean, 0.8f);
    EXPECT_LT (field.deviation, 0.03f) << "the knob field should carry no strong pattern";
}

TEST (AssetsPicture, FramedFieldBordersAreDarkerThanTheirSurroundings)
{
    const Area fields[] { { 31, 565, 359, 99 }, { 692, 565, 360, 99 } };

    for (const auto& field : fields)
    {
        // Each side, sampled along its middle half: the border line itself against a strip
        // just outside and a strip just inside.
        const auto quarterW = field.getWidth() * 0.25f, quarterH = field.getHeight() * 0.25f;
        struct Side
        {
            Area line, outside, inside;
        };
        const Side sides[] {
            { { field.getX() + quarterW, field.getY() - 1.0f, quarterW * 2, 2.0f },
              { field.getX() + quarterW, field.getY() - 6.0f, quarterW * 2, 3.0f },
              { field.getX() + quarterW, field.getY() + 4.0f, quarterW * 2, 3.0f } },
            { { field.getX() + quarterW, field.getBottom() - 1.0f, quarterW * 2, 2.0f },
              { field.getX() + quarterW, field.getBottom() + 3.0f, quarterW * 2, 3.0f },
              { field.getX() + quarterW, field.getBottom() - 7.0f, quarterW * 2, 3.0f } },
            { { field.getX() - 1.0f, field.getY() + quarterH, 2.0f, quarterH * 2 },
              { field.getX() - 6.0f, field.getY() + quarterH, 3.0f, quarterH * 2 },
              { field.getX() + 4.0f, field.getY() + quarterH, 3.0f, quarterH * 2 } },
            { { field.getRight() - 1.0f, field.getY() + quarterH, 2.0f, quarterH * 2 },
              { field.getRight() + 3.0f, field.getY() + quarterH, 3.0f, quarterH * 2 },
              { field.getRight() - 7.0f, field.getY() + quarterH, 3.0f, quarterH * 2 } },
        };

        for (const auto& side : sides)
        {
            const auto line = brightnessOf (side.line).mean;
            EXPECT_LT (line, brightnessOf (side.outside).mean - 0.12f) << "border at " << side.line.toString() << " against outside";
            EXPECT_LT (line, brightnessOf (side.inside).mean - 0.12f) << "border at " << side.line.toString() << " against inside";
        }
    }
}
