// SPDX-License-Identifier: GPL-3.0-or-later
// Factory sounds and the A/B comparison banks: every way a whole sound is written into the
// live parameters while the reverb keeps running.

#include "parameters/FactorySounds.h"
#include "processor/LoadingScope.h"
#include "processor/PluginProcessor.h"

#include <cmath>

void KestrandProcessor::applyPatch (Patch patch, bool keepMix)
{
    if (keepMix && mixLockValue->load() > 0.5f)
        patch[kestrand::patchPosition::mix] = patchValues[kestrand::patchPosition::mix]->load();

    for (std::size_t i = 0; i < ids.size(); ++i)
        setParameter (ids[i], patch[i]);
}

void KestrandProcessor::loadPreset (int index)
{
    if (static_cast<unsigned> (index) >= kestrand::presets.size())
        return;

    const LoadingScope scope { loadingFlag };
    applyPatch (kestrand::presets[static_cast<std::size_t> (index)].patch, true);
}

int KestrandProcessor::matchingPreset() const
{
    const auto live = currentPatch();
    if (live[kestrand::patchPosition::bypass] > 0.5f)
        return -1;

    for (std::size_t index = 0; index < kestrand::presets.size(); ++index)
    {
        const auto& row = kestrand::presets[index].patch;
        bool matches = true;

        // Values with no tolerance (the bypass switch) are not compared.
        for (std::size_t i = 0; i < live.size() && matches; ++i)
            if (const double tolerance = kestrand::findParameter (ids[i])->matchTolerance; tolerance > 0.0)
                matches = static_cast<double> (std::abs (live[i] - row[i])) < tolerance;

        if (matches)
            return static_cast<int> (index);
    }

    return -1;
}

void KestrandProcessor::selectBank (int bank)
{
    if (static_cast<unsigned> (bank) >= banks.size() || bank == selectedBankIndex.load())
        return;

    {
        const LoadingScope scope { loadingFlag };
        Patch incoming {};
        {
            const juce::ScopedLock lock (bankLock);
            banks[static_cast<std::size_t> (selectedBankIndex.load())] = currentPatch();
            incoming = banks[static_cast<std::size_t> (bank)];
        }

        // Each bank brings back its own mix, whatever the mix lock says.
        applyPatch (incoming, false);
        selectedBankIndex.store (bank);
    }

    updateHostDisplay();
}

void KestrandProcessor::copyToOtherBank()
{
    {
        const juce::ScopedLock lock (bankLock);
        banks[static_cast<std::size_t> (1 - selectedBankIndex.load())] = currentPatch();
    }

    updateHostDisplay();
}
