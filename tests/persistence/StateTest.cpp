// SPDX-License-Identifier: GPL-3.0-or-later
#include "parameters/FactorySounds.h"
#include "testsupport/PersistenceHarness.h"

#include <chrono>
#include <clocale>
#include <functional>

using namespace testsupport;

namespace
{
constexpr int blockSize = 128;

// A processor with two distinct banks, bank A selected and a few shared settings moved.
void setUpDistinctBanks (KestrandProcessor& processor)
{
    processor.loadPreset (1);
    processor.selectBank (1);
    processor.loadPreset (17);
    processor.selectBank (0);
    setPlain (processor, "breathing", 0.33f);
    setPlain (processor, "output", -6.0f);
    setPlain (processor, "mixlock", 1.0f);
}

std::unique_ptr<juce::XmlElement> referenceDocument()
{
    KestrandProcessor processor;
    setUpDistinctBanks (processor);
    return stateXml (processor);
}

juce::XmlElement* paramElement (juce::XmlElement& state, const char* id)
{
    return state.getChildByAttribute ("id", id);
}

juce::XmlElement* bankElement (juce::XmlElement& state, int slot)
{
    // Assumes the document has a Comparisons child, because the lookup result is dereferenced
    // without a check, so callers must not pass a document whose Comparisons was deleted.
    return state.getChildByName ("Comparisons")->getChildByAttribute ("slot", juce::String (slot));
}

// Wraps the XML the way JUCE's copyXmlToBinary lays out a state block, so that an edited document
// reaches restoreState in the same form a host would hand over.
juce::MemoryBlock blockOf (const juce::XmlElement& xml)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (xml, block);
    return block;
}

// The state is serialised without line breaks, so that the later splicing finds the declaration's
// '?>' and the closing root tag in one plain string.
juce::String singleLineText (const juce::XmlElement& xml)
{
    return xml.toString (juce::XmlElement::TextFormat().singleLine());
}

// The input is deterministic, so both twins receive identical samples, and channel 1 runs twice as
// fast as channel 0. For example, sample 10 gives 0.3·sin(0.5) on channel 0 and 0.3·sin(1.0) on
// channel 1.
float noise (int channel, int i)
{
    return 0.3f * std::sin (0.05f * static_cast<float> (i * (channel + 1)));
}

// Two processors driven identically; the first receives a state, the second does not.
struct TwinProcessors
{
    TwinProcessors()
    {
        // Both processors get the same bank setup, sample rate and four warm-up blocks of the same
        // input, so a later difference in output can come only from what is restored into target.
        // Both warm-ups use targetBuffer.
        for (auto* p : { &target, &twin })
        {
            setUpDistinctBanks (*p);
            p->prepareToPlay (48000.0, blockSize);
            run (*p, targetBuffer, 4, noise);
        }
    }

    // Restores the block into the first and tells whether the two still run identically.
    void expectUntouchedBy (const juce::MemoryBlock& block, const std::string& label)
    {
        // The snapshot of parameters, banks and selection is taken before the restore and is
        // compared with == afterwards.
        const SoundSnapshot before { target };
        restoreState (target, block);

        EXPECT_TRUE (SoundSnapshot { target } == before) << label << ": parameters, banks or bank selection changed";
        // Neither flag may be left set by a refused state, since resetPending would restart the
        // sound from silence.
        EXPECT_FALSE (target.resetPending.load()) << label << ": a rejected state must not reset the engine";
        EXPECT_FALSE (target.loading.load()) << label;

        // One more identical block on each processor is run, and the outputs are compared with
        // exact equality. The twins run the same code on the same input, so any differing sample
        // means the rejected state touched target's engine.
        run (target, targetBuffer, 1, noise);
        run (twin, twinBuffer, 1, noise);
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                ASSERT_EQ (targetBuffer.getSample (channel, i), twinBuffer.getSample (channel, i)) << label << ": the audio changed";
    }

