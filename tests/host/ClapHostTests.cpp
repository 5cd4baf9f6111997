// The CLAP through a host of our own (ClapHost.h): what a CLAP host sees of the
// plug-in, and audio, parameters and state against the processor run in-process,
// which the VST3 and LV2 host tests hold their bundles to sample for sample.

#include "Bundles.h"
#include "ClapHost.h"
#include "helpers/TestHelpers.h"
#include "presets/PresetList.h"
#include "state/Params.h"

#if JUCE_LINUX // the realtime watch is preloaded, as Linux loads libraries
#include "RealtimeWatching.h"
#endif

#include <gtest/gtest.h>

#include <thread>

namespace
{
using namespace testing_helpers;
using clap_testing::ClapPlugin;
using clap_testing::EventList;

// A contract with every saved project and automation lane in a CLAP host.
const std::pair<const char*, clap_id> parameterIds[] = {
    { Params::sweep, 0x068c2eec },  { Params::punch, 0x0661212e }, { Params::decay, 0x05b097ba },
    { Params::tone, 0x00366972 },   { Params::glide, 0x05de23a5 }, { Params::drive, 0x05b6998a },
    { Params::volume, 0xcfaae71a },
};

clap_id idOf (const char* param)
{
    for (const auto& [name, id] : parameterIds)
        if (juce::String (name) == param)
            return id;
    return CLAP_INVALID_ID;
}

juce::RangedAudioParameter& parameterOf (RumoProcessor& processor, const char* id)
{
    return *processor.parameters.getParameter (id);
}

// What a song does, at a sample: a note as a CLAP event or as MIDI, or a parameter.
struct Happening
{
    int time;
    enum Kind
    {
        clapNote,
        midi,
        parameter,
        expression
    } kind;
    juce::MidiMessage message = {}; // notes and MIDI
    const char* param = nullptr;
    float normalised = 0.0f;
    int32_t noteId = -1; // CLAP notes and expressions
    clap_note_expression expressionId = CLAP_NOTE_EXPRESSION_TUNING;
    double value = 0.0;
};

// The song through the CLAP, in blocks of blockSize on a thread of its own, as a
// host's audio thread runs it.
juce::AudioBuffer<float>
renderClap (ClapPlugin& clap, const std::vector<Happening>& song, int totalSamples, int blockSize)
{
    juce::AudioBuffer<float> out (2, totalSamples);
    out.clear();
    std::thread audio (
        [&]
        {
            for (int start = 0; start < totalSamples; start += blockSize)
            {
                const auto n = std::min (blockSize, totalSamples - start);
                EventList events;
                for (const auto& h : song)
                {
                    if (h.time < start || h.time >= start + n)
                        continue;
                    const auto at = static_cast<uint32_t> (h.time - start);
                    if (h.kind == Happening::parameter)
                        events.param (idOf (h.param), h.normalised, at);
                    else if (h.kind == Happening::midi)
                        events.midi (h.message, at);
                    else if (h.kind == Happening::expression)
                        events.expression (h.expressionId, h.noteId, h.message.getNoteNumber(), h.value, at);
                    else
                        events.note (h.message.isNoteOn(),
                                     h.message.getNoteNumber(),
                                     h.message.getFloatVelocity(),
                                     at,
                                     h.noteId);
                }
                EXPECT_EQ (clap.process (out, start, n, events), CLAP_PROCESS_CONTINUE);
            }
            clap.stopProcessing();
        });
    audio.join();
    return out;
}

// The same song through the processor, its parameters set before the block they fall in.
juce::AudioBuffer<float>
renderInProcess (RumoProcessor& processor, const std::vector<Happening>& song, int totalSamples, int blockSize)
{
    juce::MidiBuffer midi;
    for (const auto& h : song)
        if (h.kind != Happening::parameter)
            midi.addEvent (h.message, h.time);

    return render (processor,
                   midi,
                   totalSamples,
                   blockSize,
                   [&] (int block)
                   {
                       for (const auto& h : song)
                           if (h.kind == Happening::parameter && h.time / blockSize == block)
                               parameterOf (processor, h.param).setValueNotifyingHost (h.normalised);
                   });
}

void expectSameSamples (const juce::AudioBuffer<float>& clap, const juce::AudioBuffer<float>& direct)
{
    ASSERT_EQ (clap.getNumSamples(), direct.getNumSamples());
    ASSERT_GT (direct.getMagnitude (0, direct.getNumSamples()), 0.05f);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < direct.getNumSamples(); ++i)
            ASSERT_EQ (clap.getSample (c, i), direct.getSample (c, i)) << c << ":" << i;
}

