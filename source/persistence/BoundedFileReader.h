// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Reading a file that comes from outside (a preset downloaded from anywhere) without following
// it beyond a bounded number of bytes and without waiting on anything that is not a regular
// file. The only place that calls the system's file functions directly (POSIX ones on Linux and
// macOS; on Windows, JUCE's file stream).

#include <juce_core/juce_core.h>

namespace kestrand
{

// The text of an untrusted file, read without following it beyond untrustedXml::maxBytes + 1
// bytes and without waiting on anything that is not a regular file.
struct UntrustedFile
{
    enum class Status
    {
        ok,
        notAFile,  // missing, a folder, a device, a pipe or anything else that is not a regular file
        tooLarge,  // longer than untrustedXml::maxBytes
        unreadable // could not be opened or read
    };

    Status status = Status::notAFile;
    juce::String text; // decoded as JUCE decodes files: UTF-8, or UTF-16 with a byte-order mark
};

UntrustedFile readUntrustedFile (const juce::File& file);

} // namespace kestrand
