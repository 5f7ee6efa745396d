// SPDX-License-Identifier: GPL-3.0-or-later
#include "Scenario.h"

#include "ArdourRunner.h"
#include "ParameterGrid.h"
#include "common/AudioFileIo.h"
#include "engine/ExactlyEqual.h"
#include "render/Render.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <tuple>

namespace ardourtest
{
namespace
{
// Passed as the timeout of every Ardour process the scenario starts, including the base recording.
constexpr int stepSeconds = 180;    // the longest an Ardour process may take
// Retries apply only to Ardour's own crashes and to malformed exports. Any other failure ends the
// scenario at once.
constexpr int attemptsPerStep = 25; // the README section gives the odds of running out
constexpr const char* lv2Uri = KESTRAND_LV2_URI;
// exportAction writes this mark unquoted. Each attempt of Steps::run replaces it with a quoted Lua
// string of that attempt's session/exports path.
constexpr const char* exportsMark = "@EXPORTS@"; // in actions: the step's export folder

// One ardour7-lua job: the session it creates or opens, and its actions (Lua table rows).
struct Job
{
    // A Lua table row placed as-is in the job, such as "create = { ... }" or "open = { ... }".
    juce::String session;
    juce::StringArray actions;
    // The base recording uses "10x Speed". Every other step runs at this default.
    juce::String driver = "Normal Speed";
};

// The job as session.lua reads it; `format` names the bundle ("LV2", "VST3"), if any.
juce::String jobTable (const Job& job, const std::string& format, const juce::File& results)
{
    // The plug-in row is nil for a job with no bundle, as in the base recording. The LV2 is named
    // by its URI and the VST3 by "Kestrand".
    const auto plugin = format.empty()
                            ? juce::String ("nil")
                            : "{ format = " + luaString (format) + ", id = " + luaString (format == "LV2" ? lv2Uri : "Kestrand") + " }";
    // Builds a Lua chunk of the form `return { results = ..., rate = ..., block = 1024, ...,
    // actions = { ... } }`. The rate is printed with no decimals. The block actually used comes
    // back in the "block" fact.
    return "return {\n  results = " + luaString (results.getFullPathName()) + ",\n  rate = " + juce::String (sampleRate, 0)
           + ",\n  block = 1024,\n  driver = " + luaString (job.driver) + ",\n  preset = " + luaString (ArdourHome::exportPreset())
           + ",\n  plugin = " + plugin + ",\n  " + job.session + ",\n  actions = {\n    " + job.actions.joinIntoString (",\n    ")
           + "\n  },\n}\n";
}

juce::String openAction (const juce::File& session, const char* snapshot)
{
    // The session row that opens snapshot `snapshot` of the session folder.
    return "open = { dir = " + luaString (session.getFullPathName()) + ", snapshot = " + luaString (snapshot) + " }";
}

// Sets Kestrand's parameters (by id, plain values) through Ardour's controls, by name.
juce::String setAction (const ParameterGrid& grid, const std::string& format, const std::vector<std::pair<std::string, float>>& settings)
{
    // Builds { "set", { { name, value }, ... } } with a trailing comma, which Lua allows. Each
    // value is what Ardour's control shows: normalised for VST3, plain for LV2.
    juce::String table = "{ \"set\", { ";
    for (const auto& [id, value] : settings)
        table << "{ " << luaString (kestrand::findParameter (id)->name) << ", " << luaNumber (grid.shown (format, id, value)) << " }, ";
    return table + "} }";
}

// An automation lane on a control (by parameter id) holding one plain value, played.
juce::String automateAction (const ParameterGrid& grid, const std::string& format, const std::string& id, float value)
{
    // A single-value automation row, with the value converted for the format the same way as in
    // setAction.
    return "{ \"automate\", " + luaString (kestrand::findParameter (id)->name) + ", " + luaNumber (grid.shown (format, id, value)) + " }";
}

juce::String exportAction (const std::string& name)
{
    // The export covers the take's timeline range from start to end(). The name must be a key of
    // exportTakes, or at() throws.
    const auto& take = timeline().take (exportTakes().at (name));
    return "{ \"export\", " + luaString (name) + ", " + juce::String (take.start) + ", " + juce::String (take.end()) + ", " + exportsMark
           + " }";
}

juce::Result readWav (const juce::File& file, juce::AudioBuffer<float>& audio)
{
    juce::WavAudioFormat wav;
    // The reader owns the stream. With `true`, the stream is also deleted when the reader cannot
    // be made.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    if (reader == nullptr)
        return juce::Result::fail ("Ardour wrote no readable WAV file at " + file.getFullPathName());
    // Anything other than stereo at sampleRate is refused before any sample is read.
    if (! kestrand::exactlyEqual (reader->sampleRate, sampleRate) || reader->numChannels != 2)
        return juce::Result::fail (file.getFileName() + " has " + juce::String (reader->numChannels) + " channels at "
                                   + juce::String (reader->sampleRate) + " Hz, not stereo at 48 kHz");
    audio.setSize (2, static_cast<int> (reader->lengthInSamples));
    // Both boolean flags ask for the reader's left and right channels, so the whole file fills
    // both channels of `audio`.
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    return juce::Result::ok();
}

// Replaces a recorded mono source with one channel of the timeline, keeping its length.
juce::Result replaceSource (const juce::File& file, const juce::AudioBuffer<float>& timeline, int channel)
{
    // The reader lives in an inner scope, so the file is closed before it is deleted and rewritten
    // below.
    juce::int64 frames = 0;
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
        if (reader == nullptr || reader->numChannels != 1)
            return juce::Result::fail ("the recorded take " + file.getFullPathName() + " is not a mono WAV file");
        frames = reader->lengthInSamples;
    }
    // The recorded source may be longer than the timeline, but not shorter.
    if (frames < timeline.getNumSamples())
        return juce::Result::fail ("the recorded take is " + juce::String (frames) + " samples long, shorter than the timeline");

