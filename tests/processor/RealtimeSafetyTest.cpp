// SPDX-License-Identifier: GPL-3.0-or-later
#include "testsupport/AllocationCounter.h"
#include "testsupport/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <random>

// The audio path must never touch the heap: every rate, block size and width a host may use,
// with parameters moving between blocks, through both entry points.
TEST (RealtimeSafety, ProcessingNeverAllocates)
{
    // The rates reach well beyond the usual range, from 1 kHz to 1 MHz.
    const double rates[] = { 1000.0, 8000.0, 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0, 384000.0, 1.0e6 };
    // A block size of 0 also runs the empty-buffer path.
    const int blockSizes[] = { 0, 1, 7, 64, 512, 4096 };
    // The fixed seed makes a failing combination repeat on every run.
    std::mt19937 random (11);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);

    for (const int channels : { 1, 2 })
    {
        KestrandProcessor processor;
        for (const double rate : rates)
        {
            for (const int blockSize : blockSizes)
            {
                // Preparing happens before counting starts, so it may allocate.
                processor.prepareToPlay (rate, blockSize);
                juce::AudioBuffer<float> buffer (channels, blockSize);
                juce::MidiBuffer midi;
                // The MIDI storage is reserved before counting, so buffer growth cannot be counted
                // against the processor.
                midi.ensureSize (16);

                // Blocks 2 and 5 go through processBlockBypassed, so each setting runs both entry
                // points.
                for (int block = 0; block < 6; ++block)
                {
                    for (const auto& row : kestrand::parameterTable)
                        processor.parameters.getParameter (row.id)->setValueNotifyingHost (unit (random));
                    testsupport::fill (buffer, [&] (int, int) { return 2.0f * unit (random) - 1.0f; });

                    long allocations = 0;
                    {
                        // Only the single process call inside this scope is counted.
                        const testsupport::ScopedAllocationCounter counter;
                        if (block % 3 == 2)
                            processor.processBlockBypassed (buffer, midi);
                        else
                            processor.processBlock (buffer, midi);
                        allocations = counter.allocations();
                    }
                    // Over 2 widths, 10 rates, 6 sizes and 6 blocks, that is 720 calls, and the
                    // message names the one that allocated.
                    ASSERT_EQ (allocations, 0) << channels << " channel(s), " << rate << " Hz, block of " << blockSize;
                }
            }
        }
    }
}
