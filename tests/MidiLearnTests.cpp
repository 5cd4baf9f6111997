#include "helpers/TestHelpers.h"
#include "userfiles/UserSettings.h"

#include <gtest/gtest.h>

using namespace testing_helpers;

namespace
{
constexpr int drive = 5; // the parameter's index
constexpr int cc = 20;

// One block carrying the controller's values, in order.
void play (RumoProcessor& processor, std::initializer_list<int> values, int controller = cc)
{
    juce::MidiBuffer midi;
    int sample = 0;
    for (const auto value : values)
        midi.addEvent (juce::MidiMessage::controllerEvent (1, controller, value), sample++);
    juce::AudioBuffer<float> block (2, 64);
    processor.processBlock (block, midi);
}

// The MIDI-learn target of a setting, by its property.
int targetOf (const char* property)
{
    for (const auto& spec : Settings::specs())
        if (juce::String (property) == spec.property)
            return ControllerBindings::targetOfSetting (spec);
    return -1;
}

float normalised (RumoProcessor& processor, int parameter) { return processor.getParameters()[parameter]->getValue(); }

// Learns the controller for the parameter from its first move.
void learn (RumoProcessor& processor, int parameter, int controller, int value)
{
    auto& learning = processor.instance.getMidiLearn();
    learning.learn (parameter);
    play (processor, { value }, controller);
    learning.look();
}
} // namespace

