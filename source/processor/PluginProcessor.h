// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/Engine.h"
#include "parameters/ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

// Kestrand's AudioProcessor: turns host calls into engine calls, owns the parameters, the two
// comparison banks and the flags shared with the audio thread, and publishes activity values
// for the editor. No DSP lives here.
class KestrandProcessor final : public juce::AudioProcessor
{
public:
    using Patch = kestrand::Patch;

    // The seven patch parameters, in patch order.
    static constexpr auto ids = kestrand::patchIds;

    KestrandProcessor();
    ~KestrandProcessor() override = default;

    static juce::AudioProcessorValueTreeState::ParameterLayout layout();

    // The live values, one atomic load each.
    Patch currentPatch() const;
    kestrand::Settings settings() const { return kestrand::toSettings (currentPatch(), outputValue->load()); }

    // Sets one parameter from a plain value as a complete host gesture (message thread only).
    void setParameter (const char* id, float plainValue);
    using juce::AudioProcessor::setParameter;

    // Factory sounds.
    void applyPatch (Patch patch, bool keepMix);
    void loadPreset (int index);
    int matchingPreset() const;

    // A/B comparison banks.
    void selectBank (int bank);
    void copyToOtherBank();

    // User preset files.
    juce::Result savePresetFile (const juce::File& file) const;
    juce::Result loadPresetFile (const juce::File& file);

    //==============================================================================
    const juce::String getName() const override;
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    double getTailLengthSeconds() const override;

    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override;

    juce::AudioProcessorParameter* getBypassParameter() const override;
    void setNonRealtime (bool offline) noexcept override;
    // The next block starts from silence at the values it plays with, as after a restore. For a
    // format whose host activates a plug-in it prepared before (LV2's activate()).
    void startFromSilence() noexcept;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destination) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    //==============================================================================
    // Shared between the message thread, the audio thread and the editor, without locks.
    juce::AudioProcessorValueTreeState parameters;

private:
    // Written only by the processor; everyone else reads them through the views below.
    std::atomic<int> selectedBankIndex { 0 };
    std::atomic<bool> loadingFlag { false };
    std::atomic<bool> resetPendingFlag { false };

public:
    // The comparison bank the live sound belongs to, 0 (a) or 1 (b).
    const std::atomic<int>& selectedBank = selectedBankIndex;

    // Published by the audio thread at the end of every block, for the activity display.
    std::atomic<float> breathingGain { 1.0f };
    std::atomic<float> inputLevel { 0.0f };
    std::atomic<float> outputPeak { 0.0f };
    std::atomic<float> wetLevel { 0.0f };

    // Raised around every whole-sound write; the audio thread keeps its last settings meanwhile.
    const std::atomic<bool>& loading = loadingFlag;
    // Set by a state restore; the next block resets the engine.
    const std::atomic<bool>& resetPending = resetPendingFlag;

private:
    void process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool bypassed);
    std::atomic<float>* rawValue (const char* id) const;

    juce::CriticalSection bankLock;
    kestrand::Banks banks {};

    kestrand::Settings lastSettings;

    std::atomic<float>* outputValue = nullptr;
    std::atomic<float>* mixLockValue = nullptr;
    juce::AudioProcessorParameter* bypassParameter = nullptr; // asked for by the VST3 every block
    std::array<std::atomic<float>*, kestrand::patchSize> patchValues {};

    kestrand::Engine engine;
    std::array<std::array<float, 256>, 2> monoScratch {}; // the engine's two outputs for a mono buffer

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KestrandProcessor)
};
