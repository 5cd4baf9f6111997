#include "HostedPlugin.h"
#include "state/ControllerBindings.h"
#include "state/Settings.h"

#include <thread>

using namespace host_tests;

TEST_P (HostedPlugin, DescribesItselfAsTheInstrument)
{
    EXPECT_EQ (description.name, "PELN RUMO");
    EXPECT_EQ (description.manufacturerName, "PELN Audio");
    EXPECT_EQ (description.category, GetParam().category);

    if (isVst3())
    {
        EXPECT_EQ (description.version, "0.1.0");
    }
    else
    {
        // JUCE's LV2 host does not read the version; the bundle states it.
        const auto dsp = juce::File (lv2Bundle()).getChildFile ("dsp.ttl").loadFileAsString();
        EXPECT_TRUE (dsp.contains ("doap:revision \"0.1.0\""));
        EXPECT_TRUE (dsp.contains ("foaf:mbox <mailto:")) << "hosts show the maintainer's address as it stands";
    }
    EXPECT_TRUE (description.isInstrument);
    EXPECT_EQ (description.pluginFormatName, GetParam().formatName);

    // Channel counts from a loaded instance: a description may be read from the
    // bundle's metadata without loading the plug-in, and then holds none.
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 0);
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 2);
}

TEST_P (HostedPlugin, RunsTheLibraryOfTheNamedBundleAndNoOther)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);

    const auto bundle = juce::File (isVst3() ? vst3Bundle() : lv2Bundle());
    const auto libraries = host_bundles::mappedPluginLibraries (isVst3() ? ".vst3" : ".lv2");
    ASSERT_FALSE (libraries.isEmpty());
    for (const auto& library : libraries)
        EXPECT_TRUE (juce::File (library).isAChildOf (bundle)) << library << " is not in " << bundle.getFullPathName();
}

TEST_P (HostedPlugin, HostSeesTheSevenParametersWithTheirDefaultsAndTexts)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);

    juce::StringArray names;
    for (auto* param : plugin->getParameters())
        names.add (param->getName (100));

    auto expected = expectedParameterNames;
    expected.addArray (GetParam().hostParameters);
    if (! isVst3())
    {
        // LV2 hosts list parameters in their own order.
        names.sort (false);
        expected.sort (false);
    }

    if (isVst3() && vst3MidiControllers())
    {
        // After the instrument's own: a MIDI-mapped parameter per controller, pressure
        // and pitch bend on each of the 16 channels, none of them automatable.
        const auto& all = plugin->getParameters();
        ASSERT_EQ (all.size(), expected.size() + 16 * 130);
        for (int i = expected.size(); i < all.size(); ++i)
            EXPECT_FALSE (all[i]->isAutomatable()) << all[i]->getName (100);
        names.removeRange (expected.size(), names.size());
    }
    EXPECT_EQ (names.joinIntoString (", "), expected.joinIntoString (", "));

    const struct
    {
        const char* name;
        const char* valueText;
        const char* plainText;
    } texts[] = { { "Sweep", "50 %", "0.5" },     { "Punch", "40 %", "0.4" }, { "Decay", "1.20 s", "1.2" },
                  { "Tone", "2.00 kHz", "2000" }, { "Glide", "30 %", "0.3" }, { "Drive", "45 %", "0.45" },
                  { "Volume", "-5.0 dB", "-5" } };

    for (const auto& t : texts)
    {
        auto* param = parameterNamed (*plugin, t.name);
        ASSERT_NE (param, nullptr) << t.name;
        EXPECT_EQ (param->getCurrentValueAsText(), GetParam().showsValueTexts ? t.valueText : t.plainText) << t.name;
        EXPECT_TRUE (param->isAutomatable()) << t.name;
    }

    if (GetParam().showsValueTexts)
    {
        auto* tone = parameterNamed (*plugin, "Tone");
        EXPECT_EQ (tone->getText (0.0f, 100), "200 Hz");
        EXPECT_EQ (tone->getText (1.0f, 100), "8.00 kHz");
        EXPECT_EQ (parameterNamed (*plugin, "Volume")->getText (1.0f, 100), "6.0 dB");
        EXPECT_EQ (parameterNamed (*plugin, "Glide")->getText (0.3f, 100), "30 %");
    }
}