// Two notes, one as a CLAP event and one as MIDI, and the first released by MIDI.
std::vector<Happening> twoNotes (double sampleRate)
{
    const auto at = [sampleRate] (double seconds) { return static_cast<int> (seconds * sampleRate); };
    return { { 10, Happening::clapNote, juce::MidiMessage::noteOn (1, 36, (juce::uint8) 100) },
             { at (0.05), Happening::midi, juce::MidiMessage::noteOn (1, 43, (juce::uint8) 70) },
             { at (0.1), Happening::midi, juce::MidiMessage::noteOff (1, 36) },
             { at (0.15), Happening::clapNote, juce::MidiMessage::noteOff (1, 43) } };
}

struct ClapFixture : ::testing::Test
{
    std::unique_ptr<ClapPlugin> clap = std::make_unique<ClapPlugin> (clap_testing::clapFile());

    void SetUp() override { ASSERT_TRUE (clap->loaded()) << clap_testing::clapFile(); }
};
} // namespace

TEST_F (ClapFixture, DescribesItselfAndTakesNotesAsClapEventsAndMidi)
{
    EXPECT_EQ (host_bundles::mappedPluginLibraries (".clap"),
               juce::StringArray (juce::File (clap_testing::clapFile()).getLinkedTarget().getFullPathName()))
        << "the named file and no other";

    const auto& d = *clap->descriptor;
    EXPECT_STREQ (d.id, "audio.peln.rumo");
    EXPECT_STREQ (d.name, "PELN RUMO");
    EXPECT_STREQ (d.vendor, "PELN Audio");
    EXPECT_STREQ (d.version, PELN_VERSION);
    EXPECT_STREQ (d.url, "https://peln.audio");

    juce::StringArray features;
    for (auto* f = d.features; *f != nullptr; ++f)
        features.add (*f);
    EXPECT_EQ (features, juce::StringArray ({ "instrument", "synthesizer", "stereo" }));

    ASSERT_NE (clap->notePorts, nullptr);
    ASSERT_EQ (clap->notePorts->count (clap->plugin, true), 1u);
    EXPECT_EQ (clap->notePorts->count (clap->plugin, false), 0u);
    clap_note_port_info port{};
    ASSERT_TRUE (clap->notePorts->get (clap->plugin, 0, true, &port));
    EXPECT_EQ (port.supported_dialects & (CLAP_NOTE_DIALECT_CLAP | CLAP_NOTE_DIALECT_MIDI),
               CLAP_NOTE_DIALECT_CLAP | CLAP_NOTE_DIALECT_MIDI);
}

TEST_F (ClapFixture, ParametersKeepTheirIdsAndShowTheOtherFormatsRangesDefaultsAndTexts)
{
    RumoProcessor reference;
    ASSERT_EQ (clap->params->count (clap->plugin), Params::numParams) << "the seven, and nothing the framework adds";

    for (uint32_t i = 0; i < Params::numParams; ++i)
    {
        const auto& spec = Params::specs()[i];
        auto& expected = parameterOf (reference, spec.id);
        clap_param_info info{};
        ASSERT_TRUE (clap->params->get_info (clap->plugin, i, &info));

        EXPECT_EQ (info.id, idOf (spec.id)) << spec.id;
        EXPECT_STREQ (info.name, spec.name);
        EXPECT_TRUE (info.flags & CLAP_PARAM_IS_AUTOMATABLE) << spec.id;
        EXPECT_EQ (info.min_value, 0.0);
        EXPECT_EQ (info.max_value, 1.0);
        EXPECT_NEAR (info.default_value, expected.getDefaultValue(), 1.0e-6) << spec.id;
        EXPECT_NEAR (clap->value (info.id), expected.getValue(), 1.0e-6) << spec.id;

        char text[256] = {};
        for (const auto normalised : { 0.0, 0.37, 1.0 })
        {
            ASSERT_TRUE (clap->params->value_to_text (clap->plugin, info.id, normalised, text, sizeof (text)));
            EXPECT_EQ (juce::String (text), expected.getText ((float) normalised, 100)) << spec.id;

            double readBack = -1.0;
            ASSERT_TRUE (clap->params->text_to_value (clap->plugin, info.id, text, &readBack));
            EXPECT_NEAR (readBack, expected.getValueForText (text), 1.0e-6) << spec.id << " " << text;
        }
    }
}