TEST (MidiLearn, TheSavedTextKeepsWhatNamesABindingAndLeavesTheRestOut)
{
    const std::string longText (ControllerBindings::longestText, ' ');
    const struct
    {
        juce::String text, read;
    } cases[]{
        { "sweep:74 drive:1", "sweep:74 drive:1" },
        { "drive:1 sweep:74", "sweep:74 drive:1" },
        { "sweep:0 volume:119", "sweep:0 volume:119" },
        { "sweep:120 punch:-1 decay:999999999999", "" },
        { "bypass:10 Sweep:10 sweep", "" },
        { "sweep:74 sweep:75", "sweep:74" },
        { "sweep:74 decay:74", "sweep:74" },
        { "sweep:74x tone:0x10 glide:1.5 drive:+3 volume: 7", "" },
        { juce::String (longText) + "sweep:74", "" },
        // The panels' numeric settings, by their properties, after the parameters.
        { "eqMidFreq:22 tune:21 drive:1", "drive:1 tune:21 eqMidFreq:22" },
        { "ceiling:0 velocityToPunch:119 cleanSub:5", "velocityToPunch:119 cleanSub:5 ceiling:0" },
        // Choices and the band's settings are no targets; names are exact.
        { "voiceMode:3 bendRange:4 mpe:5 driveType:6 oversampling:7 envelope:8", "" },
        { "Tune:3 tune: fineTune:1.0 sweepTime:-1 eqLow:120 tune:21x", "" },
        { "tune:21 fineTune:21 drive:21", "tune:21" },
        { "tune:21 tune:22", "tune:21" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (ControllerBindings::fromText (c.text).toText(), c.read) << c.text;

        // A saved state says the same; what it holds is read as it would be written.
        auto processor = makePreparedProcessor();
        auto tree = stateTree ({ { Params::tone, 900.0 } });
        tree.setProperty (ControllerBindings::property, c.text, nullptr);
        restore (*processor, bytesOf (tree));
        EXPECT_EQ (processor->instance.getMidiLearn().getBindings().toText(), c.read) << c.text;
        EXPECT_FLOAT_EQ (plainValue (*processor, Params::tone), 900.0f) << "the rest of the state applies";
    }

    // Not text: no bindings.
    auto processor = makePreparedProcessor();
    auto tree = stateTree ({});
    tree.setProperty (ControllerBindings::property, 74, nullptr);
    restore (*processor, bytesOf (tree));
    EXPECT_FALSE (processor->instance.getMidiLearn().getBindings().any());
}

TEST (MidiLearn, WithoutBindingsTheStateIsByteForByteWhatItWas)
{
    auto fresh = makePreparedProcessor();
    const auto before = stateOf (*fresh);
    EXPECT_FALSE (
        juce::String::fromUTF8 (static_cast<const char*> (before.getData()), static_cast<int> (before.getSize()))
            .contains (ControllerBindings::property));

    learn (*fresh, drive, cc, 0);
    EXPECT_NE (stateOf (*fresh), before);
    fresh->instance.getMidiLearn().forget (drive);
    EXPECT_EQ (stateOf (*fresh), before);
}

TEST (MidiLearn, ABindingSurvivesSaveAndRestoreAndAStateWithoutOneForgetsIt)
{
    auto first = makePreparedProcessor();
    learn (*first, drive, cc, 0);
    EXPECT_EQ (first->instance.getMidiLearn().getBindings().controllerOf[drive], cc);
    EXPECT_FLOAT_EQ (normalised (*first, drive), 0.45f) << "learning moves nothing";
    const auto saved = stateOf (*first);

    auto second = makePreparedProcessor();
    restore (*second, saved);
    EXPECT_EQ (second->instance.getMidiLearn().getBindings(), first->instance.getMidiLearn().getBindings());
    play (*second, { 57, 100 });
    second->instance.getMidiLearn().look();
    EXPECT_NEAR (normalised (*second, drive), 100.0f / 127.0f, 1.0e-4f) << "the restored binding moves it";

    restore (*second, stateOf (*makePreparedProcessor()));
    EXPECT_FALSE (second->instance.getMidiLearn().getBindings().any());
}

// The controller moves the knob only once it has reached or passed the knob's
// value: Drive's 0.45 sits at 57.15 of the controller's 0 to 127.
TEST (MidiLearn, AControllerPicksTheValueUpOnlyOnceItPassesIt)
{
    auto processor = makePreparedProcessor();
    auto& learning = processor->instance.getMidiLearn();
    learn (*processor, drive, cc, 10);

    const struct
    {
        std::vector<int> block; // the values of one block, looked at after it
        float expected;         // normalised
        const char* what;
    } steps[]{
        { { 30 }, 0.45f, "far below: nothing moves" },
        { { 50 }, 0.45f, "nearer, still below" },
        { { 70 }, 70.0f / 127.0f, "past it from below between two looks: picked up" },
        { { 40 }, 40.0f / 127.0f, "then it follows" },
        { { 41, 42 }, 42.0f / 127.0f, "to the block's last value" },
    };
    for (const auto& step : steps)
    {
        juce::MidiBuffer midi;
        for (size_t i = 0; i < step.block.size(); ++i)
            midi.addEvent (juce::MidiMessage::controllerEvent (1, cc, step.block[i]), static_cast<int> (i));
        juce::AudioBuffer<float> block (2, 64);
        processor->processBlock (block, midi);
        learning.look();
        EXPECT_NEAR (normalised (*processor, drive), step.expected, 1.0e-4f) << step.what;
    }

    // Moved by the host, the value waits for the controller to find it again,
    // even a sweep up and back within one block.
    processor->getParameters()[drive]->setValueNotifyingHost (0.9f);
    play (*processor, { 45 });
    learning.look();
    EXPECT_FLOAT_EQ (normalised (*processor, drive), 0.9f);
    play (*processor, { 60, 120, 90 });
    learning.look();
    EXPECT_NEAR (normalised (*processor, drive), 90.0f / 127.0f, 1.0e-4f);

    // Another controller, or the same on another channel, is all one to the binding.
    play (*processor, { 100 }, cc + 1);
    learning.look();
    EXPECT_NEAR (normalised (*processor, drive), 90.0f / 127.0f, 1.0e-4f);
}

TEST (MidiLearn, TheHostSeesOneGestureAndTheWindowsHistoryOneStep)
{
    auto processor = makePreparedProcessor();
    auto& learning = processor->instance.getMidiLearn();
    auto& history = processor->instance.getHistory();
    auto* param = processor->getParameters()[drive];

    struct Host final : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float) override { ++changes; }
        void parameterGestureChanged (int, bool starting) override { (starting ? begun : ended)++; }
        int changes = 0, begun = 0, ended = 0;
    } host;
    param->addListener (&host);

    learn (*processor, drive, cc, 57);
    for (const auto value : { 60, 70, 80, 90 })
    {
        play (*processor, { value });
        learning.look();
    }
    EXPECT_EQ (host.begun, 1);
    EXPECT_EQ (host.ended, 0) << "still moving";
    for (int i = 0; i < MidiLearn::gestureEndLooks; ++i)
        learning.look();
    EXPECT_EQ (host.begun, 1);
    EXPECT_EQ (host.ended, 1) << "at rest, the gesture ends";
    EXPECT_EQ (host.changes, 5) << "picked up at 57, then four moves";
    EXPECT_EQ (history.getNumSteps(), 1);

    EXPECT_TRUE (history.undo());
    EXPECT_FLOAT_EQ (normalised (*processor, drive), 0.45f);
    param->removeListener (&host);
}

