// SPDX-License-Identifier: GPL-3.0-or-later
#include "processor/PluginProcessor.h"

#include "persistence/StateFormat.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace
{
// JUCE's range rule, plus one case: a value that is not a number snaps to the range's start,
// as the engine plays it. JUCE's conversions pass NaN straight through, so a host applying the
// NaN that JUCE's text parsing gives for "nan", or sending NaN itself, would otherwise leave a
// parameter whose value no saved state can hold.
juce::NormalisableRange<float> finiteRange (float start, float end, float step, float skew)
{
    const juce::NormalisableRange<float> plain { start, end, step, skew };
    juce::NormalisableRange<float> range { start, end,
                                           [plain] (float, float, float proportion) { return plain.convertFrom0to1 (proportion); },
                                           [plain] (float, float, float value) { return plain.convertTo0to1 (value); },
                                           [plain] (float, float, float value)
                                           { return std::isnan (value) ? plain.start : plain.snapToLegalValue (value); } };
    range.interval = step; // still read for the number of steps and of decimals shown
    range.skew = skew;
    return range;
}

// A switch whose plain value is never NaN (see finiteRange); otherwise JUCE's own.
class SwitchParameter final : public juce::AudioParameterBool
{
public:
    using juce::AudioParameterBool::AudioParameterBool;

    const juce::NormalisableRange<float>& getNormalisableRange() const override { return range; }

private:
    const juce::NormalisableRange<float> range = finiteRange (0.0f, 1.0f, 1.0f, 1.0f);
};

// Denormals flushed for the block, as juce::ScopedNoDenormals sets them, but the status register
// is written only when the host's audio thread does not flush them already (most hosts' do):
// each write of that register stalls the processor for longer than a one-frame block takes.
class FlushDenormals
{
public:
    FlushDenormals() noexcept
    {
        if (! juce::FloatVectorOperations::areDenormalsDisabled())
            noDenormals.emplace();
    }

private:
    std::optional<juce::ScopedNoDenormals> noDenormals;
};

std::unique_ptr<juce::RangedAudioParameter> makeParameter (const kestrand::ParameterRow& row)
{
    const juce::ParameterID id { row.id, kestrand::parameterVersionHint };

    if (row.isSwitch)
        return std::make_unique<SwitchParameter> (id, row.name, row.defaultValue > 0.5f);

    const auto range = finiteRange (row.minimum, row.maximum, row.step, row.skew);
    return std::make_unique<juce::AudioParameterFloat> (id, row.name, range, row.defaultValue);
}
} // namespace

KestrandProcessor::KestrandProcessor() :
    AudioProcessor (BusesProperties()
                        .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                        .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
    parameters (*this, nullptr, kestrand::stateNames::root, layout())
{
    for (std::size_t i = 0; i < ids.size(); ++i)
        patchValues[i] = rawValue (ids[i]);
    outputValue = rawValue (kestrand::parameterIds::output);
    mixLockValue = rawValue (kestrand::parameterIds::mixLock);
    bypassParameter = parameters.getParameter (kestrand::parameterIds::bypass);

    banks[0] = currentPatch();
    banks[1] = currentPatch();
}

juce::AudioProcessorValueTreeState::ParameterLayout KestrandProcessor::layout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout result;
    for (const auto& row : kestrand::parameterTable)
        result.add (makeParameter (row));
    return result;
}

std::atomic<float>* KestrandProcessor::rawValue (const char* id) const
{
    auto* value = parameters.getRawParameterValue (id);
    jassert (value != nullptr);
    return value;
}

KestrandProcessor::Patch KestrandProcessor::currentPatch() const
{
    // Each value read straight into its place: on the audio thread this runs every block, and a
    // patch filled by a loop and then read whole waits for its writes to reach memory.
    return [this]<std::size_t... i> (std::index_sequence<i...>)
    {
        return Patch { patchValues[i]->load()... };
    }
    (std::make_index_sequence<kestrand::patchSize> {});
}

void KestrandProcessor::setParameter (const char* id, float plainValue)
{
    auto* parameter = parameters.getParameter (id);
    if (parameter == nullptr)
        return;

    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    parameter->endChangeGesture();
}

//==============================================================================
const juce::String KestrandProcessor::getName() const
{
    return JucePlugin_Name;
}

