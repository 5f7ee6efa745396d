// SPDX-License-Identifier: GPL-3.0-or-later
// loadPresetFile with any file contents, as a preset downloaded from anywhere may hold them.
// A failed open reports one of its fixed messages and changes nothing; a successful one leaves
// only values that a saved state can hold.

#include "fuzz/FuzzHarness.h"
#include "persistence/PresetFile.h"

#include <algorithm>
#include <iterator>

#include <unistd.h>

namespace
{
namespace message = kestrand::presetMessages;
const char* const messages[] = { message::notAPreset, message::unsupported, message::badControlValue, message::badOutputValue };

const juce::File& presetFile()
{
    static const juce::File file = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                       .getChildFile ("kestrand-fuzz-" + juce::String (::getpid()) + ".kestrand");
    return file;
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    kestrand::fuzz::initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using kestrand::fuzz::fail;

    if (! presetFile().replaceWithData (data, size))
        fail ("could not write the preset file to open");

    static kestrand::fuzz::ReusedProcessor reused;
    auto& processor = reused.reset();
    const auto result = processor.loadPresetFile (presetFile());

    if (result.failed())
    {
        if (std::none_of (std::begin (messages), std::end (messages), [&] (const char* m) { return result.getErrorMessage() == m; }))
            fail ("a failed open reported a message of its own");
        if (kestrand::fuzz::saveState (processor) != reused.defaultState())
            fail ("a failed open changed the processor");
    }
    else if (! kestrand::fuzz::holdsValidValues (processor))
    {
        fail ("an opened preset left a value that no state can hold");
    }

    return 0;
}
