// SPDX-License-Identifier: GPL-3.0-or-later
// The plug-in state handed to the host: the parameter tree with both comparison banks and the
// selected bank (persistence/StateFormat.h), restored all or nothing.

#include "persistence/StateBlock.h"
#include "persistence/StateFormat.h"
#include "processor/LoadingScope.h"
#include "processor/PluginProcessor.h"

void KestrandProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    const auto state = parameters.copyState();

    kestrand::Banks saved;
    {
        const juce::ScopedLock lock (bankLock);
        saved = banks;
    }

    // The selected bank is saved with its live sound; the stored banks are left as they are.
    const int bank = selectedBankIndex.load();
    saved[static_cast<std::size_t> (bank)] = currentPatch();

    if (auto xml = state.createXml())
    {
        kestrand::addComparisons (*xml, saved, bank);
        copyXmlToBinary (*xml, destination);
    }
}

void KestrandProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Everything is checked on local copies first; nothing changes unless all of it is valid.
    const auto xml = kestrand::parseStateBlock (data, sizeInBytes);
    const auto restored = xml != nullptr ? kestrand::readState (*xml) : std::nullopt;
    if (! restored)
        return;

    // Every PARAM value is stored back as the number its parameter will hold (on its step
    // grid), so that the parameter tree applies exactly the value checked rather than its own
    // reading of the text. The tree only rewrites a value when the parameter changes, so a value
    // that snaps to what the parameter already holds would otherwise be saved again off the grid.
    auto state = juce::ValueTree::fromXml (*xml);
    for (std::size_t row = 0; row < kestrand::parameterTable.size(); ++row)
    {
        const char* const id = kestrand::parameterTable[row].id;
        const auto* parameter = parameters.getParameter (id);
        const auto held = parameter->convertFrom0to1 (parameter->convertTo0to1 (static_cast<float> (restored->values[row])));
        state.getChildWithProperty (kestrand::stateNames::id, juce::String (id))
            .setProperty (kestrand::stateNames::value, static_cast<double> (held), nullptr);
    }

    const LoadingScope scope { loadingFlag };
    parameters.replaceState (state);
    {
        const juce::ScopedLock lock (bankLock);
        banks = restored->banks;
    }
    selectedBankIndex.store (restored->selectedBank);
    resetPendingFlag.store (true);
}
