// SPDX-License-Identifier: GPL-3.0-or-later
#include "persistence/StateFormat.h"

#include "persistence/StoredValue.h"

#include <algorithm>
#include <string_view>
#include <tuple>
#include <vector>

namespace kestrand
{
namespace
{
// The parameters a state may leave out; they are restored as 0 (0 dB, lock off).
constexpr std::array<const char*, 2> optionalParameterIds { parameterIds::output, parameterIds::mixLock };
constexpr double optionalParameterDefault = 0.0;

bool isOptional (std::string_view id)
{
    return std::any_of (optionalParameterIds.begin(), optionalParameterIds.end(), [id] (const char* optional) { return id == optional; });
}

// An element's attributes as the parameter tree holds them once juce::ValueTree::fromXml has
// read the document (a "base64:" name whose text decodes becomes the bare name, holding bytes),
// so that every check here reads exactly what the tree will apply and save.
juce::NamedValueSet propertiesOf (const juce::XmlElement& element)
{
    juce::NamedValueSet properties;
    properties.setFromXmlAttributes (element);
    return properties;
}

// The child elements that become children in the parameter tree: all but text.
std::vector<const juce::XmlElement*> treeChildren (const juce::XmlElement& element)
{
    std::vector<const juce::XmlElement*> children;
    for (const auto* child : element.getChildIterator())
        if (! child->isTextElement())
            children.push_back (child);
    return children;
}

const juce::XmlElement* childOfType (const std::vector<const juce::XmlElement*>& children, const char* type)
{
    for (const auto* child : children)
        if (child->getTagName() == type)
            return child;
    return nullptr;
}

// A parameter's checked value in a restored state, and whether the state leaves it out.
struct ParameterReading
{
    std::optional<double> value;
    bool leftOut = false;
};

// Reads a parameter from the one child carrying its id. With two such children the parameter
// tree would apply every one of them, so it would be unclear which value the restored sound
// gets.
ParameterReading readParameter (const std::vector<const juce::XmlElement*>& children, const char* id)
{
    const juce::XmlElement* carrier = nullptr;
    for (const auto* child : children)
    {
        if (propertiesOf (*child)[stateNames::id].toString() != id)
            continue;
        if (carrier != nullptr)
            return {};
        carrier = child;
    }

    if (carrier == nullptr)
        return { isOptional (id) ? std::optional<double> (optionalParameterDefault) : std::nullopt, true };
    return { storableValueFromText (id, propertiesOf (*carrier)[stateNames::value].toString()), false };
}

bool isBankIndex (int index)
{
    return index >= 0 && static_cast<std::size_t> (index) < std::tuple_size_v<Banks>;
}

juce::XmlElement* bankElement (int slot, const Patch& patch)
{
    auto* entry = new juce::XmlElement (stateNames::bank);
    entry->setAttribute (stateNames::slot, slot);
    for (std::size_t i = 0; i < patchIds.size(); ++i)
        entry->setAttribute (patchIds[i], static_cast<double> (patch[i]));
    return entry;
}
} // namespace

void addComparisons (juce::XmlElement& state, const Banks& banks, int selectedBank)
{
    // The root's attributes are rewritten from the tree's reading of them, so that the bank is
    // set exactly as on the parameter tree itself.
    auto properties = propertiesOf (state);
    properties.set (stateNames::selectedBank, selectedBank);
    state.removeAllAttributes();
    properties.copyToXmlAttributes (state);

    for (auto* child = state.getFirstChildElement(); child != nullptr;)
    {
        auto* next = child->getNextElement();
        if (child->getTagName() == stateNames::comparisons)
            state.removeChildElement (child, true);
        child = next;
    }

    auto* comparisons = state.createNewChildElement (stateNames::comparisons);
    for (std::size_t slot = 0; slot < banks.size(); ++slot)
        comparisons->addChildElement (bankElement (static_cast<int> (slot), banks[slot]));
}

std::optional<RestoredState> readState (juce::XmlElement& state)
{
    if (! state.hasTagName (stateNames::root))
        return std::nullopt;

    const auto children = treeChildren (state);
    RestoredState restored;
    Patch parameters {};
    std::vector<const char*> leftOut;

    for (std::size_t row = 0; row < parameterTable.size(); ++row)
    {
        const char* const id = parameterTable[row].id;
        const auto reading = readParameter (children, id);
        if (! reading.value)
            return std::nullopt;

        restored.values[row] = *reading.value;
        if (const auto position = patchIndex (id); position < patchSize)
            parameters[position] = static_cast<float> (*reading.value);
        if (reading.leftOut)
            leftOut.push_back (id);
    }

    restored.banks = { parameters, parameters };

    restored.selectedBank = propertiesOf (state).getWithDefault (stateNames::selectedBank, 0);
    if (! isBankIndex (restored.selectedBank))
        return std::nullopt;

    if (const auto* comparisons = childOfType (children, stateNames::comparisons))
    {
        std::array<bool, std::tuple_size_v<Banks>> seen {};
        for (const auto* entry : treeChildren (*comparisons))
        {
            const auto properties = propertiesOf (*entry);
            const int slot = properties.getWithDefault (stateNames::slot, -1);
            if (! isBankIndex (slot) || seen[static_cast<std::size_t> (slot)])
                return std::nullopt;
            seen[static_cast<std::size_t> (slot)] = true;

            for (std::size_t i = 0; i < patchIds.size(); ++i)
            {
                const auto value = storableValueFromText (patchIds[i], properties[patchIds[i]].toString());
                if (! value)
                    return std::nullopt;
                restored.banks[static_cast<std::size_t> (slot)][i] = static_cast<float> (*value);
            }
        }
    }

    // The selected bank always comes back as the restored parameter values.
    restored.banks[static_cast<std::size_t> (restored.selectedBank)] = parameters;

    for (const char* id : leftOut)
    {
        auto* param = state.createNewChildElement (stateNames::parameter);
        param->setAttribute (stateNames::id, juce::String (id));
        param->setAttribute (stateNames::value, optionalParameterDefault);
    }

    return restored;
}

} // namespace kestrand
