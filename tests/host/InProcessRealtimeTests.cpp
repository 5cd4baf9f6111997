// The processor run in-process (no format's client around it), watched by the
// same preloaded realtime watch as the bundles: blocks on a thread of their own
// with notes (more at once than there are voices), malformed MIDI, automation,
// controller streams, learnt and forgotten, program changes and restored states
// (with their bindings and without) between them, with the window open or
// closed. Here the plug-in is this program, the framework's code in it included:
// anything of it a block calls counts, but the framework's own locks inside the
// synthesiser and the keyboard state.

#include "PluginEditor.h"
#include "RealtimeWatching.h"
#include "helpers/TestHelpers.h"

#include <array>

using namespace realtime_watching;

namespace
{
void expectProcessBlockCallsNothingForbidden (bool windowOpen)
{
    const Watch watch;
    ASSERT_TRUE (watch.loaded()) << "the realtime watch is not preloaded";
    WatchedCalls calls (watch);

    auto processor = testing_helpers::makePreparedProcessor (48000.0, 512);
    auto& midiLearn = processor->instance.getMidiLearn();
    // Learnt as the window learns them, this thread standing for the message thread.
    const auto learn = [&midiLearn] (int parameter, int controller)
    {
        midiLearn.learn (parameter);
        midiLearn.getInbox().hear (controller, 0);
        midiLearn.look();
    };
    std::vector<juce::MemoryBlock> states;
    for (const auto mode : { Settings::VoiceMode::mono, Settings::VoiceMode::poly })
    {
        processor->state.setSettings ({ mode, 12 }, juce::dontSendNotification);
        processor->setCurrentProgram (static_cast<int> (states.size()) + 1);
        if (mode == Settings::VoiceMode::mono)
            learn (2, 64); // Decay from the sustain pedal, in one of the two states
        else
            midiLearn.forget (2);
        states.push_back (testing_helpers::stateOf (*processor));
    }
    learn (5, 1);
    learn (6, 7);

    // The character's settings, every one on, through every drive type and factor:
    // set between blocks, the audio thread picks them up in its next.
    const auto character = [] (int round)
    {
        Settings::Values settings;
        settings.driveType = static_cast<Settings::DriveType> (round % 6);
        settings.oversampling = 1 << (round % 4);
        settings.renderOversampling = 1 << ((round + 1) % 4);
        settings.cleanSub = 40 + 30 * (round % 8);
        settings.eqLow = round % 2 == 0 ? 6 : -6;
        settings.eqMid = 3;
        settings.eqHigh = -4;
        settings.ceiling = -(round % 4);
        return settings;
    };

    std::unique_ptr<RumoEditor> editor (windowOpen ? dynamic_cast<RumoEditor*> (processor->createEditor()) : nullptr);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);
    juce::Random random (3);
    AudioThread audioThread;

    for (int block = 0; block < 1000; ++block)
    {
        // Between blocks, as a host and the editor would: notes, automation, programs.
        midi.clear();
        if (block % 7 == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 24 + random.nextInt (60), random.nextFloat()),
                           random.nextInt (512));
        if (block % 11 == 0)
            midi.addEvent (juce::MidiMessage::allNotesOff (1), 100);
        if (block % 13 == 0)
            processor->keyboardState.noteOn (1, 48, 1.0f);
        if (block % 17 == 0)
            processor->keyboardState.allNotesOff (1);
        if (block % 5 == 0)
            for (auto* param : processor->getParameters())
                param->setValueNotifyingHost (random.nextFloat());
        if (block % 50 == 0)
            processor->setCurrentProgram (block / 50 % 6);
        if (block % 23 == 0)
            for (int i = 0; i < 6; ++i)
                midi.addEvent (juce::MidiMessage::noteOn (1, 30 + 5 * i, 1.0f), 10 * i);
        if (block % 19 == 0)
        {
            // A note-on cut short, which the block then plays without.
            const juce::uint8 cutShort[] = { 0x90, 50 };
            midi.addEvent (cutShort, 2, 5);
        }
        // Controllers bound and not, a stream of them in every block, and learnt
        // and forgotten now and then: the bound ones are taken out of the block.
        for (int i = 0; i < 24; ++i)
            midi.addEvent (
                juce::MidiMessage::controllerEvent (
                    1 + i % 3, std::array{ 1, 7, 64, 11, 74, 121 }[static_cast<size_t> (i % 6)], random.nextInt (128)),
                random.nextInt (512));
        if (block % 100 == 10)
            learn (block / 100 % 7, 74);
        if (block % 100 == 60)
            midiLearn.forget (block / 100 % 7);
        if (block % 40 == 20)
            testing_helpers::restore (*processor, states[static_cast<size_t> (block / 40 % 2)]);
        if (block % 40 == 30 || block % 40 == 35)
            processor->state.setSettings (character (block / 5), juce::dontSendNotification);
        if (block % 60 == 45)
            processor->setNonRealtime (! processor->isNonRealtime());

