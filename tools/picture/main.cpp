// SPDX-License-Identifier: GPL-3.0-or-later
// kestrand-picture: draws the editor's background picture and writes it as a PNG.
//
//     kestrand-picture PICTURE.png [--preview PREVIEW.png]
//     kestrand-picture --icon PICTURE.png ICON.png
//
// The picture is 1536 x 1024, RGB without alpha, the same on every run. --preview also writes
// it at the editor's size, 1080 x 720, with the editor's controls and texts drawn over it as
// the editor draws them, to judge how they read on it. --icon reads a drawn picture and writes
// the Standalone program's icon from it (the build does this with the committed picture).

#include "picture/Canvas.h"
#include "picture/CornerViews.h"
#include "picture/CrystalBand.h"
#include "picture/FramedFields.h"
#include "picture/IcePanel.h"
#include "picture/Icon.h"
#include "picture/LakeWindow.h"
#include "picture/Layout.h"
#include "picture/Preview.h"

#include <juce_events/juce_events.h>

#include <cstdio>

namespace
{
constexpr int exitFailed = 1;
constexpr int exitBadCommand = 2;
constexpr float grainAmount = 0.012f;

juce::Image drawPicture()
{
    using namespace kestrand::picture;

    Canvas canvas (layout::pictureWidth, layout::pictureHeight, layout::pixelsPerUnit);
    paintIcePanel (canvas);
    paintCornerViews (canvas);
    paintLakeWindow (canvas);
    paintFramedFields (canvas);
    paintCrystalBand (canvas);
    canvas.addGrain (grainAmount, 901);
    return canvas.toImage (902);
}

// Writes through a temporary file, so an interrupted run never leaves half a picture.
bool writePng (const juce::Image& image, const juce::File& target)
{
    juce::TemporaryFile temporary (target);
    {
        juce::FileOutputStream stream (temporary.getFile());
        if (! stream.openedOk() || ! juce::PNGImageFormat().writeImageToStream (image, stream))
            return false;
        stream.flush();
        if (stream.getStatus().failed())
            return false;
    }
    return temporary.overwriteTargetFileWithTemporary();
}

juce::File fileFromArgument (const char* argument)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argument));
}

int makeIcon (const char* pictureArgument, const char* iconArgument)
{
    const auto picture = juce::ImageFileFormat::loadFrom (fileFromArgument (pictureArgument));
    if (! picture.isValid())
    {
        std::fprintf (stderr, "kestrand-picture: cannot read %s\n", pictureArgument);
        return exitFailed;
    }
    if (! writePng (kestrand::picture::drawIcon (picture), fileFromArgument (iconArgument)))
    {
        std::fprintf (stderr, "kestrand-picture: cannot write %s\n", iconArgument);
        return exitFailed;
    }
    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    const bool withPreview = argc == 4 && juce::String (argv[2]) == "--preview";
    const bool icon = argc == 4 && juce::String (argv[1]) == "--icon";
    if (argc != 2 && ! withPreview && ! icon)
    {
        std::fputs ("usage: kestrand-picture PICTURE.png [--preview PREVIEW.png]\n"
                    "       kestrand-picture --icon PICTURE.png ICON.png\n",
                    stderr);
        return exitBadCommand;
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    if (icon)
        return makeIcon (argv[2], argv[3]);

    const auto picture = drawPicture();
    if (! writePng (picture, fileFromArgument (argv[1])))
    {
        std::fprintf (stderr, "kestrand-picture: cannot write %s\n", argv[1]);
        return exitFailed;
    }

    if (withPreview && ! writePng (kestrand::picture::drawPreview (picture), fileFromArgument (argv[3])))
    {
        std::fprintf (stderr, "kestrand-picture: cannot write %s\n", argv[3]);
        return exitFailed;
    }

    return 0;
}