double KestrandProcessor::getTailLengthSeconds() const
{
    return kestrand::network::tailSeconds;
}

juce::AudioProcessorParameter* KestrandProcessor::getBypassParameter() const
{
    // The host's bypass in the formats that have one parameter for it (VST3). The LV2 keeps it
    // an ordinary parameter; the host's bypass arrives there through processBlockBypassed.
    return bypassParameter;
}

void KestrandProcessor::setNonRealtime (bool offline) noexcept
{
    // An offline render (an export or a bounce) starts from silence, as a freshly activated
    // plug-in does, so that rendering the same range twice gives the same audio. Switching into
    // offline rendering is what reaches the processor in every format.
    if (offline && ! isNonRealtime())
        resetPendingFlag.store (true);
    AudioProcessor::setNonRealtime (offline);
}

void KestrandProcessor::startFromSilence() noexcept
{
    resetPendingFlag.store (true);
}

bool KestrandProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();
    const bool monoOrStereo = output == juce::AudioChannelSet::mono() || output == juce::AudioChannelSet::stereo();
    return monoOrStereo && layouts.getMainInputChannelSet() == output;
}

void KestrandProcessor::prepareToPlay (double sampleRate, int)
{
    lastSettings = settings();
    engine.set (lastSettings);
    engine.prepare (sampleRate);
    setLatencySamples (0);
}

void KestrandProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    process (buffer, midi, false);
}

void KestrandProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    process (buffer, midi, true);
}

void KestrandProcessor::process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool bypassed)
{
    const FlushDenormals flushDenormals;
    midi.clear();

    // The engine gets the fresh snapshot itself, not lastSettings read back: a record read whole
    // right after being written field by field waits for the writes to reach memory.
    const auto setEngine = [this, bypassed] (kestrand::Settings blockSettings)
    {
        blockSettings.bypass = blockSettings.bypass || bypassed;
        engine.set (blockSettings);
    };
    if (loadingFlag.load())
        setEngine (lastSettings);
    else
    {
        const auto snapshot = settings();
        lastSettings = snapshot;
        setEngine (snapshot);
    }

    // A plain load first: the exchange is a locked instruction, needed only when a reset waits.
    if (resetPendingFlag.load (std::memory_order_relaxed) && resetPendingFlag.exchange (false))
        engine.reset();

    const int channels = buffer.getNumChannels();
    const int samples = buffer.getNumSamples();
    if (channels == 0)
        return;

    // A host that skips prepareToPlay gets its audio back untouched rather than a crash.
    if (! engine.isPrepared())
    {
        for (int channel = 2; channel < channels; ++channel)
            buffer.clear (channel, 0, samples);
        return;
    }

    float* left = buffer.getWritePointer (0);
    float peak = 0.0f;
    float wetPeak = 0.0f;

    if (channels == 1)
    {
        // The engine hears the one channel on both inputs; the buffer gets the average.
        for (int done = 0; done < samples;)
        {
            const int count = std::min (samples - done, static_cast<int> (monoScratch[0].size()));
            wetPeak =
                std::max (wetPeak, engine.process (left + done, left + done, monoScratch[0].data(), monoScratch[1].data(), count).meter);
            for (int i = 0; i < count; ++i)
            {
                const float mono = 0.5f * (monoScratch[0][static_cast<std::size_t> (i)] + monoScratch[1][static_cast<std::size_t> (i)]);
                left[done + i] = mono;
                peak = std::max (peak, std::abs (mono));
            }
            done += count;
        }
    }
    else
    {
        float* right = buffer.getWritePointer (1);
        const auto peaks = engine.process (left, right, left, right, samples);
        wetPeak = peaks.meter;
        peak = peaks.output;
    }

    for (int channel = 2; channel < channels; ++channel)
        buffer.clear (channel, 0, samples);

    // Four independent readings for the display; nothing is ordered by them.
    const auto readings = engine.readings();
    breathingGain.store (readings.breathingGain, std::memory_order_relaxed);
    inputLevel.store (readings.envelope, std::memory_order_relaxed);
    outputPeak.store (peak, std::memory_order_relaxed);
    wetLevel.store (wetPeak, std::memory_order_relaxed);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new KestrandProcessor();
}
