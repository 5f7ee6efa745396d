// Factory sounds and the A/B comparison banks: every way a whole sound is written into the
// live parameters while the reverb keeps running.

#include "FactoryPresets.h"
#include "LoadingScope.h"
#include "PluginProcessor.h"

#include <cmath>
#include <string_view>

namespace
{
constexpr std::size_t patchIndex (std::string_view id)
{
    for (std::size_t i = 0; i < kestrand::patchIds.size(); ++i)
        if (id == kestrand::patchIds[i])
            return i;
    return kestrand::patchIds.size();
}

constexpr std::size_t mixIndex = patchIndex ("mix");
static_assert (mixIndex < kestrand::patchSize);

// How far each live value may lie from a factory row and still count as that row, in patch
// order: fractions, then bloom in ms and sensitivity in dB. Bypass is not compared.
constexpr std::array<double, kestrand::patchSize - 1> matchTolerance { 0.0001, 0.0001, 0.01, 0.0001, 0.0001, 0.01 };
static_assert (patchIndex ("bypass") == matchTolerance.size());
} // namespace

void KestrandProcessor::applyPatch (Patch patch, bool keepMix)
{
    if (keepMix && mixLockValue->load() > 0.5f)
        patch[mixIndex] = patchValues[mixIndex]->load();

    for (std::size_t i = 0; i < ids.size(); ++i)
        setParameter (ids[i], patch[i]);
}

void KestrandProcessor::loadPreset (int index)
{
    if (static_cast<unsigned> (index) >= kestrand::presets.size())
        return;

    const LoadingScope scope { loading };
    applyPatch (kestrand::presets[static_cast<std::size_t> (index)].patch, true);
}

int KestrandProcessor::matchingPreset() const
{
    const auto live = settings();
    if (live.bypass)
        return -1;

    const std::array<float, matchTolerance.size()> values { live.breathing, live.space, live.bloom,
                                                            live.warmth, live.mix, live.sensitivity };

    for (std::size_t index = 0; index < kestrand::presets.size(); ++index)
    {
        const auto& row = kestrand::presets[index].patch;
        bool matches = true;

        for (std::size_t i = 0; i < values.size() && matches; ++i)
            matches = static_cast<double> (std::abs (values[i] - row[i])) < matchTolerance[i];

        if (matches)
            return static_cast<int> (index);
    }

    return -1;
}

void KestrandProcessor::selectBank (int bank)
{
    if (static_cast<unsigned> (bank) >= banks.size() || bank == selectedBank.load())
        return;

    {
        const LoadingScope scope { loading };
        Patch incoming {};
        {
            const juce::ScopedLock lock (bankLock);
            banks[static_cast<std::size_t> (selectedBank.load())] = currentPatch();
            incoming = banks[static_cast<std::size_t> (bank)];
        }

        // Each bank brings back its own mix, whatever the mix lock says.
        applyPatch (incoming, false);
        selectedBank.store (bank);
    }

    updateHostDisplay();
}

void KestrandProcessor::copyToOtherBank()
{
    {
        const juce::ScopedLock lock (bankLock);
        banks[static_cast<std::size_t> (1 - selectedBank.load())] = currentPatch();
    }

    updateHostDisplay();
}
