// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "persistence/StateFormat.h"
#include "persistence/StoredValue.h"
#include "processor/PluginProcessor.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

// libFuzzer's entry points, defined by each target.
extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

// What every fuzz target shares: JUCE set up as a host has it, a loud failure that names the
// broken promise (libFuzzer then saves the input that broke it), and the checks that a
// processor's values and state are whole.
namespace kestrand::fuzz
{
// The parameter tree runs a timer, which needs JUCE's message manager. It stays up until the
// process ends: shut down from a static destructor, JUCE would free what its own static
// destructors have already freed.
inline void initialise()
{
    static const auto* const juce = new juce::ScopedJuceInitialiser_GUI();
    (void) juce;
}

[[noreturn]] inline void fail (const char* promise)
{
    std::fprintf (stderr, "\nkestrand fuzz: %s\n", promise);
    std::fflush (stderr);
    std::abort();
}

inline juce::MemoryBlock saveState (KestrandProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

// Every parameter holds a value that a saved state can carry.
inline bool holdsValidValues (const KestrandProcessor& processor)
{
    for (const auto& row : parameterTable)
        if (! kestrand::validValue (row.id, processor.parameters.getRawParameterValue (row.id)->load()))
            return false;
    return true;
}

// Every parameter's PARAM value in a saved state reads back, narrowed to float, as the value the
// parameter holds. (PARAM elements with other ids are a restored document's own and are
// carried along as they came.)
inline bool savesWhatItHolds (const KestrandProcessor& processor, const juce::MemoryBlock& saved)
{
    const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), static_cast<int> (saved.getSize()));
    if (xml == nullptr)
        return false;

    for (const auto* param : xml->getChildWithTagNameIterator (stateNames::parameter))
        if (const auto* held = processor.parameters.getRawParameterValue (param->getStringAttribute (stateNames::id)))
            if (static_cast<float> (param->getDoubleAttribute (stateNames::value)) != held->load())
                return false;
    return true;
}

// A processor brought back to a new one's state before every input: building a new processor
// for each input would take most of the fuzzer's time. Every parameter has been moved once
// and back, as in any session that has run a while, so every input meets the parameter tree
// in the same condition. One frame of audio after the restore takes up its pending reset, as
// a host's next block would, so that what the input does to the flag shows.
class ReusedProcessor
{
public:
    ReusedProcessor() : defaults (settle (processor))
    {
        processor.prepareToPlay (8000.0, 1);
        frame.clear();
    }

    KestrandProcessor& reset()
    {
        processor.setStateInformation (defaults.getData(), static_cast<int> (defaults.getSize()));
        if (! processor.resetPending.load())
            fail ("a new processor's own state was rejected");
        processor.processBlock (frame, midi);
        return processor;
    }

    const juce::MemoryBlock& defaultState() const { return defaults; }

private:
    static juce::MemoryBlock settle (KestrandProcessor& p)
    {
        for (auto* parameter : p.getParameters())
        {
            const auto start = parameter->getValue();
            parameter->setValueNotifyingHost (start < 0.5f ? 1.0f : 0.0f);
            parameter->setValueNotifyingHost (start);
        }
        return saveState (p);
    }

    KestrandProcessor processor;
    const juce::MemoryBlock defaults;
    juce::AudioBuffer<float> frame { 2, 1 };
    juce::MidiBuffer midi;
};

// The promises of a state restore, for one host-supplied block: a rejected block changes
// nothing; an accepted one leaves only valid values, and what is then saved restores to the
// same bytes.
inline void checkStateRestore (const void* data, int sizeInBytes)
{
    static ReusedProcessor first, second;
    auto& processor = first.reset();

    processor.setStateInformation (data, sizeInBytes);
    const auto after = saveState (processor);

    if (! processor.resetPending.load())
    {
        if (after != first.defaultState())
            fail ("a rejected state changed the processor");
        return;
    }

    if (! holdsValidValues (processor))
        fail ("an accepted state left a value that no state can hold");
    if (! savesWhatItHolds (processor, after))
        fail ("after a restore, the saved state and the parameters disagree");

    auto& again = second.reset();
    again.setStateInformation (after.getData(), static_cast<int> (after.getSize()));
    if (! again.resetPending.load())
        fail ("the state saved after a restore was rejected");
    if (saveState (again) != after)
        fail ("the state saved after a restore restores differently");
}
} // namespace kestrand::fuzz