    // The buffer keeps the recorded length and fills the rest with silence. For a timeline of N
    // samples and a recording of N + M frames, the first N frames are the timeline's channel and
    // the last M are zeros.
    juce::AudioBuffer<float> audio (1, static_cast<int> (frames));
    audio.clear();
    audio.copyFrom (0, 0, timeline, channel, 0, timeline.getNumSamples());

    // The file is deleted first because JUCE's file output stream writes after any existing
    // content rather than replacing it.
    file.deleteFile();
    juce::WavAudioFormat wav;
    // The replacement is written as mono, 32-bit, at sampleRate.
    const auto writer = kestrand::tools::makeWriter (wav, file.createOutputStream(), sampleRate, 1, 32);
    if (writer == nullptr || ! writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()))
        return juce::Result::fail ("could not write " + file.getFullPathName());
    return juce::Result::ok();
}

juce::File workFolder()
{
    return juce::File (KESTRAND_ARDOUR_WORK);
}

juce::File oldSessionFixture()
{
    return juce::File (KESTRAND_LV2_FIXTURE);
}

// `base` with the Kestrand insert of the earlier LV2's session spliced into its track, where
// Ardour puts an insert (before the fader), and its plug-in state in the session's plug-in
// folder, as Ardour 7 saved them.
juce::Result makeOldSession (const juce::File& base, const juce::File& session)
{
    // Each call starts from a fresh copy of the base session.
    session.deleteRecursively();
    if (! base.copyDirectoryTo (session))
        return juce::Result::fail ("could not copy the session " + base.getFullPathName());

    const auto sessionFile = session.getChildFile ("kestrand.ardour");
    const auto document = juce::XmlDocument::parse (sessionFile);
    auto insert = juce::XmlDocument::parse (oldSessionFixture().getChildFile ("processor.xml"));
    if (document == nullptr || insert == nullptr)
        return juce::Result::fail ("cannot read the session or the fixture's processor.xml");

    // The insert goes into the route named "Take". `fader` ends at the last "amp" processor.
    // Inserting at that index places the fixture just before it.
    juce::XmlElement* track = nullptr;
    if (auto* routes = document->getChildByName ("Routes"))
        track = routes->getChildByAttribute ("name", "Take");
    int fader = -1;
    for (int i = 0; track != nullptr && i < track->getNumChildElements(); ++i)
        if (track->getChildElement (i)->hasTagName ("Processor") && track->getChildElement (i)->getStringAttribute ("type") == "amp")
            fader = i;
    if (fader < 0)
        return juce::Result::fail ("the base session has no fader on the track Take");

    const auto id = insert->getStringAttribute ("id");
    const auto stateFolder = insert->getChildByName ("lv2")->getStringAttribute ("state-dir");
    // insertChildElement takes ownership, hence release().
    track->insertChildElement (insert.release(), fader);
    // Objects Ardour makes from now on get numbers above the fixture's.
    document->setAttribute ("id-counter", std::max (document->getIntAttribute ("id-counter"), 100000));
    if (! document->writeTo (sessionFile))
        return juce::Result::fail ("could not write " + sessionFile.getFullPathName());

    // The fixture's files go to plugins/<id>/<state-dir>, the path lv2Block reads. createDirectory
    // also succeeds when the folder already exists.
    const auto state = session.getChildFile ("plugins").getChildFile (id).getChildFile (stateFolder);
    for (const char* file : { "manifest.ttl", "state.ttl" })
        if (! state.createDirectory() || ! oldSessionFixture().getChildFile (file).copyFileTo (state.getChildFile (file)))
            return juce::Result::fail ("could not copy the fixture's " + juce::String (file));
    return juce::Result::ok();
}