    // Target receives every state under test, while twin never receives one and is the reference
    // output.
    KestrandProcessor target, twin;
    juce::AudioBuffer<float> targetBuffer { 2, blockSize }, twinBuffer { 2, blockSize };
};
} // namespace

// The test is parameterised by the bank selected at save time, 0 or 1, so that the round trip is
// checked with each bank live.
class StateRoundTrip : public testing::TestWithParam<int>
{
};

TEST_P (StateRoundTrip, RestoresParametersBothBanksAndTheSelectedBank)
{
    const int selected = GetParam();
    KestrandProcessor original;
    setUpDistinctBanks (original);
    original.selectBank (selected);
    setPlain (original, "warmth", 0.91f); // a live edit of the selected bank, not yet stored
    const auto expectedBanks = savedBanks (original);
    EXPECT_FLOAT_EQ (expectedBanks[static_cast<std::size_t> (selected)][kestrand::patchPosition::warmth], 0.91f)
        << "the selected bank is saved live";

    KestrandProcessor restored;
    // The two instances share nothing except the saved bytes, so every value checked below came
    // through the state block.
    restoreState (restored, saveState (original));

    EXPECT_EQ (allValues (restored), allValues (original));
    EXPECT_EQ (restored.selectedBank.load(), selected);
    EXPECT_EQ (savedBanks (restored), expectedBanks);
    EXPECT_TRUE (restored.resetPending.load()) << "a restore starts the restored sound from silence";
    EXPECT_FALSE (restored.loading.load());

    // The other bank comes back from its Bank element.
    restored.selectBank (1 - selected);
    // Switching banks loads the other bank from the restored store, and expectLivePatch compares
    // the live parameters with the values saved for that bank.
    expectLivePatch (restored, expectedBanks[static_cast<std::size_t> (1 - selected)]);
}

// The name generator turns parameters 0 and 1 into test names ending in BankA and BankB.
INSTANTIATE_TEST_SUITE_P (State, StateRoundTrip, testing::Values (0, 1),
                          [] (const auto& test) { return test.param == 0 ? "BankA" : "BankB"; });

TEST (State, SavedDocumentHasOneFreshComparisonsElementLast)
{
    KestrandProcessor processor;
    setUpDistinctBanks (processor);

    // A restored document with extra content and a stale Comparisons element.
    auto document = referenceDocument();
    // The unknown root attribute must survive into the next save. The empty Comparisons element,
    // prepended as the first child, must not come back; one freshly written element comes back at
    // the end instead.
    document->setAttribute ("futureSetting", "kept");
    document->prependChildElement (new juce::XmlElement ("Comparisons"));
    restoreState (processor, blockOf (*document));
    ASSERT_TRUE (processor.resetPending.load());

    const auto block = saveState (processor);
    const auto* bytes = static_cast<const juce::uint8*> (block.getData());
    // The first four bytes must be this magic number, and the next four hold the text length in
    // little-endian order. For a block of N bytes the text is N−9 bytes: 8 header bytes plus the
    // final zero.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes), 0x21324356u);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), block.getSize() - 9) << "text length, without the final zero";
    const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes + 8), static_cast<int> (block.getSize() - 9));
    EXPECT_FALSE (text.containsChar ('\n')) << "the state is one line of XML";

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "Kestrand");
    EXPECT_EQ (xml->getStringAttribute ("selectedBank"), "0");
    EXPECT_EQ (xml->getStringAttribute ("futureSetting"), "kept");

    int params = 0, comparisons = 0;
    for (const auto* child : xml->getChildIterator())
    {
        params += child->hasTagName ("PARAM") ? 1 : 0;
        comparisons += child->hasTagName ("Comparisons") ? 1 : 0;
    }
    // There are nine PARAMs: the seven per-bank values listed in bankAttributes below, plus output
    // and mixlock.
    EXPECT_EQ (params, 9);
    EXPECT_EQ (comparisons, 1);

    // Comparisons must be the last child and hold exactly two Bank elements, ordered by slot.
    const auto* last = xml->getChildElement (xml->getNumChildElements() - 1);
    ASSERT_TRUE (last->hasTagName ("Comparisons"));
    ASSERT_EQ (last->getNumChildElements(), 2);
    // Attribute order is part of the format: slot comes first, then the seven per-bank values.
    // Output and mixlock never appear in a Bank.
    const juce::StringArray bankAttributes { "slot", "breathing", "space", "bloom", "warmth", "mix", "sensitivity", "bypass" };
    for (int slot = 0; slot < 2; ++slot)
    {
        const auto* bank = last->getChildElement (slot);
        EXPECT_TRUE (bank->hasTagName ("Bank"));
        EXPECT_EQ (bank->getStringAttribute ("slot"), juce::String (slot));
        ASSERT_EQ (bank->getNumAttributes(), bankAttributes.size());
        for (int i = 0; i < bankAttributes.size(); ++i)
            EXPECT_EQ (bank->getAttributeName (i), bankAttributes[i]);
    }
}

