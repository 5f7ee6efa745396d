// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "testsupport/AllocationCounter.h"
#include "testsupport/SampleCheck.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <utility>
#include <vector>

// Plays the part of a host's audio thread for any juce::AudioProcessor, the plug-in itself or
// a hosted bundle: blocks of the prepared size and shorter (down to one sample, sometimes
// none), every parameter automated with random values every 32 samples, and a test signal of
// noise, tones, clicks and silence, on every channel or on one alone, with now and then a
// hostile sample (NaN, infinity, huge or subnormal values). Every output block is checked, and every call into the processor on the
// audio thread runs under an allocation counter.
namespace testsupport
{
// Every pairing of the sample rates and block sizes hosts commonly use, shuffled so that one
// pairing follows another in the middle of a stream with a new rate, a new size or both.
inline std::vector<std::pair<double, int>> shuffledHostSettings (unsigned seed)
{
    const double rates[] = { 44100.0, 48000.0, 96000.0, 192000.0 };
    const int blockSizes[] = { 1, 32, 64, 333, 512, 1024 };

    std::vector<std::pair<double, int>> settings;
    for (const double rate : rates)
        for (const int blockSize : blockSizes)
            settings.emplace_back (rate, blockSize);
    std::shuffle (settings.begin(), settings.end(), std::mt19937 (seed));
    return settings;
}

class HostDriver
{
public:
    static constexpr int automationInterval = 32;
    static constexpr int blocksPerMessageTurn = 16;

    struct Report
    {
        long calls = 0;
        long samples = 0;
        long processAllocations = 0;    // inside processBlock
        long mostInOneBlock = 0;        // inside one processBlock
        long automationAllocations = 0; // inside the parameter writes on the audio thread
        SampleFaults faults;
    };

    // With a code range, only the allocations that code asks for are counted: a hosted
    // plug-in's own, and not those of JUCE's hosting around it.
    HostDriver (juce::AudioProcessor& processorToDrive, unsigned seed, CodeRange countedCode = {}) :
        processor (processorToDrive), random (seed), counted (countedCode)
    {
        midi.ensureSize (256);
    }

    // What a host does on a change of rate, block size or width: a new layout if the width
    // changes, then prepareToPlay, whether or not audio was running before. Returns false when
    // the processor refuses the width.
    bool prepare (double sampleRate, int maximumBlockSize, int channels)
    {
        if (processor.getTotalNumOutputChannels() != channels)
        {
            const auto set = juce::AudioChannelSet::canonicalChannelSet (channels);
            processor.releaseResources();
            if (! processor.setBusesLayout ({ { set }, { set } }))
                return false;
        }

        processor.prepareToPlay (sampleRate, maximumBlockSize);
        buffer.setSize (channels, maximumBlockSize);
        blockSize = maximumBlockSize;
        rate = sampleRate;
        return true;
    }

    // Runs about this many samples of audio through the processor.
    void run (int numSamples)
    {
        for (int done = 0; done < numSamples;)
        {
            const int length = nextBlockLength();
            // Half the longer blocks come as 32-sample slices, as from a host that splits its
            // blocks to place automation exactly.
            if (length > automationInterval && chance (0.5))
                for (int offset = 0; offset < length; offset += automationInterval)
                    call (std::min (automationInterval, length - offset));
            else
                call (length);
            done += std::max (length, 1);
        }
    }

    // Called every few blocks, outside the allocation counter, as a host's message thread runs
    // between audio callbacks; a single-threaded test serves the message queue here.
    std::function<void()> betweenBlocks;

    const Report& report() const { return result; }

private:
    int nextBlockLength()
    {
        if (chance (0.01))
            return 0; // some hosts flush parameters with empty blocks
        if (chance (0.3))
            return std::uniform_int_distribution<int> (1, blockSize) (random);
        return blockSize;
    }

    void call (int numSamples)
    {
        buffer.setSize (buffer.getNumChannels(), numSamples, false, false, true);
        fillSignal (numSamples);

        if (sinceAutomation >= automationInterval)
        {
            sinceAutomation = 0;
            const ScopedAllocationCounter counter (counted);
            for (auto* parameter : processor.getParameters())
                parameter->setValueNotifyingHost (unit (random));
            result.automationAllocations += counter.allocations();
        }

        {
            const ScopedAllocationCounter counter (counted);
            processor.processBlock (buffer, midi);
            result.processAllocations += counter.allocations();
            result.mostInOneBlock = std::max (result.mostInOneBlock, counter.allocations());
        }

        result.faults.add (checkBuffer (buffer, numSamples));
        if (betweenBlocks != nullptr && result.calls % blocksPerMessageTurn == 0)
            betweenBlocks();
        ++result.calls;
        result.samples += numSamples;
        sinceAutomation += numSamples;
    }

    // The next stretch of the test signal: each call picks one kind of material, and whether
    // it plays on every channel or on one alone while the others are exactly silent (a mono
    // source panned hard, a stereo bus fed by one mono track).
    void fillSignal (int numSamples)
    {
        const auto kind = std::uniform_int_distribution<int> (0, 99) (random);
        const int channels = buffer.getNumChannels();
        const int alone = channels > 1 && chance (0.5) ? std::uniform_int_distribution<int> (0, channels - 1) (random) : -1;
        for (int channel = 0; channel < channels; ++channel)
        {
            auto* samples = buffer.getWritePointer (channel);
            if (alone >= 0 && channel != alone)
            {
                std::fill (samples, samples + numSamples, 0.0f);
                continue;
            }
            for (int i = 0; i < numSamples; ++i)
            {
                const auto t = static_cast<double> (position + i) / rate;
                if (kind < 35)
                    samples[i] = 0.5f * (2.0f * unit (random) - 1.0f);
                else if (kind < 60)
                    samples[i] =
                        static_cast<float> (0.7 * std::sin (2.0 * juce::MathConstants<double>::pi * (220.0 + 110.0 * channel) * t));
                else if (kind < 70)
                    samples[i] = (position + i) % 997 == 0 ? 1.0f : 0.0f;
                else if (kind < 97)
                    samples[i] = 0.0f;
                else
                    samples[i] = hostileSample();
            }
        }
        position += numSamples;
    }

    float hostileSample()
    {
        static constexpr float values[] = { std::numeric_limits<float>::quiet_NaN(),
                                            std::numeric_limits<float>::infinity(),
                                            -std::numeric_limits<float>::infinity(),
                                            std::numeric_limits<float>::max(),
                                            -1.0e30f,
                                            1.0e-40f,
                                            -1.0e-42f,
                                            std::numeric_limits<float>::denorm_min() };
        if (! chance (0.1))
            return 0.0f;
        return values[std::uniform_int_distribution<std::size_t> (0, std::size (values) - 1) (random)];
    }

    bool chance (double probability) { return std::bernoulli_distribution (probability) (random); }

    juce::AudioProcessor& processor;
    std::mt19937 random;
    CodeRange counted;
    std::uniform_real_distribution<float> unit { 0.0f, 1.0f };
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    int blockSize = 0;
    double rate = 48000.0;
    long position = 0;
    int sinceAutomation = automationInterval;
    Report result;
};
} // namespace testsupport