TEST_F (ClapFixture, NotesAsClapEventsAndMidiPlayAsTheProcessorAtEveryRateAndBlockSize)
{
    // One instance each, reactivated for every rate and block size as a host does.
    RumoProcessor reference;
    for (const auto rate : { 44100.0, 48000.0, 96000.0 })
        for (const auto blockSize : { 1, 64, 4096 })
        {
            SCOPED_TRACE (juce::String (rate) + " Hz, blocks of " + juce::String (blockSize));
            ASSERT_TRUE (clap->activate (rate, 4096));
            prepare (reference, rate, blockSize);

            const auto total = static_cast<int> (0.25 * rate);
            expectSameSamples (renderClap (*clap, twoNotes (rate), total, blockSize),
                               renderInProcess (reference, twoNotes (rate), total, blockSize));
            clap->deactivate();
        }
}

TEST_F (ClapFixture, ParameterEventsInsideABlockChangeTheSoundAndTheHostsValues)
{
    ASSERT_TRUE (clap->activate (48000.0, 4096));
    RumoProcessor reference;
    prepare (reference, 48000.0, 256);

    auto song = twoNotes (48000.0);
    song.push_back ({ 3 * 256 + 100, Happening::parameter, {}, Params::drive, 0.9f });
    song.push_back ({ 5 * 256 + 7, Happening::parameter, {}, Params::tone, 0.2f });
    expectSameSamples (renderClap (*clap, song, 12000, 256), renderInProcess (reference, song, 12000, 256));

    EXPECT_NEAR (clap->value (idOf (Params::drive)), 0.9, 1.0e-6);
    EXPECT_NEAR (clap->value (idOf (Params::tone)), 0.2, 1.0e-6);
}

// A host that draws per-note curves tunes and levels the one note it names.
TEST_F (ClapFixture, APerNoteTuningMovesOnlyTheNoteItNamesAndAPerNoteVolumeSilencesOnlyItsNote)
{
    ASSERT_TRUE (clap->activate (48000.0, 4096));
    RumoProcessor reference;
    prepare (reference, 48000.0, 256);

    // Note 45 (id 7) two semitones up from its start, note 57 (id 8) silenced a
    // block later, and a tuning for an id that sounds nowhere.
    const auto noteOn = [] (int key) { return juce::MidiMessage::noteOn (1, key, (juce::uint8) 100); };
    const std::vector<Happening> song{
        { 10, Happening::clapNote, noteOn (45), nullptr, 0.0f, 7 },
        { 10, Happening::clapNote, noteOn (57), nullptr, 0.0f, 8 },
        { 10, Happening::expression, noteOn (45), nullptr, 0.0f, 7, CLAP_NOTE_EXPRESSION_TUNING, 2.0 },
        { 10, Happening::expression, noteOn (57), nullptr, 0.0f, 8, CLAP_NOTE_EXPRESSION_VOLUME, 0.0 },
        { 300, Happening::expression, noteOn (57), nullptr, 0.0f, 99, CLAP_NOTE_EXPRESSION_TUNING, -12.0 },
    };
    const auto clapOut = renderClap (*clap, song, 24000, 256);

    // What that should sound like: note 47 alone.
    const std::vector<Happening> alone{ { 10, Happening::midi, noteOn (47) } };
    const auto direct = renderInProcess (reference, alone, 24000, 256);
    ASSERT_GT (direct.getMagnitude (0, 24000), 0.05f);
    auto worst = 0.0f;
    for (int i = 0; i < 24000; ++i)
        worst = std::max (worst, std::abs (clapOut.getSample (0, i) - direct.getSample (0, i)));
    EXPECT_LT (worst, 1.0e-5f);
}