TEST_P (HostedPlugin, MidiNoteRendersFiniteNonSilentAudio)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);

    const auto out = renderNote (*plugin, 36, 100, 40);
    EXPECT_TRUE (allFinite (out));
    EXPECT_GT (out.getMagnitude (0, out.getNumSamples()), 0.05f);
}

TEST_P (HostedPlugin, StateSavedFromOneInstanceRestoresIntoAnother)
{
    auto first = load();
    auto second = load();
    ASSERT_TRUE (first != nullptr && second != nullptr);

    parameterNamed (*first, "Sweep")->setValueNotifyingHost (0.9f);
    parameterNamed (*first, "Tone")->setValueNotifyingHost (0.25f);
    parameterNamed (*first, "Drive")->setValueNotifyingHost (0.8f);
    settle (*first);

    juce::MemoryBlock state;
    first->getStateInformation (state);
    second->setStateInformation (state.getData(), (int) state.getSize());
    settle (*second);

    for (const auto& name : expectedParameterNames)
        EXPECT_NEAR (parameterNamed (*second, name)->getValue(), parameterNamed (*first, name)->getValue(), 1.0e-6f)
            << name;

    const auto a = renderNote (*first, 40, 90, 20);
    const auto b = renderNote (*second, 40, 90, 20);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            ASSERT_EQ (a.getSample (c, i), b.getSample (c, i)) << c << ":" << i;
}

// A controller bound in a saved state moves Drive as the host sees it: its value
// and, where the format has them (VST3), a gesture around the moves.
TEST_P (HostedPlugin, AControllerLearntInTheStateMovesTheParameterTheHostSees)
{
    if (isVst3() && ! vst3MidiControllers())
        GTEST_SKIP() << "a VST3 host hands controllers only to the build with MIDI-mapped parameters";

    RumoProcessor reference;
    reference.instance.getMidiLearn().restore (ControllerBindings::fromText ("drive:20"));
    juce::MemoryBlock state;
    reference.getStateInformation (state);

    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    restore (*plugin, toHostState (*plugin, state));
    settle (*plugin);
    ASSERT_EQ (instrumentTreeOf (stateOf (*plugin))[ControllerBindings::property].toString(), "drive:20");

    auto* drive = parameterNamed (*plugin, "Drive");
    ASSERT_NE (drive, nullptr);
    struct Host final : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float) override {}
        void parameterGestureChanged (int, bool starting) override { (starting ? begun : ended) += 1; }
        std::atomic<int> begun{ 0 }, ended{ 0 };
    } host;
    drive->addListener (&host);

    // From Drive's 45 % (57 of 127) up to 100: picked up on the way. One move a
    // block: JUCE's VST3 host hands the plug-in only a block's last value of a
    // MIDI-mapped parameter.
    for (const auto value : { 50, 100 })
    {
        juce::MidiBuffer controller;
        controller.addEvent (juce::MidiMessage::controllerEvent (1, 20, value), 0);
        juce::AudioBuffer<float> block (2, blockSize);
        plugin->processBlock (block, controller);
    }

    const auto shown = [&]
    { return GetParam().showsValueTexts ? drive->getValue() : drive->getCurrentValueAsText().getFloatValue(); };
    for (int i = 0; i < 200 && std::abs (shown() - 100.0f / 127.0f) > 1.0e-3f; ++i)
        deliverMessages (*plugin);
    EXPECT_NEAR (shown(), 100.0f / 127.0f, 1.0e-3f) << "the host sees the controller's value";

    // The gesture ends once the controller rests.
    if (isVst3())
    {
        for (int i = 0; i < 200 && host.ended == 0; ++i)
            deliverMessages (*plugin);
        EXPECT_EQ (host.begun, 1);
        EXPECT_EQ (host.ended, 1);
    }
    drive->removeListener (&host);
}