// A bound sustain pedal moves its parameter and holds no note: the release
// sounds as it does with no pedal at all.
TEST (MidiLearn, ABoundControllerMeansNothingElseToTheInstrument)
{
    const auto render = [] (bool bound, bool pedal)
    {
        auto processor = makePreparedProcessor();
        if (bound)
            learn (*processor, 2, 64, 0);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 36, 1.0f), 0);
        if (pedal)
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, 0), 10);
        if (pedal)
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, 127), 11);
        midi.addEvent (juce::MidiMessage::noteOff (1, 36), 2000);
        return testing_helpers::render (*processor, midi, 48000, 256);
    };

    EXPECT_FALSE (identical (render (false, true), render (false, false))) << "unbound, the pedal holds the note";
    EXPECT_TRUE (identical (render (true, true), render (true, false))) << "bound, it holds nothing";
}

TEST (MidiLearn, TheStandaloneAppKeepsItsOwnBindingsInTheUsersSettingsFile)
{
    auto processor = makePreparedProcessor();
    {
        MidiLearn app (*processor, true);
        app.learn (drive);
        app.getInbox().hear (cc, 10);
        app.look();
    }
    EXPECT_EQ (UserSettings::read (UserSettings::file()).standaloneMidiLearn, "drive:20");

    MidiLearn started (*processor, true);
    EXPECT_EQ (started.getBindings().toText(), "drive:20");
    started.restore ({});
    EXPECT_EQ (started.getBindings().toText(), "drive:20") << "whatever state the app loads";
    started.forget (drive);
    EXPECT_EQ (UserSettings::read (UserSettings::file()).standaloneMidiLearn, "");
}