// The state a CLAP host saves is the instrument's own, as every format's: a state
// from the processor sets the bend range, and the wheel then bends as it does there.
TEST_F (ClapFixture, StateIsTheInstrumentsOwnAndTheWheelBendsWithTheRangeItHolds)
{
    RumoProcessor reference;
    reference.state.setSettings ({ Settings::VoiceMode::poly, 12 }, juce::dontSendNotification);
    setPlainValue (reference, Params::decay, 0.8f);
    const auto saved = stateOf (reference);
    ASSERT_TRUE (clap->loadState ({ (const char*) saved.getData(), (const char*) saved.getData() + saved.getSize() }));

    const auto fromClap = clap->saveState();
    EXPECT_EQ (juce::MemoryBlock (fromClap.data(), fromClap.size()), saved) << "the same bytes back";
    EXPECT_NEAR (clap->value (idOf (Params::decay)), parameterOf (reference, Params::decay).getValue(), 1.0e-6);

    ASSERT_TRUE (clap->activate (48000.0, 4096));
    prepare (reference, 48000.0, 256);
    auto song = twoNotes (48000.0);
    song.push_back ({ 2000, Happening::midi, juce::MidiMessage::pitchWheel (1, 16383) });
    const auto bent = renderClap (*clap, song, 12000, 256);
    expectSameSamples (bent, renderInProcess (reference, song, 12000, 256));

    RumoProcessor unbent;
    prepare (unbent, 48000.0, 256);
    EXPECT_FALSE (identical (bent, renderInProcess (unbent, song, 12000, 256))) << "the wheel bent the notes";
}

TEST_F (ClapFixture, TheDiscoveryListsTheChoosersBuiltInPresetsByTheirKeysAndCategories)
{
    const auto discovered = clap_testing::discoverBuiltInPresets (*clap->entry);
    const PresetList chooser;
    std::vector<std::string> expected, found;
    for (const auto& item : chooser.getItems())
        expected.push_back ((item.isLibrarySound() ? "library/" + item.name + " in " + item.sound->category
                                                   : "program/" + juce::String (item.program) + " " + item.name)
                                .toStdString());
    for (const auto& preset : discovered)
        found.push_back (preset.features.size() == 1 ? preset.loadKey + " in " + preset.features[0]
                                                     : preset.loadKey + " " + preset.name);
    EXPECT_EQ (found, expected);
    EXPECT_EQ (found.size(), 31u);
}

// A preset loaded by the extension plays as the same preset chosen in the window,
// whose state the instance then saves, and each load is told to the host.
TEST_F (ClapFixture, APresetLoadedByTheExtensionPlaysAsTheChooserLoadsIt)
{
    const ScratchFolder scratch;
    const auto& folder = scratch.folder;
    Preset user{ "My Sub", { { Params::decay, 1.7f }, { Params::tone, 300.0f } }, {} };
    ASSERT_TRUE (UserPresets::write (user, folder).wasOk());
    const auto userPath = UserPresets::fileFor (folder, user.name).getFullPathName().toStdString();

    const auto& sound = SoundLibrary::sounds()[7];
    const auto libraryKey = "library/" + sound.preset.name.toStdString();

    struct Case
    {
        uint32_t kind;
        const char* location;
        std::string loadKey;
        std::function<void (RumoProcessor&)> chosen;
    };
    const Case cases[] = {
        { CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN,
          nullptr,
          libraryKey,
          [&] (RumoProcessor& p) { p.state.loadLibrarySound (sound.preset); } },
        { CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN,
          nullptr,
          "program/2",
          [] (RumoProcessor& p) { p.state.loadProgram (2); } },
        { CLAP_PRESET_DISCOVERY_LOCATION_FILE,
          userPath.c_str(),
          {},
          [&] (RumoProcessor& p)
          {
              Preset read;
              ASSERT_TRUE (UserPresets::read (juce::File (userPath), read).wasOk());
              p.state.loadUserPreset (read);
          } },
    };

    RumoProcessor atDefaults;
    prepare (atDefaults, 48000.0, 256);
    const auto song = twoNotes (48000.0);
    const auto defaultSound = renderInProcess (atDefaults, song, 12000, 256);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.loadKey + (c.location != nullptr ? c.location : ""));
        ClapPlugin fresh (clap_testing::clapFile());
        ASSERT_TRUE (fresh.loaded() && fresh.presetLoad != nullptr);
        ASSERT_TRUE (fresh.loadPreset (c.kind, c.location, c.loadKey.empty() ? nullptr : c.loadKey.c_str()));
        EXPECT_EQ (fresh.presetsLoaded,
                   std::vector<std::string>{ c.location != nullptr ? std::string (c.location) : c.loadKey });
        EXPECT_TRUE (fresh.presetErrors.empty());

        RumoProcessor chosen;
        c.chosen (chosen);
        const auto saved = fresh.saveState();
        EXPECT_EQ (juce::MemoryBlock (saved.data(), saved.size()), stateOf (chosen)) << "the state the chooser leaves";

        ASSERT_TRUE (fresh.activate (48000.0, 4096));
        prepare (chosen, 48000.0, 256);
        const auto played = renderClap (fresh, song, 12000, 256);
        expectSameSamples (played, renderInProcess (chosen, song, 12000, 256));
        EXPECT_FALSE (identical (played, defaultSound)) << "the preset changed the sound";
    }
}