TEST_P (HostedPlugin, VoiceModeAndBendRangeRoundTripAndPlayAsInProcess)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);

    RumoProcessor inProcess;
    prepare (inProcess, sampleRate, blockSize);
    inProcess.state.setSettings ({ Settings::VoiceMode::mono, 12 }, juce::dontSendNotification);
    restore (*plugin, toHostState (*plugin, stateOf (inProcess)));
    settle (*plugin);
    settle (inProcess);

    const auto root = instrumentTreeOf (stateOf (*plugin));
    EXPECT_EQ (root[Settings::voiceModeProperty].toString(), "mono");
    EXPECT_EQ (static_cast<int> (root[Settings::bendRangeProperty]), 12);

    // A legato slide and a bend, through the format and in-process. A VST3 host
    // delivers the wheel only as a MIDI-mapped parameter, which the default build
    // does not offer: there the note plays unbent.
    juce::MidiBuffer line;
    line.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 110), 10);
    line.addEvent (juce::MidiMessage::noteOn (1, 43, (juce::uint8) 60), 1000);
    line.addEvent (juce::MidiMessage::noteOff (1, 43), 3000);
    auto bentLine = line;
    bentLine.addEvent (juce::MidiMessage::pitchWheel (1, 4096), 2000);

    // JUCE's VST3 host hands MIDI-mapped changes over at the start of their block
    // (a DAW gives their sample offset, which the client honours).
    auto expectedLine = line;
    if (! isVst3())
        expectedLine = bentLine;
    else if (vst3MidiControllers())
        expectedLine.addEvent (juce::MidiMessage::pitchWheel (1, 4096), 2000 / blockSize * blockSize);

    const auto hosted = render (*plugin, bentLine, 20 * blockSize, blockSize);
    EXPECT_TRUE (identical (hosted, render (inProcess, expectedLine, 20 * blockSize, blockSize)));
}

TEST_P (HostedPlugin, ListsTheFactoryPresetsAsPrograms)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);

    const juce::StringArray expected{
        "Classic 808", "Long Boom", "Hard Knock", "Smooth Slide", "Distorted", "Soft Sub"
    };
    ASSERT_EQ (plugin->getNumPrograms(), expected.size());

    juce::StringArray listed;
    for (int i = 0; i < plugin->getNumPrograms(); ++i)
        listed.add (plugin->getProgramName (i));

    if (isVst3())
    {
        EXPECT_EQ (listed, expected); // in program order
    }
    else
    {
        listed.sort (false); // LV2 presets come in the host's order
        auto sorted = expected;
        sorted.sort (false);
        EXPECT_EQ (listed, sorted);
    }
}

TEST_P (HostedPlugin, SelectingAProgramMovesTheHostsParameterValues)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);

    const auto hardKnock = programNamed (*plugin, "Hard Knock");
    ASSERT_GE (hardKnock, 0);
    plugin->setCurrentProgram (hardKnock); // through the format's own program mechanism
    EXPECT_EQ (plugin->getCurrentProgram(), hardKnock);

    RumoProcessor reference;
    prepare (reference, sampleRate, blockSize);
    reference.setCurrentProgram (2);

    // The plug-in reports the preset's values to the host with the next block it
    // processes; the note it plays already has the preset's sound.
    const auto hosted = renderNote (*plugin, 36, 100, 20);
    const auto direct = renderNote (reference, 36, 100, 20);
    for (int i = 0; i < direct.getNumSamples(); ++i)
        ASSERT_EQ (hosted.getSample (0, i), direct.getSample (0, i)) << i;

    // JUCE 7's VST3 host forwards those reports to the plug-in's controller
    // without refreshing its own cache, so read the values the way a host does
    // when it reopens a project: from the saved state, into a fresh instance.
    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    auto reopened = load();
    ASSERT_NE (reopened, nullptr);
    reopened->setStateInformation (state.getData(), (int) state.getSize());
    settle (*reopened);

    expectHostShows (*reopened, reference);
    EXPECT_EQ (parameterNamed (*reopened, "Sweep")->getCurrentValueAsText(),
               GetParam().showsValueTexts ? "90 %" : "0.9");
}

TEST_P (HostedPlugin, HostSeesTheValuesOfAProgramHoweverItIsChosen)
{
    RumoProcessor reference;
    reference.setCurrentProgram (4); // "Distorted": every value differs from the defaults

    // A VST3 host chooses through the program parameter, set with the next block
    // from the audio thread (automation) or on the message thread (its own
    // controls), or through the program list; an LV2 host loads the preset.
    enum class Way
    {
        withABlock,
        onTheMessageThread,
        fromTheProgramList
    };

    for (const auto way : { Way::withABlock, Way::onTheMessageThread, Way::fromTheProgramList })
    {
        auto plugin = load();
        ASSERT_NE (plugin, nullptr);
        settle (*plugin);

        const auto distorted = programNamed (*plugin, "Distorted");
        ASSERT_GE (distorted, 0);
        auto* programParameter = parameterNamed (*plugin, "Program");
        const auto choose = [&]
        {
            if (way != Way::fromTheProgramList && programParameter != nullptr)
                programParameter->setValueNotifyingHost ((float) distorted / (float) (plugin->getNumPrograms() - 1));
            else
                plugin->setCurrentProgram (distorted);
        };

        if (way == Way::withABlock)
        {
            std::thread audioThread (
                [&]
                {
                    choose();
                    processSilence (*plugin, 2, blockSize);
                });
            audioThread.join();
        }
        else
        {
            choose();
        }

        deliverMessages (*plugin);
        expectHostShows (*plugin, reference, "way " + juce::String ((int) way));
    }
}

