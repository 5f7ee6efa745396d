// SPDX-License-Identifier: GPL-3.0-or-later
#include "testsupport/PersistenceHarness.h"

#include <chrono>
#include <cstdio>
#include <future>
#include <thread>

using namespace testsupport;

// Faults the fuzzers (fuzz/) found, each as the smallest story that shows it. The inputs they
// found also stay in the fuzzers' seed corpus, so every fuzz run replays them first.
namespace
{
// The value a saved state's PARAM element carries for a parameter.
double savedValue (KestrandProcessor& processor, const char* id)
{
    const auto xml = stateXml (processor);
    for (const auto* param : xml->getChildWithTagNameIterator ("PARAM"))
        if (param->getStringAttribute ("id") == id)
            return param->getDoubleAttribute ("value");
    ADD_FAILURE() << "no PARAM for " << id;
    return 0.0;
}
// Runs an action that once hung for ever and gives its result; should it hang again, the test
// program stops with a message instead of waiting for the test runner's time limit.
template <typename Action>
auto withoutHanging (const char* what, Action action)
{
    std::packaged_task<decltype (action())()> task (std::move (action));
    auto result = task.get_future();
    std::thread (std::move (task)).detach();
    if (result.wait_for (std::chrono::seconds (30)) != std::future_status::ready)
    {
        std::fprintf (stderr, "%s did not finish in 30 s\n", what);
        std::abort();
    }
    return result.get();
}
} // namespace

// JUCE's XML parser never returns from a processing instruction followed by text inside an
// element, so a preset file or a saved state holding one hung the editor or the host. Such
// text is now refused before it reaches the parser; a processing instruction before the
// document's element (as in every saved file) is still read.
TEST (FuzzFindings, AProcessingInstructionInsideAnElementIsRefusedRatherThanHanging)
{
    TempFolder temp;
    KestrandProcessor processor;
    const auto file = temp.file ("instruction.kestrand");
    ASSERT_TRUE (processor.savePresetFile (file).wasOk());
    const auto valid = file.loadFileAsString();

    const auto inside = valid.replace ("/>", "><?pi data?>text</KestrandPreset>");
    ASSERT_TRUE (file.replaceWithText (inside));
    const auto opened = withoutHanging ("opening the preset", [&] { return processor.loadPresetFile (file); });
    EXPECT_EQ (opened.getErrorMessage(), "Unsupported preset file.");

    ASSERT_TRUE (file.replaceWithText (valid.replace ("<KestrandPreset", "<?pi data?>\n<KestrandPreset")));
    EXPECT_TRUE (processor.loadPresetFile (file).wasOk()) << "a processing instruction before the element";

    const auto state = stateXml (processor)->toString (juce::XmlElement::TextFormat().singleLine());
    const auto damaged = state.replace ("<Comparisons>", "<Comparisons><?pi data?>text");
    withoutHanging ("restoring the state",
                    [&]
                    {
                        restoreState (processor, stateBlock (damaged));
                        return 0;
                    });
    EXPECT_FALSE (processor.resetPending.load()) << "the damaged state was restored";
}

// A restored value between two steps of a parameter's grid (a bloom of 700.4 ms is valid) snaps
// to the grid. When it snapped to the value the parameter already held, the parameter tree saw
// no change and the next save wrote the unsnapped value back: the saved state disagreed with
// the sound, and saving again in another instance gave other bytes.
TEST (FuzzFindings, ARestoredValueBetweenStepsIsSavedAsTheParameterHoldsIt)
{
    const std::pair<const char*, const char*> offGrid[] = {
        { "bloom", "700.4" }, { "mix", "0.2999829991186066" }, { "sensitivity", "-30.04" }, { "output", "0.02" }
    };
    for (const auto& [id, text] : offGrid)
    {
        KestrandProcessor processor;

        // As in any session that has run a while, the parameter has moved once and come back.
        const float held = plain (processor, id);
        processor.setParameter (id, held + 1.0f);
        processor.setParameter (id, held);

        auto xml = stateXml (processor);
        for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
            if (param->getStringAttribute ("id") == id)
                param->setAttribute ("value", text);
        restoreState (processor, stateBlock (xml->toString (juce::XmlElement::TextFormat().singleLine())));
        ASSERT_TRUE (processor.resetPending.load()) << id << " " << text << " was rejected";

        EXPECT_EQ (plain (processor, id), held) << id;
        EXPECT_EQ (static_cast<float> (savedValue (processor, id)), held) << id << " restored from " << text << " is saved off the grid";

        KestrandProcessor other;
        restoreState (other, saveState (processor));
        EXPECT_EQ (saveState (other), saveState (processor)) << id << ": the state saves differently in another instance";
    }
}

// An attribute named twice in one tag is not XML. The parameter tree kept both values, applied
// the first and saved the last, so a state restored with the mix given twice played one mix
// and saved the other. Such text is now refused as a whole, in states and preset files alike.
TEST (FuzzFindings, AnAttributeNamedTwiceIsRefused)
{
    TempFolder temp;
    KestrandProcessor processor;

    const auto state = stateXml (processor)->toString (juce::XmlElement::TextFormat().singleLine());
    restoreState (processor, stateBlock (state.replace ("<PARAM id=\"mix\" value=\"", "<PARAM id=\"mix\" value=\"0.9\" value=\"")));
    EXPECT_FALSE (processor.resetPending.load()) << "a state with the mix given twice was restored";
    EXPECT_FLOAT_EQ (plain (processor, "mix"), 0.3f);

    const auto file = temp.file ("twice.kestrand");
    ASSERT_TRUE (processor.savePresetFile (file).wasOk());
    ASSERT_TRUE (file.replaceWithText (file.loadFileAsString().replace (" mix=\"", " mix=\"0.9\" mix=\"")));
    EXPECT_EQ (processor.loadPresetFile (file).getErrorMessage(), "Unsupported preset file.");
}