// What the chooser refuses the extension refuses with the chooser's reason,
// telling the host, and the instance keeps what it had.
TEST_F (ClapFixture, PresetsTheChooserRefusesAreRefusedWithItsReasonAndChangeNothing)
{
    const ScratchFolder scratch;
    const auto& folder = scratch.folder;
    const auto garbage = folder.getChildFile ("Garbage.rumopreset");
    const auto future = folder.getChildFile ("Future.rumopreset");
    const auto otherSuffix = folder.getChildFile ("Other.xml");
    ASSERT_TRUE (garbage.replaceWithText ("garbage"));
    ASSERT_TRUE (
        future.replaceWithText ("<PelnRumoPreset version=\"2\"><Param id=\"decay\" value=\"1\"/></PelnRumoPreset>"));
    ASSERT_TRUE (otherSuffix.replaceWithText (
        "<PelnRumoPreset version=\"1\"><Param id=\"decay\" value=\"1\"/></PelnRumoPreset>"));

    const auto reasonFor = [] (const juce::File& file)
    {
        Preset preset;
        return UserPresets::read (file, preset).getErrorMessage().toStdString();
    };
    const auto path = [] (const juce::File& file) { return file.getFullPathName().toStdString(); };

    struct Case
    {
        uint32_t kind;
        std::string location, loadKey, reason;
    };
    const Case cases[] = {
        { CLAP_PRESET_DISCOVERY_LOCATION_FILE, path (garbage), {}, reasonFor (garbage) },
        { CLAP_PRESET_DISCOVERY_LOCATION_FILE, path (future), {}, reasonFor (future) },
        { CLAP_PRESET_DISCOVERY_LOCATION_FILE,
          path (folder.getChildFile ("Gone.rumopreset")),
          {},
          "the file is missing" },
        { CLAP_PRESET_DISCOVERY_LOCATION_FILE, path (otherSuffix), {}, "not a .rumopreset file" },
        { CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN,
          {},
          "library/No Such Sound",
          "no preset \"library/No Such Sound\" in PELN RUMO" },
        { CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, {}, "program/6", "no preset \"program/6\" in PELN RUMO" },
        { CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, {}, "program/01", "no preset \"program/01\" in PELN RUMO" },
        { CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, {}, {}, "no preset \"\" in PELN RUMO" },
    };
    EXPECT_NE (reasonFor (garbage), reasonFor (future));

    const auto before = clap->saveState();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.location + c.loadKey);
        clap->presetErrors.clear();
        EXPECT_FALSE (clap->loadPreset (c.kind,
                                        c.location.empty() ? nullptr : c.location.c_str(),
                                        c.loadKey.empty() ? nullptr : c.loadKey.c_str()));
        EXPECT_EQ (clap->presetErrors, std::vector<std::string>{ c.reason });
        EXPECT_EQ (clap->saveState(), before);
    }
    EXPECT_TRUE (clap->presetsLoaded.empty());
}