// The Ardour home and the base session with the timeline, made once per process.
struct Base
{
    std::unique_ptr<ArdourHome> home;
    juce::File session;
    juce::String failure;
    juce::StringArray notes;
};

const Base& base()
{
    // Built on the first call only, under C++'s rule for static locals. A failure stays in
    // `failure` and is copied into each scenario.
    static const Base made = []
    {
        Base result;
        result.home = std::make_unique<ArdourHome> (installation(), workFolder().getChildFile ("home"));
        if (result.home->ready().failed())
        {
            result.failure = result.home->ready().getErrorMessage();
            return result;
        }

        // Record a little more than the timeline, at ten times real time.
        result.session = workFolder().getChildFile ("base");
        result.session.deleteRecursively();
        // Whole seconds of the timeline plus 2. For example, a 10.5 s timeline records for 12 s.
        const auto seconds = static_cast<int> (timeline().audio.getNumSamples() / sampleRate) + 2;
        // Creates the session, records, and saves snapshot "kestrand", with no plug-in on the
        // track.
        Job job { "create = { dir = " + luaString (result.session.getFullPathName()) + ", name = \"kestrand\" }",
                  { "{ \"record\", " + juce::String (seconds) + " }", "{ \"save\", \"kestrand\" }" },
                  "10x Speed" };
        const auto results = workFolder().getChildFile ("base.results");
        const auto outcome = result.home->run ("base", jobTable (job, {}, results), results, stepSeconds);
        if (! outcome.finished())
        {
            result.failure = "recording the take track failed: " + outcome.describe();
            return result;
        }

        // Fields 1 and 3 of every "region" fact must be "0". Otherwise the recorded region does
        // not line up with the timeline.
        for (const auto& region : outcome.facts ("region"))
            if (region[1] != "0" || region[3] != "0")
                result.failure = "the recorded region does not start at the session's start: " + region.joinIntoString (" ");
        // Field 1 of each "source" fact is the channel and field 2 the file. The recording is
        // overwritten with that channel of the timeline, so the session plays exactly the
        // timeline's samples.
        for (const auto& source : outcome.facts ("source"))
            if (const auto replaced = replaceSource (juce::File (source[2]), timeline().audio, source[1].getIntValue()); replaced.failed())
                result.failure = replaced.getErrorMessage();
        // Checked after replacing, so a source count other than two overrides any earlier failure
        // message.
        if (outcome.facts ("source").size() != 2)
            result.failure = "the recorded take does not have two channels";
        result.notes.add ("base session recorded in " + juce::String (outcome.seconds, 1) + " s");
        return result;
    }();
    return made;
}