// The bytes a host stores are the format: the documents in tests/fixtures/ are what these sounds
// saved when the format was settled, and every later build must save exactly them. (Run with
// KESTRAND_WRITE_FIXTURES=1 to write them again after a deliberate change of the format.)
TEST (State, SavedBytesAreExactlyTheSettledFormat)
{
    // The lambda rebuilds the expected block from the text alone with stateBlock and requires byte
    // equality. It then compares the text with the stored fixture file.
    const auto check = [] (KestrandProcessor& processor, const char* fixtureName)
    {
        const auto block = saveState (processor);
        // The block must hold at least the 8-byte header and the final zero, so that the
        // subtraction of 9 below cannot wrap around.
        ASSERT_GE (block.getSize(), 9u);
        const auto* bytes = static_cast<const char*> (block.getData());
        const auto textSize = block.getSize() - 9;
        const juce::String text = juce::String::fromUTF8 (bytes + 8, static_cast<int> (textSize));
        EXPECT_EQ (stateBlock (text), block) << fixtureName << ": the block is not the header, the text and one zero byte";

        const auto fixture = juce::File (KESTRAND_FIXTURES).getChildFile (fixtureName);
        // When the variable is set, the fixture is rewritten first, so the comparison that follows
        // passes. Without it, the file on disk is the reference.
        if (juce::SystemStats::getEnvironmentVariable ("KESTRAND_WRITE_FIXTURES", {}).isNotEmpty())
        {
            ASSERT_TRUE (fixture.replaceWithText (text));
        }
        EXPECT_EQ (text, fixture.loadFileAsString()) << fixtureName << ": the saved state's text differs from the settled format";
    };

    KestrandProcessor fresh;
    check (fresh, "state-default.xml");

    KestrandProcessor banks;
    setUpDistinctBanks (banks);
    banks.selectBank (1);
    check (banks, "state-two-banks.xml");

    // A restored state saves the same bytes again.
    KestrandProcessor restored;
    // Saving after a restore must reproduce the same fixture as the source, which shows the
    // restore loses and reorders nothing.
    restoreState (restored, saveState (banks));
    check (restored, "state-two-banks.xml");
}