// A setting's values spread over the controller in order: Tune's -24 to 24 st put
// its 0 at 63.5 of the controller's 0 to 127, and the value chosen is the one
// nearest the controller's share of the way, here heard in the pitch.
TEST (MidiLearn, AControllerPicksASettingUpOnceItPassesItAndTheNoteFollows)
{
    constexpr double rate = 48000.0;
    auto processor = makePreparedProcessor (rate, 512);
    for (const auto* id : { Params::sweep, Params::punch, Params::glide })
        setPlainValue (*processor, id, 0.0f);
    auto held = processor->state.getSettings();
    held.envelope = Settings::Envelope::hold;
    processor->state.setSettings (held, juce::dontSendNotification);

    auto& learning = processor->instance.getMidiLearn();
    const auto tune = targetOf (Settings::tuneProperty);
    ASSERT_GE (tune, 0);
    learn (*processor, tune, cc, 10);
    EXPECT_EQ (learning.getBindings().toText(), "tune:20");

    const struct
    {
        std::vector<int> block;
        int semitones;
        const char* what;
    } steps[]{
        { { 30 }, 0, "far below: nothing moves" },
        { { 62 }, 0, "short of 63.5 by more than half a step: still nothing" },
        { { 64 }, 0, "reached it: picked up, at 64 x 48 / 127 = 24.2 of the 48 steps" },
        { { 70 }, 2, "then it follows: 26.5 of 48 is +2 st" },
        { { 127, 0, 13 }, -19, "to the block's last value: 4.9 of 48" },
    };
    for (const auto& step : steps)
    {
        juce::MidiBuffer midi;
        for (size_t i = 0; i < step.block.size(); ++i)
            midi.addEvent (juce::MidiMessage::controllerEvent (1, cc, step.block[i]), static_cast<int> (i));
        juce::AudioBuffer<float> block (2, 64);
        processor->processBlock (block, midi);
        learning.look();
        EXPECT_EQ (processor->state.getSettings().tune, step.semitones) << step.what;
    }

    // The note sounds 19 semitones under C2.
    processSilence (*processor, 8);
    const auto out = render (*processor, noteOn (36), static_cast<int> (rate * 2));
    const auto ups = risingCrossings (out.getReadPointer (0), static_cast<int> (rate / 2), out.getNumSamples());
    ASSERT_GT (ups.size(), 20u);
    const auto measured = rate * static_cast<double> (ups.size() - 1) / (ups.back() - ups.front());
    EXPECT_NEAR (1200.0 * std::log2 (measured / (65.40639132514966 * std::exp2 (-19.0 / 12.0))), 0.0, 0.5)
        << measured << " Hz";

    // Set another way, the setting waits for the controller to find it again.
    auto moved = processor->state.getSettings();
    moved.tune = 12;
    processor->state.setSettings (moved, juce::dontSendNotification);
    play (*processor, { 20 });
    learning.look();
    EXPECT_EQ (processor->state.getSettings().tune, 12);
    play (*processor, { 127 });
    learning.look();
    EXPECT_EQ (processor->state.getSettings().tune, 24);
}

// Every numeric setting of the panels runs from its first value to its last over
// the controller, an off among them where it has one; a run of moves is one step
// of the window's history, which undoes it; the binding is saved and read back.
TEST (MidiLearn, EveryPanelSettingSpansItsValuesAndARunOfMovesIsOneStep)
{
    int targets = 0;
    for (const auto& spec : Settings::specs())
    {
        const auto target = ControllerBindings::targetOfSetting (spec);
        EXPECT_EQ (target >= 0, spec.isNumeric() && spec.place != Settings::Place::band) << spec.property;
        if (target < 0)
            continue;
        ++targets;

        auto processor = makePreparedProcessor();
        auto& learning = processor->instance.getMidiLearn();
        auto& history = processor->instance.getHistory();
        const auto before = processor->state.getSettings();
        learn (*processor, target, cc, 0);

        play (*processor, { 0, 127 }); // passes every value
        learning.look();
        EXPECT_EQ (spec.get (processor->state.getSettings()), spec.valueAt (spec.numValues() - 1)) << spec.property;
        play (*processor, { 0 });
        learning.look();
        EXPECT_EQ (spec.get (processor->state.getSettings()), spec.valueAt (0)) << spec.property;

        EXPECT_EQ (history.getNumSteps(), 0) << spec.property << ": still moving";
        for (int i = 0; i < MidiLearn::gestureEndLooks; ++i)
            learning.look();
        EXPECT_EQ (history.getNumSteps(), spec.valueAt (0) == spec.get (before) ? 0 : 1) << spec.property;
        if (history.canUndo())
        {
            EXPECT_TRUE (history.undo());
            EXPECT_EQ (processor->state.getSettings(), before) << spec.property;
        }

        auto second = makePreparedProcessor();
        restore (*second, stateOf (*processor));
        EXPECT_EQ (second->instance.getMidiLearn().getBindings().toText(), juce::String (spec.property) + ":20");
        EXPECT_EQ (second->state.getSettings(), processor->state.getSettings()) << spec.property;
    }
    EXPECT_EQ (targets, 17);
}
