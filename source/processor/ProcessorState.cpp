// The plug-in state handed to the host: the parameter tree, both comparison banks and the
// selected bank, restored all or nothing.

#include "processor/LoadingScope.h"
#include "persistence/NumberText.h"
#include "processor/PluginProcessor.h"
#include "persistence/StateBlock.h"

#include <cmath>
#include <optional>

namespace
{
const juce::Identifier stateType { "Kestrand" };
const juce::Identifier paramType { "PARAM" };
const juce::Identifier comparisonsType { "Comparisons" };
const juce::Identifier bankType { "Bank" };
const juce::Identifier idProperty { "id" };
const juce::Identifier valueProperty { "value" };
const juce::Identifier selectedBankProperty { "selectedBank" };
const juce::Identifier slotProperty { "slot" };

// The parameters a state may leave out; they are restored as 0 (0 dB, lock off).
constexpr std::array<const char*, 2> optionalParameterIds { kestrand::parameterIds::output, kestrand::parameterIds::mixLock };
constexpr double optionalParameterDefault = 0.0;

using Banks = std::array<kestrand::Patch, 2>;

// How many children carry a parameter's id. The parameter tree applies every one of them, so
// with two it would be unclear which value the restored sound gets.
int countParameterChildren (const juce::ValueTree& state, const char* id)
{
    int count = 0;
    for (const auto& child : state)
        if (child.getProperty (idProperty).toString() == id)
            ++count;
    return count;
}
} // namespace

bool KestrandProcessor::validValue (const char* id, double value) const
{
    const auto* parameter = parameters.getParameter (id);
    const auto* row = kestrand::findParameter (id);
    if (parameter == nullptr || row == nullptr || ! std::isfinite (value))
        return false;

    const auto& range = parameter->getNormalisableRange();
    if (value < static_cast<double> (range.start) || value > static_cast<double> (range.end))
        return false;

    return ! row->isSwitch || value == 0.0 || value == 1.0;
}

void KestrandProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    auto state = parameters.copyState();

    Banks saved;
    {
        const juce::ScopedLock lock (bankLock);
        saved = banks;
    }

    // The selected bank is saved with its live sound; the stored banks are left as they are.
    const int bank = selectedBank.load();
    saved[static_cast<std::size_t> (bank)] = currentPatch();

    state.setProperty (selectedBankProperty, bank, nullptr);

    for (auto old = state.getChildWithName (comparisonsType); old.isValid(); old = state.getChildWithName (comparisonsType))
        state.removeChild (old, nullptr);

    juce::ValueTree comparisons { comparisonsType };
    for (std::size_t slot = 0; slot < saved.size(); ++slot)
    {
        juce::ValueTree entry { bankType };
        entry.setProperty (slotProperty, static_cast<int> (slot), nullptr);
        for (std::size_t i = 0; i < ids.size(); ++i)
            entry.setProperty (ids[i], static_cast<double> (saved[slot][i]), nullptr);
        comparisons.appendChild (entry, nullptr);
    }
    state.appendChild (comparisons, nullptr);

    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destination);
}

void KestrandProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Everything is checked on local copies first; nothing changes unless all of it is valid.
    const auto xml = kestrand::parseStateBlock (data, sizeInBytes);
    if (xml == nullptr || ! xml->hasTagName (stateType.toString()))
        return;

    auto state = juce::ValueTree::fromXml (*xml);

    const auto readValue = [this] (const juce::var& text, const char* id) -> std::optional<double>
    {
        const auto value = kestrand::numberFromText (text.toString());
        if (value && validValue (id, *value))
            return value;
        return std::nullopt;
    };

    // The value a parameter holds once given a checked value: on its step grid.
    const auto heldValue = [this] (const char* id, double value)
    {
        const auto* parameter = parameters.getParameter (id);
        return static_cast<double> (parameter->convertFrom0to1 (parameter->convertTo0to1 (static_cast<float> (value))));
    };

    // Reads a PARAM child's value and stores it back as the number the parameter will hold, so
    // that the parameter tree applies exactly the value checked here rather than its own reading
    // of the text. The tree only rewrites a value when the parameter changes, so a value that
    // snaps to what the parameter already holds would otherwise be saved again off the grid.
    const auto restoreParameter = [&] (const char* id, bool optional) -> std::optional<double>
    {
        if (countParameterChildren (state, id) > 1)
            return std::nullopt;

        auto child = state.getChildWithProperty (idProperty, juce::String (id));
        if (! child.isValid())
        {
            if (! optional)
                return std::nullopt;

            child = juce::ValueTree { paramType };
            child.setProperty (idProperty, juce::String (id), nullptr);
            child.setProperty (valueProperty, optionalParameterDefault, nullptr);
            state.appendChild (child, nullptr);
        }

        const auto value = readValue (child.getProperty (valueProperty), id);
        if (value)
            child.setProperty (valueProperty, heldValue (id, *value), nullptr);
        return value;
    };

    Patch restored {};
    for (std::size_t i = 0; i < ids.size(); ++i)
    {
        const auto value = restoreParameter (ids[i], false);
        if (! value)
            return;
        restored[i] = static_cast<float> (*value);
    }

    for (const char* id : optionalParameterIds)
        if (! restoreParameter (id, true))
            return;

    Banks restoredBanks { restored, restored };

    const int bank = state.getProperty (selectedBankProperty, 0);
    if (bank != 0 && bank != 1)
        return;

    if (const auto comparisons = state.getChildWithName (comparisonsType); comparisons.isValid())
    {
        std::array<bool, 2> seen {};
        for (const auto& entry : comparisons)
        {
            const int slot = entry.getProperty (slotProperty, -1);
            if ((slot != 0 && slot != 1) || seen[static_cast<std::size_t> (slot)])
                return;
            seen[static_cast<std::size_t> (slot)] = true;

            for (std::size_t i = 0; i < ids.size(); ++i)
            {
                const auto value = readValue (entry.getProperty (ids[i]), ids[i]);
                if (! value)
                    return;
                restoredBanks[static_cast<std::size_t> (slot)][i] = static_cast<float> (*value);
            }
        }
    }

    // The selected bank always comes back as the restored parameter values.
    restoredBanks[static_cast<std::size_t> (bank)] = restored;

    const LoadingScope scope { loading };
    parameters.replaceState (state);
    {
        const juce::ScopedLock lock (bankLock);
        banks = restoredBanks;
    }
    selectedBank.store (bank);
    resetPending.store (true);
    announceValuesToLv2Host();
}