class Steps
{
public:
    // Each format's steps live under workFolder/<format>/<step>.
    Steps (Scenario& scenarioIn) : scenario (scenarioIn), folder (workFolder().getChildFile (scenarioIn.format)) {}

    // Runs one step on a fresh copy of the session in `from`, into workFolder/format/name.
    // Attempts that fail by Ardour's own fault (its own crashes, or an export file that is not
    // the range asked for) are thrown away and run again; any other failure ends the scenario.
    bool run (const std::string& name, const juce::File& from, const std::function<Job (const juce::File& session)>& makeJob,
              const std::function<void (const Outcome&, const juce::File& session)>& collect)
    {
        // Once any failure is set, later steps do nothing, so the first failure is the one
        // reported.
        if (scenario.failure.isNotEmpty())
            return false;

        const auto session = folderOf (name);
        const auto results = folder.getChildFile (name + ".results");
        // Every attempt starts from a fresh copy of `from`, so a crashed attempt leaves nothing
        // for the next one.
        for (int attempt = 1; attempt <= attemptsPerStep; ++attempt)
        {
            session.deleteRecursively();
            if (! from.copyDirectoryTo (session))
            {
                scenario.failure = "could not copy the session " + from.getFullPathName();
                return false;
            }

            auto job = makeJob (session);
            for (auto& action : job.actions)
                action = action.replace (exportsMark, luaString (exports (session).getFullPathName()));
            const auto outcome =
                base().home->run (scenario.format + "-" + name, jobTable (job, scenario.format, results), results, stepSeconds);
            std::map<std::string, juce::AudioBuffer<float>> exported;
            // Exports are read only from a process that finished. An empty `broken` means they are
            // all usable.
            const auto broken = outcome.finished() ? readExports (outcome, session, exported) : juce::String();
            // On success, the step records its time and the facts common to every step. It then
            // moves its exports into the scenario, where a later export of the same name would
            // replace one, and lets the step collect the rest.
            if (outcome.finished() && broken.isEmpty())
            {
                scenario.notes.add (juce::String (name) + ": " + juce::String (outcome.seconds, 1) + " s"
                                    + (attempt > 1 ? ", after " + juce::String (attempt - 1) + " failed attempt(s)" : juce::String()));
                collectCommon (outcome);
                for (auto& [exportName, audio] : exported)
                    scenario.exports[exportName] = std::move (audio);
                collect (outcome, session);
                // `collect` may set a failure, for example from a snapshot that cannot be read.
                // The step then counts as failed.
                return scenario.failure.isEmpty();
            }

            // The step ends the scenario when its exports were fine but the process failed for a
            // reason other than Ardour's own crash. Bad exports, or Ardour's own crash, lead to a
            // retry.
            if (broken.isEmpty() && ! isArdourOwnCrash (outcome))
            {
                scenario.failure = "step \"" + juce::String (name) + "\": " + outcome.describe();
                return false;
            }
            // The signal number is exitCode - 128, so an exit code of 139 reads as signal 11.
            scenario.notes.add (juce::String (name) + ": attempt " + juce::String (attempt) + " failed by Ardour's fault ("
                                + (broken.isNotEmpty() ? broken : "its own crash, signal " + juce::String (outcome.exitCode - 128))
                                + "), run again");
        }

        // Reached only when every attempt was thrown away as Ardour's fault.
        scenario.failure =
            "step \"" + juce::String (name) + "\": Ardour's export failed in all " + juce::String (attemptsPerStep) + " attempts";
        return false;
    }