TEST_P (HostedPlugin, AStateSavedWithAProgramRestoresItWithTheSavedValues)
{
    auto first = load();
    ASSERT_NE (first, nullptr);
    first->setCurrentProgram (programNamed (*first, "Smooth Slide"));
    deliverMessages (*first);
    parameterNamed (*first, "Sweep")->setValueNotifyingHost (0.9f); // edited after choosing
    settle (*first);

    const auto saved = stateOf (*first);
    EXPECT_EQ (static_cast<int> (instrumentTreeOf (saved)["program"]), 3);

    auto second = load();
    ASSERT_NE (second, nullptr);
    restore (*second, saved);
    deliverMessages (*second);

    RumoProcessor reference;
    reference.setCurrentProgram (3);
    dynamic_cast<juce::RangedAudioParameter*> (parameterNamed (reference, "Sweep"))->setValueNotifyingHost (0.9f);
    expectHostShows (*second, reference);

    if (isVst3()) // an LV2 host keeps no program of its own
        EXPECT_EQ (second->getCurrentProgram(), programNamed (*second, "Smooth Slide"));
    EXPECT_EQ (static_cast<int> (instrumentTreeOf (stateOf (*second))["program"]), 3);
}

TEST_P (HostedPlugin, NoteThroughTheBundleEqualsTheProcessorInProcess)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);

    RumoProcessor inProcess;
    prepare (inProcess, sampleRate, blockSize);

    const auto hosted = renderNote (*plugin, 36, 100, 40);
    const auto direct = renderNote (inProcess, 36, 100, 40);

    ASSERT_GT (direct.getMagnitude (0, direct.getNumSamples()), 0.05f);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < direct.getNumSamples(); ++i)
            ASSERT_EQ (hosted.getSample (c, i), direct.getSample (c, i)) << c << ":" << i;
}

// A host prepares before a bounce that starts on a kick: the note at the first
// sample after preparing (and after preparing again) is the same note, sample for
// sample, as one played after a second of silence, not hotter while the output
// stage ramps in.
TEST_P (HostedPlugin, ANoteAtTheFirstSampleAfterPreparingIsTheNoteAsItPlaysLater)
{
    auto settled = load();
    auto fresh = load();
    auto preparedTwice = load();
    ASSERT_TRUE (settled != nullptr && fresh != nullptr && preparedTwice != nullptr);

    processSilence (*settled, static_cast<int> (sampleRate) / blockSize, blockSize);
    processSilence (*preparedTwice, static_cast<int> (sampleRate) / blockSize, blockSize);
    preparedTwice->prepareToPlay (sampleRate, blockSize);

    const auto firstBlocks = static_cast<int> (0.04 * sampleRate) / blockSize + 1;
    const auto later =
        render (*settled, noteOn (36, static_cast<juce::uint8> (127), 0), firstBlocks * blockSize, blockSize);
    const auto laterPeak = later.getMagnitude (0, later.getNumSamples());
    ASSERT_GT (laterPeak, 0.3f);

    for (auto* plugin : { fresh.get(), preparedTwice.get() })
    {
        const auto first =
            render (*plugin, noteOn (36, static_cast<juce::uint8> (127), 0), firstBlocks * blockSize, blockSize);
        EXPECT_NEAR (
            juce::Decibels::gainToDecibels (first.getMagnitude (0, first.getNumSamples()) / laterPeak), 0.0, 0.1)
            << (plugin == fresh.get() ? "prepared once" : "prepared twice");
        EXPECT_TRUE (identical (first, later)) << (plugin == fresh.get() ? "prepared once" : "prepared twice");
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedPlugin, bothFormats(), formatName);
