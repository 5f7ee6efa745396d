// SPDX-License-Identifier: GPL-3.0-or-later
#include "SavedState.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace ardourtest
{
namespace
{
// Searches the whole session tree depth first and returns the first Processor element named
// "Kestrand", or nullptr. A matching element is not searched further. Once one is found, every
// level's loop returns at its next child. The std::function lets the lambda call itself.
const juce::XmlElement* findKestrandInsert (const juce::XmlElement& session)
{
    const juce::XmlElement* found = nullptr;
    std::function<void (const juce::XmlElement&)> search = [&] (const juce::XmlElement& element)
    {
        for (auto* child : element.getChildIterator())
        {
            if (found != nullptr)
                return;
            if (child->hasTagName ("Processor") && child->getStringAttribute ("name") == "Kestrand")
                found = child;
            else
                search (*child);
        }
    };
    search (session);
    return found;
}

// The processor's state block, found by the magic JUCE's binary XML starts with.
std::unique_ptr<juce::XmlElement> xmlFromStateBlock (const juce::MemoryBlock& block)
{
    // Tries every offset from the start and takes the first match, so any bytes before the magic
    // are skipped. getXmlFromBinary is handed everything from the match to the end of the block.
    // The bound `at + 8 <= size` requires 8 bytes from a match.
    const auto* bytes = static_cast<const char*> (block.getData());
    for (size_t at = 0; at + 8 <= block.getSize(); ++at)
        if (std::memcmp (bytes + at, "VC2!", 4) == 0)
            return juce::AudioProcessor::getXmlFromBinary (bytes + at, static_cast<int> (block.getSize() - at));
    return nullptr;
}

juce::Result vst3Block (const juce::XmlElement& insert, juce::MemoryBlock& block)
{
    // The VST3 state sits as text at insert/vst3/chunk. trim removes the whitespace around it
    // before decoding.
    const auto* vst3 = insert.getChildByName ("vst3");
    const auto* chunk = vst3 != nullptr ? vst3->getChildByName ("chunk") : nullptr;
    if (chunk == nullptr)
        return juce::Result::fail ("the session keeps no VST3 state for Kestrand");

    // With false, the stream writes into `block` from its start instead of appending after
    // existing data.
    juce::MemoryOutputStream decoded (block, false);
    if (! juce::Base64::convertFromBase64 (decoded, chunk->getAllSubText().trim()))
        return juce::Result::fail ("Kestrand's VST3 state in the session is not base64");
    return juce::Result::ok();
}

juce::Result lv2StateFileBlock (const juce::File& state, juce::MemoryBlock& block)
{
    const auto text = state.loadFileAsString();
    // Finds the first ":StateString>" and then the next double-quoted string. For example,
    // `k:StateString> "abc"` yields abc. A missing key or quote gives -1, which passes down the
    // chain, so one check on `close` covers every case.
    const auto key = text.indexOf (":StateString>");
    const auto open = key < 0 ? -1 : text.indexOfChar (key, '"');
    const auto close = open < 0 ? -1 : text.indexOfChar (open + 1, '"');
    if (close < 0)
        return juce::Result::fail ("no state string in " + state.getFullPathName());

    // This string goes through MemoryBlock's own base64 reader, while the VST3 chunk goes through
    // juce::Base64.
    if (! block.fromBase64Encoding (text.substring (open + 1, close)))
        return juce::Result::fail ("the state string in " + state.getFullPathName() + " does not decode");
    return juce::Result::ok();
}

juce::Result lv2Block (const juce::File& snapshot, const juce::XmlElement& insert, juce::MemoryBlock& block)
{
    const auto* lv2 = insert.getChildByName ("lv2");
    if (lv2 == nullptr || ! lv2->hasAttribute ("state-dir"))
        return juce::Result::fail ("the session names no LV2 state folder for Kestrand");

    // The path is <session folder>/plugins/<insert id>/<state-dir>/state.ttl, the same layout
    // makeOldSession writes for the fixture.
    return lv2StateFileBlock (snapshot.getParentDirectory()
                                  .getChildFile ("plugins")
                                  .getChildFile (insert.getStringAttribute ("id"))
                                  .getChildFile (lv2->getStringAttribute ("state-dir"))
                                  .getChildFile ("state.ttl"),
                              block);
}

bool number (const juce::String& text, double& value)
{
    // Only digits, signs, the dot and exponent letters are accepted. Text such as "true" or a name
    // is skipped rather than read as 0. An empty string is rejected too.
    if (! text.trim().containsOnly ("0123456789+-.eE") || text.trim().isEmpty())
        return false;
    value = text.getDoubleValue();
    return true;
}

// The parameters and banks in the processor's state block.
juce::Result readStateBlock (const juce::MemoryBlock& block, const juce::String& where, SavedState& state)
{
    const auto xml = xmlFromStateBlock (block);
    // The root element must be tagged "Kestrand". Any other XML in the block is treated as not
    // being the state.
    if (xml == nullptr || ! xml->hasTagName ("Kestrand"))
        return juce::Result::fail ("Kestrand's state in " + where + " is not its state block");

    // The state is reset first because callers pass an existing map entry, such as
    // scenario.states[snapshot]. Values from an earlier read must not survive.
    state = {};
    // selectedBank is -1 when the attribute is absent.
    state.selectedBank = xml->getIntAttribute ("selectedBank", -1);
    for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
        if (double value = 0; number (param->getStringAttribute ("value"), value))
            state.parameters[param->getStringAttribute ("id").toStdString()] = value;

    if (const auto* comparisons = xml->getChildByName ("Comparisons"))
        for (auto* bank : comparisons->getChildWithTagNameIterator ("Bank"))
        {
            // Only slots 0 and 1 are kept, so the index into the two banks stays in range. Every
            // attribute except "slot" is read as a parameter id with its value.
            const int slot = bank->getIntAttribute ("slot", -1);
            if (slot != 0 && slot != 1)
                continue;
            for (int i = 0; i < bank->getNumAttributes(); ++i)
                if (double value = 0; bank->getAttributeName (i) != "slot" && number (bank->getAttributeValue (i), value))
                    state.banks[static_cast<size_t> (slot)][bank->getAttributeName (i).toStdString()] = value;
        }
    return juce::Result::ok();
}
} // namespace

juce::Result readSavedState (const juce::File& snapshot, SavedState& state)
{
    const auto session = juce::XmlDocument::parse (snapshot);
    if (session == nullptr)
        return juce::Result::fail ("cannot read " + snapshot.getFullPathName());

    const auto* insert = findKestrandInsert (*session);
    if (insert == nullptr)
        return juce::Result::fail (snapshot.getFileName() + " holds no Kestrand insert");

    juce::MemoryBlock block;
    const auto type = insert->getStringAttribute ("type");
    // The insert's "type" attribute chooses where the state block is read from.
    const auto read = type == "vst3"  ? vst3Block (*insert, block)
                      : type == "lv2" ? lv2Block (snapshot, *insert, block)
                                      : juce::Result::fail ("unknown plug-in type " + type);
    // A failure to find the block is returned as it is. Only a block that was found is parsed.
    return read.failed() ? read : readStateBlock (block, snapshot.getFileName(), state);
}

juce::Result readLv2State (const juce::File& stateFile, SavedState& state)
{
    juce::MemoryBlock block;
    const auto read = lv2StateFileBlock (stateFile, block);
    // Used for the fixture's state.ttl, which lies outside any session, so no session file is
    // parsed.
    return read.failed() ? read : readStateBlock (block, stateFile.getFullPathName(), state);
}

} // namespace ardourtest