    // Reads the step's exports. Says what is wrong when Ardour's export wrote a file that cannot
    // be what the plug-in gave it: unreadable, or not the stereo 48 kHz range it was asked for.
    juce::String readExports (const Outcome& outcome, const juce::File& session,
                              std::map<std::string, juce::AudioBuffer<float>>& read) const
    {
        // Each "exported" fact names <name>.wav in the session's exports folder. Its length must
        // equal the take's input length, so a range that comes out short or long leads to a retry,
        // not to a test failure.
        for (const auto& exported : outcome.facts ("exported"))
        {
            const auto name = exported[1].toStdString();
            const auto file = exports (session).getChildFile (exported[1] + ".wav");
            auto& audio = read[name];
            if (const auto opened = readWav (file, audio); opened.failed())
                return opened.getErrorMessage();
            const auto expected = timeline().take (exportTakes().at (name)).input.getNumSamples();
            if (audio.getNumSamples() != expected)
                return file.getFileName() + " holds " + juce::String (audio.getNumSamples()) + " samples, not the range's "
                       + juce::String (expected);
        }
        return {};
    }

    juce::File folderOf (const std::string& step) const { return folder.getChildFile (step); }
    juce::File exports (const juce::File& session) const { return session.getChildFile ("exports"); }

    void collectShown (const Outcome& outcome)
    {
        // Fields of a "shown" fact are: 1, the moment; 2, the control name; 3, its value. Controls
        // are matched to parameter ids by name, and unknown names are ignored.
        for (const auto& shown : outcome.facts ("shown"))
            for (const auto& row : kestrand::parameterTable)
                if (shown[2] == row.name)
                    scenario.shown[shown[1].toStdString()][row.id] = shown[3].getDoubleValue();
    }

    void collectState (const juce::File& session, const std::string& snapshot)
    {
        // operator[] creates the entry even when the read fails. The scenario's failure then
        // records why.
        auto& state = scenario.states[snapshot];
        if (const auto read = readSavedState (session.getChildFile (snapshot + ".ardour"), state); read.failed())
            scenario.failure = read.getErrorMessage();
    }

private:
    void collectCommon (const Outcome& outcome)
    {
        // When there are several "block" facts, the last one wins.
        for (const auto& block : outcome.facts ("block"))
            scenario.blockSize = block[1].getIntValue();
        for (const auto& plugin : outcome.facts ("plugin"))
        {
            // Field 3 of a "plugin" fact is the path Ardour loaded from, and field 4 is its
            // category.
            scenario.category = plugin[4].toStdString();
            // The VST3 must be the build's own bundle, not a copy found elsewhere.
            if (scenario.format == "VST3" && ! plugin[3].startsWith (installation().vst3Bundle.getFullPathName()))
                scenario.failure = "Ardour loaded the VST3 from " + plugin[3] + ", not from the build";
        }
    }

    Scenario& scenario;
    juce::File folder;
};