TEST (State, OptionalPartsFallBackToTheirDefaults)
{
    // Reads each PARAM value in ids order into a Patch, giving the values a bank takes when no
    // usable Bank element supplies them.
    const auto paramValues = [] (const juce::XmlElement& xml)
    {
        Patch patch {};
        for (std::size_t i = 0; i < patch.size(); ++i)
            patch[i] = static_cast<float> (xml.getChildByAttribute ("id", KestrandProcessor::ids[i])->getDoubleAttribute ("value"));
        return patch;
    };

    {
        SCOPED_TRACE ("no output or mixlock PARAM");
        auto document = referenceDocument();
        document->removeChildElement (paramElement (*document, "output"), true);
        document->removeChildElement (paramElement (*document, "mixlock"), true);
        KestrandProcessor processor;
        // The processor starts at output 3 and mixlock 1. Reading 0 after the restore therefore
        // shows that a missing PARAM falls back to 0 rather than keeping the current value.
        setPlain (processor, "output", 3.0f);
        setPlain (processor, "mixlock", 1.0f);
        restoreState (processor, blockOf (*document));
        EXPECT_TRUE (processor.resetPending.load());
        EXPECT_EQ (plain (processor, "output"), 0.0f);
        EXPECT_EQ (plain (processor, "mixlock"), 0.0f);
    }
    {
        SCOPED_TRACE ("no selectedBank and no Comparisons");
        auto document = referenceDocument();
        document->removeAttribute ("selectedBank");
        document->deleteAllChildElementsWithTagName ("Comparisons");
        KestrandProcessor processor;
        // Starting on bank 1 shows that a missing selectedBank becomes 0 rather than staying as it
        // was. With no Comparisons element, both banks take the PARAM values.
        processor.selectBank (1);
        restoreState (processor, blockOf (*document));
        EXPECT_EQ (processor.selectedBank.load(), 0);
        const auto expected = paramValues (*document);
        EXPECT_EQ (savedBanks (processor), (Banks { expected, expected }));
    }
    {
        SCOPED_TRACE ("only a Bank for slot 1, and the selected slot's Bank ignored");
        auto document = referenceDocument();
        auto* comparisons = document->getChildByName ("Comparisons");
        // After slot 0 is removed, slot 1's Bank is child 0, and its space is changed to 0.125.
        // With slot 1 selected, both banks still equal the PARAM values, so the selected slot's
        // Bank is ignored and the missing slot 0 also comes from the PARAMs.
        comparisons->removeChildElement (bankElement (*document, 0), true);
        comparisons->getChildElement (0)->setAttribute ("space", "0.125");
        document->setAttribute ("selectedBank", 1);
        KestrandProcessor processor;
        restoreState (processor, blockOf (*document));
        EXPECT_EQ (processor.selectedBank.load(), 1);
        const auto expected = paramValues (*document);
        EXPECT_EQ (savedBanks (processor), (Banks { expected, expected })) << "bank B is the PARAM values, not its Bank element";
    }
}

TEST (State, NumbersAreReadInFullWhateverTheirSpacingOrLocale)
{
    auto document = referenceDocument();
    // Leading and trailing spaces and tabs around a number must be accepted.
    paramElement (*document, "space")->setAttribute ("value", "  0.75\t");
    paramElement (*document, "bloom")->setAttribute ("value", "0x1.2cp+9"); // strtod's hexadecimal form of 600
    bankElement (*document, 1)->setAttribute ("warmth", " 0.25 ");
    const auto block = blockOf (*document);

    // A host may run in a locale whose decimal separator is a comma.
    const std::string previous = std::setlocale (LC_NUMERIC, nullptr);
    const bool commaLocale = std::setlocale (LC_NUMERIC, "de_DE.UTF-8") != nullptr;

    KestrandProcessor processor;
    restoreState (processor, block);
    // The locale is put back straight after the restore, so the assertions and later tests run in
    // the original locale.
    std::setlocale (LC_NUMERIC, previous.c_str());

    ASSERT_TRUE (processor.resetPending.load()) << (commaLocale ? "in a decimal-comma locale" : "");
    EXPECT_FLOAT_EQ (plain (processor, "space"), 0.75f);
    EXPECT_FLOAT_EQ (plain (processor, "bloom"), 600.0f) << "the parameter gets the value that was checked";
    EXPECT_FLOAT_EQ (savedBanks (processor)[1][kestrand::patchPosition::warmth], 0.25f);
}

TEST (State, RootNameIsMatchedIgnoringCase)
{
    auto document = referenceDocument();
    document->setTagName ("KESTRAND");
    KestrandProcessor processor;
    restoreState (processor, blockOf (*document));
    EXPECT_TRUE (processor.resetPending.load());
}

