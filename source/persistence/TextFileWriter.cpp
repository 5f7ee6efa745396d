// SPDX-License-Identifier: GPL-3.0-or-later
#include "persistence/TextFileWriter.h"

namespace kestrand
{

bool replaceWithTextCompletely (const juce::File& target, const juce::String& text)
{
    // JUCE would remove an empty folder of that name.
    if (target.isDirectory())
        return false;

    juce::MemoryOutputStream bytes;
    // The text is encoded first into memory, so the exact byte count is known for the size check
    // below.
    bytes.writeText (text, false, false, "\r\n");

    const juce::TemporaryFile temporary { target, juce::TemporaryFile::useHiddenFile };
    {
        // The inner scope closes the stream before the file's size is read and before the rename.
        juce::FileOutputStream out { temporary.getFile() };
        if (! out.openedOk() || ! out.write (bytes.getData(), bytes.getDataSize()))
            return false;
        out.flush();
        if (out.getStatus().failed())
            return false;
    }

    // The size check catches a short write that the stream did not report. On any failure the
    // target stays untouched, and the temporary file is removed with its object.
    return temporary.getFile().getSize() == static_cast<juce::int64> (bytes.getDataSize()) && temporary.overwriteTargetFileWithTemporary();
}

} // namespace kestrand