Scenario runScenario (const std::string& format)
{
    Scenario scenario;
    scenario.format = format;
    // A failed base makes every step below return at once, so the test reports the base's failure.
    scenario.failure = base().failure;
    scenario.notes.addArray (base().notes);
    Steps steps (scenario);
    const ParameterGrid grid;

    // Bypass is Kestrand's own "bypass" parameter, set to 1 or 0 through Ardour's control.
    const auto bypass = [&] (bool on) { return setAction (grid, format, { { "bypass", on ? 1.0f : 0.0f } }); };
    // A one-unit wait row, placed between each change and the export that follows it.
    const juce::String wait = "{ \"wait\", 1 }";

    // Collects what a step reports besides its exports: the controls shown, saved snapshots.
    const auto collect = [&] (const Outcome& outcome, const juce::File& session)
    {
        steps.collectShown (outcome);
        for (const auto& saved : outcome.facts ("saved"))
            steps.collectState (session, saved[1].toStdString());
    };

    // The first step inserts the plug-in, shows and saves "inserted", applies testSettings, waits,
    // shows and saves "set", then exports the demo take twice.
    steps.run (
        "first", base().session,
        [&] (const juce::File& session)
        {
            return Job { openAction (session, "kestrand"),
                         { "{ \"insert\" }", "{ \"show\", \"after insertion\" }", "{ \"save\", \"inserted\" }",
                           setAction (grid, format, testSettings()), wait, "{ \"show\", \"after setting\" }", "{ \"save\", \"set\" }",
                           exportAction ("demo-1"), exportAction ("demo-2") } };
        },
        collect);

    // Every later step starts from the snapshot "set" of the first one, in a new process.
    const auto first = steps.folderOf ("first");
    // Each later step opens the first step's "set" snapshot in a new process. If the first step
    // failed, the failure makes these steps do nothing.
    const auto afterFirst = [&] (const std::string& name, const juce::StringArray& actions)
    {
        steps.run (
            name, first,
            [&] (const juce::File& session) {
                return Job { openAction (session, "set"), actions };
            },
            collect);
    };

    // These export the left-only and right-only takes.
    afterFirst ("takes", { exportAction ("left"), exportAction ("right") });
    afterFirst ("own-bypass", { bypass (true), wait, exportAction ("bypassed"), bypass (false), wait, exportAction ("unbypassed") });
    afterFirst ("host-bypass", { "{ \"enable\", false }", wait, exportAction ("host-bypassed"), "{ \"enable\", true }", wait,
                                 exportAction ("host-enabled") });
    afterFirst ("deactivated", { "{ \"active\", false }", wait, exportAction ("deactivated"), "{ \"active\", true }", wait,
                                 exportAction ("reactivated") });
    // Opening "set" in a new process is the reload. This step shows the controls, saves "reloaded"
    // and exports.
    afterFirst ("reload", { "{ \"show\", \"after reload\" }", "{ \"save\", \"reloaded\" }", exportAction ("reloaded") });

    // Automation and the old session run only for the LV2 bundle, matching the tests that skip
    // VST3.
    if (format == "LV2")
    {
        afterFirst ("automation", { automateAction (grid, format, "mix", automatedMix()), wait, exportAction ("automated") });

        const auto oldSession = workFolder().getChildFile ("old-session");
        // Only the first failure is kept. A failure here makes the following run return at once.
        if (const auto made = makeOldSession (base().session, oldSession); made.failed() && scenario.failure.isEmpty())
            scenario.failure = made.getErrorMessage();
        steps.run (
            "old-session", oldSession,
            [&] (const juce::File& session)
            {
                return Job { openAction (session, "kestrand"),
                             { wait, "{ \"show\", \"in the old session\" }", "{ \"save\", \"reopened-old\" }", exportAction ("old") } };
            },
            collect);
    }
    return scenario;
}
} // namespace

const Settings& testSettings()
{
    // Plain parameter values, applied in this order by the first step's set action and by the
    // reference render.
    static const Settings settings {
        { "breathing", 0.4f }, { "space", 0.8f },         { "bloom", 1200.0f }, { "warmth", 0.3f },
        { "mix", 0.5f },       { "sensitivity", -40.0f }, { "output", -3.0f },  { "mixlock", 1.0f },
    };
    return settings;
}