TEST (State, AnyInvalidItemRejectsTheWholeDocumentAndLeavesTheEngineAlone)
{
    using Edit = std::function<void (juce::XmlElement&)>;
    // Each helper returns a closure that changes one value in a fresh reference document.
    const auto setParam = [] (const char* id, const char* text) -> Edit
    { return [=] (juce::XmlElement& xml) { paramElement (xml, id)->setAttribute ("value", text); }; };
    const auto setBank = [] (int slot, const char* id, const char* text) -> Edit
    { return [=] (juce::XmlElement& xml) { bankElement (xml, slot)->setAttribute (id, text); }; };

    // The cases cover out-of-range selections and values, values that are not numbers, a missing
    // or duplicated PARAM, a Bank with a bad, missing or extra element or attribute, and a foreign
    // root tag.
    const std::pair<const char*, Edit> cases[] = {
        { "selectedBank 2", [] (juce::XmlElement& xml) { xml.setAttribute ("selectedBank", "2"); } },
        { "selectedBank -1", [] (juce::XmlElement& xml) { xml.setAttribute ("selectedBank", "-1"); } },
        { "space 1.5", setParam ("space", "1.5") },
        { "bloom 79", setParam ("bloom", "79") },
        { "bypass 0.5", setParam ("bypass", "0.5") },
        { "sensitivity with a unit", setParam ("sensitivity", "-30dB") },
        { "empty warmth", setParam ("warmth", "") },
        { "infinite mix", setParam ("mix", "inf") },
        { "not-a-number breathing", setParam ("breathing", "nan") },
        { "output 7", setParam ("output", "7") },
        { "mixlock 2", setParam ("mixlock", "2") },
        { "warmth PARAM missing", [] (juce::XmlElement& xml) { xml.removeChildElement (paramElement (xml, "warmth"), true); } },
        { "space PARAM twice", [] (juce::XmlElement& xml) { xml.addChildElement (new juce::XmlElement (*paramElement (xml, "space"))); } },
        { "Bank space 1.5", setBank (1, "space", "1.5") },
        { "Bank bloom 79", setBank (1, "bloom", "79") },
        { "Bank bypass 0.5", setBank (1, "bypass", "0.5") },
        { "Bank sensitivity with a unit", setBank (1, "sensitivity", "-30dB") },
        { "Bank without mix", [] (juce::XmlElement& xml) { bankElement (xml, 1)->removeAttribute ("mix"); } },
        { "Bank slot 2", setBank (1, "slot", "2") },
        { "Bank without slot", [] (juce::XmlElement& xml) { bankElement (xml, 1)->removeAttribute ("slot"); } },
        { "three Banks", [] (juce::XmlElement& xml)
          { xml.getChildByName ("Comparisons")->addChildElement (new juce::XmlElement (*bankElement (xml, 0))); } },
        { "another root", [] (juce::XmlElement& xml) { xml.setTagName ("SomeOtherPlugin"); } },
    };

    // One pair of processors serves all cases, so each refusal must also leave target in step with
    // twin for the cases after it.
    TwinProcessors processors;
    // An empty block and 18 bytes of plain text: neither has the block header.
    processors.expectUntouchedBy (juce::MemoryBlock(), "empty block");
    processors.expectUntouchedBy (juce::MemoryBlock ("not a state at all", 18), "foreign block");

    for (const auto& [label, edit] : cases)
    {
        auto document = referenceDocument();
        edit (*document);
        processors.expectUntouchedBy (blockOf (*document), label);
    }
}