TEST_F (ClapFixture, HostileStateBytesLeaveItPlayingWithTheValuesItHad)
{
    RumoProcessor reference;
    setPlainValue (reference, Params::tone, 900.0f);
    const auto good = stateOf (reference);
    ASSERT_TRUE (clap->loadState ({ (const char*) good.getData(), (const char*) good.getData() + good.getSize() }));
    const auto before = clap->value (idOf (Params::tone));

    const std::vector<char> valid ((const char*) good.getData(), (const char*) good.getData() + good.getSize());
    const std::vector<std::vector<char>> hostile = {
        {},
        { 'g', 'a', 'r', 'b', 'a', 'g', 'e' },
        std::vector<char> (valid.begin(), valid.begin() + (long) valid.size() / 2),
        std::vector<char> (100000, '\xff'),
    };
    for (const auto& bytes : hostile)
    {
        clap->loadState (bytes);
        EXPECT_NEAR (clap->value (idOf (Params::tone)), before, 1.0e-6) << bytes.size() << " bytes";
    }

    ASSERT_TRUE (clap->activate (48000.0, 4096));
    const auto out = renderClap (*clap, twoNotes (48000.0), 12000, 256);
    EXPECT_TRUE (allFinite (out));
    EXPECT_GT (out.getMagnitude (0, out.getNumSamples()), 0.05f);
}

TEST_F (ClapFixture, ReactivatedAtAnotherRateItPlaysAsTheProcessorPreparedAgain)
{
    RumoProcessor reference;
    for (const auto rate : { 48000.0, 96000.0 })
    {
        ASSERT_TRUE (clap->activate (rate, 512));
        prepare (reference, rate, 512);
        const auto total = static_cast<int> (0.2 * rate);
        expectSameSamples (renderClap (*clap, twoNotes (rate), total, 512),
                           renderInProcess (reference, twoNotes (rate), total, 512));
    }
}

#if JUCE_LINUX
// What the CLAP calls on the audio thread, watched by the preloaded realtime
// watch as the other formats are: CLAP note events beyond the voices, with ids as
// hosts that track notes send them and without, tuning and volume by id and by
// key, MIDI notes, every parameter moved by events inside blocks, and the wheel.
TEST_F (ClapFixture, NotesWithIdsExpressionsParametersAndBendCallNothingForbidden)
{
    using namespace realtime_watching;
    const Watch watch;
    ASSERT_TRUE (watch.loaded()) << "the realtime watch is not preloaded";
    WatchedCalls calls (watch);
    ASSERT_TRUE (clap->activate (48000.0, 512));

    constexpr int blockSize = 256;
    juce::Random random (7);
    int32_t lastId = -1;
    const auto songBlock = [&] (int block, EventList& events)
    {
        const auto at = [&] { return static_cast<uint32_t> (random.nextInt (blockSize)); };
        const auto key = [&] { return 28 + random.nextInt (36); };
        if (block % 3 == 0)
            for (int i = 0; i < 6; ++i)
                events.note (true, key(), 0.1 + 0.9 * random.nextDouble(), at(), i % 3 == 0 ? -1 : ++lastId);
        if (block % 2 == 1)
        {
            events.expression (
                CLAP_NOTE_EXPRESSION_TUNING, lastId - random.nextInt (6), -1, random.nextDouble() * 4 - 2, at());
            events.expression (CLAP_NOTE_EXPRESSION_VOLUME, -1, key(), random.nextDouble() * 2, at());
            events.expression (CLAP_NOTE_EXPRESSION_TUNING, -1, -1, random.nextDouble() - 0.5, at());
        }
        if (block % 5 == 2)
            events.note (false, 28 + random.nextInt (36), 0.0, at());
        if (block % 6 == 1)
            events.midi (juce::MidiMessage::noteOn (1, 28 + random.nextInt (36), (juce::uint8) 90), at());
        if (block % 4 == 1)
            events.midi (juce::MidiMessage::pitchWheel (1, random.nextInt (16384)), at());
        if (block % 7 == 3)
            for (const auto& [name, id] : parameterIds)
                events.param (id, random.nextDouble(), at());
    };

    // The first blocks unwatched: a host's audio thread meets the loader's
    // thread-locals there once.
    AudioThread audioThread;
    audioThread.run (
        [&]
        {
            juce::AudioBuffer<float> out (2, blockSize);
            for (int block = 0; block < 410; ++block)
            {
                EventList events;
                songBlock (block, events);
                if (block >= 10)
                    watch.watch (1);
                EXPECT_EQ (clap->process (out, 0, blockSize, events), CLAP_PROCESS_CONTINUE);
                watch.watch (0);
                if (block < 10)
                    watch.clear();
                else
                    calls.collect();
            }
            clap->stopProcessing();
        });

    expectNothingForbidden (calls, juce::File (clap_testing::clapFile()).getLinkedTarget(), true);
}
#endif