const std::map<std::string, std::string>& exportTakes()
{
    // Maps each export name to the take whose range it covers. exportAction, readExports and the
    // tests' length and range checks all read it.
    static const std::map<std::string, std::string> takes {
        { "demo-1", "demo" },      { "demo-2", "demo" },      { "left", "left" },          { "right", "right" },
        { "bypassed", "demo" },    { "unbypassed", "demo" },  { "host-bypassed", "demo" }, { "host-enabled", "demo" },
        { "deactivated", "demo" }, { "reactivated", "demo" }, { "reloaded", "demo" },      { "automated", "demo" },
        { "old", "demo" },
    };
    return takes;
}

float automatedMix()
{
    // A plain mix value, held by the automation lane and used for the reference render.
    return 0.2f;
}

Settings automatedSettings()
{
    // A copy of testSettings with only mix changed. The order is kept, so the render cache key
    // differs from the default only in mix.
    auto settings = testSettings();
    for (auto& [id, value] : settings)
        if (id == "mix")
            value = automatedMix();
    return settings;
}

const SavedState& oldSessionState()
{
    // Read once. The assertion checks the result only in debug builds.
    static const SavedState state = []
    {
        SavedState read;
        const auto result = readLv2State (oldSessionFixture().getChildFile ("state.ttl"), read);
        jassert (result.wasOk());
        return read;
    }();
    return state;
}

Settings oldSessionSettings()
{
    Settings settings;
    // The settings are listed in the map's key order.
    for (const auto& [id, value] : oldSessionState().parameters)
        settings.emplace_back (id, static_cast<float> (value));
    return settings;
}

const Timeline& timeline()
{
    static const Timeline made = makeTimeline();
    return made;
}

const Scenario& scenarioFor (const std::string& format)
{
    // Each format's scenario runs at most once per process. Map nodes never move, so every
    // reference returned stays valid.
    static std::map<std::string, Scenario> scenarios;
    auto found = scenarios.find (format);
    if (found == scenarios.end())
        found = scenarios.emplace (format, runScenario (format)).first;
    return found->second;
}

const juce::AudioBuffer<float>& renderedTake (const std::string& takeName, int blockSize, const Settings& settings)
{
    // The cache is keyed by take, block size and settings. A reference returned earlier stays
    // valid when later entries are added.
    static std::map<std::tuple<std::string, int, Settings>, juce::AudioBuffer<float>> rendered;
    const auto key = std::tuple { takeName, blockSize, settings };
    if (const auto found = rendered.find (key); found != rendered.end())
        return found->second;

    const auto& take = timeline().take (takeName);
    kestrand::tools::SoundInput input;
    input.name = takeName;
    input.sampleRate = sampleRate;
    input.channels = 2;
    input.frames = take.input.getNumSamples();
    // The render tool reads the take's input buffer directly, `count` frames from `start`.
    input.read = [&take] (juce::AudioBuffer<float>& block, juce::int64 start, int count)
    {
        for (int channel = 0; channel < 2; ++channel)
            block.copyFrom (channel, 0, take.input, channel, static_cast<int> (start), count);
        return true;
    };

    kestrand::render::RenderOptions options;
    // With no tail, the render is exactly as long as the take's input, which is the length
    // readExports demands of an export.
    options.tailSeconds = 0.0;
    options.blockSize = blockSize;
    for (const auto& [id, value] : settings)
        options.settings.push_back ({ kestrand::findParameter (id), value });

    // The cache entry is created before rendering, and the render then fills it in place.
    auto& output = rendered[key];
    output.setSize (2, take.input.getNumSamples());
    int written = 0;
    const auto result = kestrand::render::render (input, options,
                                                  [&] (const juce::AudioBuffer<float>& block, int count)
                                                  {
                                                      // Each block is written at `written` and then
                                                      // advanced, so the blocks follow one another without
                                                      // gaps.
                                                      for (int channel = 0; channel < 2; ++channel)
                                                          output.copyFrom (channel, written, block, channel, 0, count);
                                                      written += count;
                                                      return juce::Result::ok();
                                                  });
    jassert (result.wasOk());
    return output;
}

} // namespace ardourtest