// Text that JUCE's parser would follow out of the document, expand without end or recurse
// through until the stack runs out. Each must be refused quickly, before parsing.
TEST (State, HostileXmlIsRefusedBeforeParsing)
{
    const auto valid = singleLineText (*referenceDocument());
    // declarationEnd points just past the XML declaration, where a DOCTYPE can go. withinRoot
    // inserts content just before the closing root tag.
    const auto declarationEnd = valid.indexOf ("?>") + 2;
    const auto withPrologue = [&] (const juce::String& prologue)
    { return valid.substring (0, declarationEnd) + prologue + valid.substring (declarationEnd); };
    const auto withinRoot = [&] (const juce::String& content)
    { return valid.upToLastOccurrenceOf ("</Kestrand>", false, false) + content + "</Kestrand>"; };

    // Each of l1 to l9 expands to ten references to the level below, so l9 expands to 10^9 copies
    // of "ha". It is placed in front of breathing's value.
    juce::String laughs = "<!DOCTYPE Kestrand [<!ENTITY l0 \"ha\">";
    for (int level = 1; level <= 9; ++level)
    {
        const auto previous = "&l" + juce::String (level - 1) + ";";
        laughs << "<!ENTITY l" << level << " \"" << juce::String::repeatedString (previous, 10) << "\">";
    }
    laughs << "]>";

    constexpr int nesting = 100000;
    // Builds 100000 opening tags followed by the same number of closing tags.
    const auto deep = juce::String::repeatedString ("<a>", nesting) + juce::String::repeatedString ("</a>", nesting);
    const auto references = juce::String::repeatedString ("&amp;", 200000);

    const std::pair<const char*, juce::String> cases[] = {
        { "external document type on /dev/zero", withPrologue ("<!DOCTYPE Kestrand SYSTEM \"/dev/zero\">") },
        { "billion laughs", withPrologue (laughs).replace ("value=\"0.33", "value=\"&l9;0.33") },
        { "100k nested elements", withinRoot (deep) },
        { "too many references in one value", withinRoot ("<x v=\"" + references + "\"/>") },
        { "overlong UTF-8 for '<'", withinRoot (juce::String::fromUTF8 ("\xc0\xbc"
                                                                        "a>")) },
        { "text past 1 MiB", withinRoot (juce::String::repeatedString (" ", 1048576)) },
    };

    TwinProcessors processors;
    for (const auto& [label, text] : cases)
    {
        // Each refusal must also come back within two seconds, not only leave the state unchanged.
        const auto started = std::chrono::steady_clock::now();
        processors.expectUntouchedBy (stateBlock (text), label);
        EXPECT_LT (std::chrono::steady_clock::now() - started, std::chrono::seconds (2)) << label;
    }

    // The untouched text is a valid state: the edits above are what made it hostile.
    restoreState (processors.target, stateBlock (valid));
    EXPECT_TRUE (processors.target.resetPending.load());
}

TEST (State, BlockBoundsFollowTheHostBlockLayout)
{
    const auto text = singleLineText (*referenceDocument());
    const auto valid = stateBlock (text);

    const auto withLength = [&] (juce::uint32 length)
    {
        auto block = valid;
        // Overwrites the second 32-bit word, the text length, in a copy of the valid block.
        // swapIfBigEndian keeps it little-endian on any host.
        static_cast<juce::uint32*> (block.getData())[1] = juce::ByteOrder::swapIfBigEndian (length);
        return block;
    };

    const auto textBytes = static_cast<juce::uint32> (text.getNumBytesAsUTF8());
    {
        KestrandProcessor processor;
        restoreState (processor, withLength (textBytes + 1000)); // longer than the block: read up to its end
        EXPECT_TRUE (processor.resetPending.load());
    }

    TwinProcessors processors;
    processors.expectUntouchedBy (withLength (0), "zero length");
    // 0x80000000 is one past the largest signed 32-bit value. A length of textBytes−20 cuts the
    // text before the closing root tag.
    processors.expectUntouchedBy (withLength (0x80000000u), "length beyond what a signed size holds");
    processors.expectUntouchedBy (withLength (textBytes - 20), "length cutting the text short");
    auto wrongMagic = valid;
    // Flipping the lowest bit of the first byte changes only the magic number.
    static_cast<char*> (wrongMagic.getData())[0] ^= 1;
    processors.expectUntouchedBy (wrongMagic, "another plug-in's magic number");
    // A null pointer with a non-zero size must be refused without a reset.
    processors.target.setStateInformation (nullptr, 100);
    EXPECT_FALSE (processors.target.resetPending.load());
}