        audioThread.run (
            [&]
            {
                watch.watch (1);
                processor->processBlock (buffer, midi);
                watch.watch (0);
                calls.collect();
            });

        midiLearn.look(); // what the controllers did, onto the parameters

        // The window takes the last hit from the audio thread between blocks.
        if (editor != nullptr)
            editor->tick();
    }

    if (editor != nullptr)
        processor->editorBeingDeleted (editor.get());
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50); // what the programs posted

    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    const auto verdict = judge (calls, self, false, "not the main program");
    EXPECT_TRUE (verdict.forbidden.isEmpty()) << "in processBlock:\n" << verdict.forbidden.joinIntoString ("\n");
}
} // namespace

TEST (InProcessRealtime, ProcessBlockCallsNothingForbidden) { expectProcessBlockCallsNothingForbidden (false); }

// The window shows the last hit, which the audio thread captures for it.
TEST (InProcessRealtime, ProcessBlockCallsNothingForbiddenWithTheWindowOpen)
{
    expectProcessBlockCallsNothingForbidden (true);
}

// An MPE stream with MPE on, in both voice modes, in blocks of every size from one
// frame up: nothing forbidden, and every size gives the samples the others do.
TEST (InProcessRealtime, AnMpeStreamCallsNothingForbiddenAndPlaysTheSameAtAnyBlockSize)
{
    const Watch watch;
    ASSERT_TRUE (watch.loaded()) << "the realtime watch is not preloaded";
    WatchedCalls calls (watch);

    constexpr int length = 2 * 48000;
    const auto song = testing_helpers::mpeSong (length);
    AudioThread audioThread;

    for (const auto mode : { Settings::VoiceMode::poly, Settings::VoiceMode::mono })
    {
        juce::AudioBuffer<float> reference;
        for (const auto size : { 512, 1, 37, 1024, 4096 })
        {
            auto processor = testing_helpers::makePreparedProcessor (48000.0, size);
            Settings::Values settings{ mode, 12 };
            settings.mpe = true;
            processor->state.setSettings (settings, juce::dontSendNotification);

            // The blocks are cut here, between them; only the processor's own calls are watched.
            juce::AudioBuffer<float> out (2, length);
            juce::AudioBuffer<float> block (2, size);
            juce::MidiBuffer midi;
            midi.ensureSize (8192);
            audioThread.run (
                [&]
                {
                    for (int at = 0; at < length; at += size)
                    {
                        const auto n = std::min (size, length - at);
                        block.setSize (2, n, false, false, true);
                        midi.clear();
                        midi.addEvents (song, at, n, -at);
                        watch.watch (1);
                        processor->processBlock (block, midi);
                        watch.watch (0);
                        calls.collect();
                        for (int c = 0; c < 2; ++c)
                            out.copyFrom (c, at, block, c, 0, n);
                    }
                });

            if (size == 512)
                reference = out;
            else
                EXPECT_TRUE (testing_helpers::identical (out, reference)) << "blocks of " << size;
        }
    }

    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    const auto verdict = judge (calls, self, false, "not the main program");
    EXPECT_TRUE (verdict.forbidden.isEmpty()) << "in processBlock:\n" << verdict.forbidden.joinIntoString ("\n");
}
