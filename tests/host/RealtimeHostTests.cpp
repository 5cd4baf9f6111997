// What the plug-in calls on the audio thread, watched from outside as a DAW runs
// it: through the format's own hosting, processing on a thread of its own, with
// every allocation, free, lock, wait, sleep and post noted with its backtrace by
// the preloaded realtime watch (RealtimeWatching.h).

#include "HostedPlugin.h"
#include "RealtimeWatching.h"
#include "state/Params.h"
#include "state/Settings.h"

using namespace host_tests;
using namespace realtime_watching;

namespace
{
struct RealtimeInHost : HostedPlugin
{
    Watch watch;
    WatchedCalls calls{ watch };
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    AudioThread audioThread;

    void SetUp() override
    {
        ASSERT_TRUE (watch.loaded()) << "the realtime watch is not preloaded";
        HostedPlugin::SetUp();
        plugin = load();
        ASSERT_NE (plugin, nullptr);

        // A DAW's audio thread meets the framework's thread-locals in its first
        // blocks, where the loader allocates them once: here, unwatched, with a
        // parameter change, as the host's first automation would.
        audioThread.run (
            [this]
            {
                auto* sweep = parameterNamed (*plugin, "Sweep");
                const auto before = sweep->getValue();
                for (const auto value : { before < 0.5f ? 1.0f : 0.0f, before })
                {
                    sweep->setValueNotifyingHost (value);
                    processSilence (*plugin, 1, blockSize);
                }
            });
        watch.clear();
        calls.sites.clear();
    }

    void TearDown() override
    {
        if (plugin != nullptr)
            plugin->releaseResources();
        plugin.reset();
    }

    // Blocks on the audio thread; the watch sees only the plug-in's process call.
    // beforeBlock is the host's part of each block: its events and parameter
    // changes, on the same thread.
    void play (int numBlocks, int size, const std::function<void (int, juce::MidiBuffer&)>& beforeBlock = {})
    {
        audioThread.run (
            [&]
            {
                juce::AudioBuffer<float> buffer (2, size);
                juce::MidiBuffer midi;
                midi.ensureSize (8192);
                for (int block = 0; block < numBlocks; ++block)
                {
                    midi.clear();
                    if (beforeBlock)
                        beforeBlock (block, midi);
                    watch.watch (1);
                    plugin->processBlock (buffer, midi);
                    watch.watch (0);
                    calls.collect();
                }
            });
    }

    void restoreWhilePlaying (juce::Random& random, const juce::MemoryBlock& poly, const juce::MemoryBlock& mono)
    {
        for (int round = 0; round < 6; ++round)
        {
            restore (*plugin, round % 2 == 0 ? mono : poly);
            play (20, blockSize, [&] (int block, juce::MidiBuffer& midi) { notesAndWheel (block, midi, random); });
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        }
    }

    // Notes across the keyboard, more at once than there are voices, and the wheel.
    static void notesAndWheel (int block, juce::MidiBuffer& midi, juce::Random& random)
    {
        if (block % 3 == 0)
            for (int i = 0; i < 6; ++i)
                midi.addEvent (
                    juce::MidiMessage::noteOn (1, 28 + random.nextInt (36), (juce::uint8) (1 + random.nextInt (127))),
                    random.nextInt (blockSize));
        if (block % 5 == 2)
            midi.addEvent (juce::MidiMessage::noteOff (1, 28 + random.nextInt (36)), random.nextInt (blockSize));
        if (block % 4 == 1)
            midi.addEvent (juce::MidiMessage::pitchWheel (1, random.nextInt (16384)), random.nextInt (blockSize));
        if (block % 50 == 49)
            midi.addEvent (juce::MidiMessage::allNotesOff (1), 0);
    }

    void expectNothingForbidden (bool hostChangesParameters)
    {
        realtime_watching::expectNothingForbidden (
            calls, juce::File (isVst3() ? vst3Bundle() : lv2Bundle()), hostChangesParameters);
    }

    // A state as the host keeps it, with the given settings and a value moved.
    juce::MemoryBlock hostState (Settings::Values settings, float sweep)
    {
        RumoProcessor inProcess;
        inProcess.state.setSettings (settings, juce::dontSendNotification);
        inProcess.parameters.getParameter (Params::sweep)->setValueNotifyingHost (sweep);
        return toHostState (*plugin, stateOf (inProcess));
    }
};
} // namespace

TEST_P (RealtimeInHost, PolyNotesStealingVoicesAndTheWheelCallNothingForbidden)
{
    juce::Random random (1);
    play (400, blockSize, [&] (int block, juce::MidiBuffer& midi) { notesAndWheel (block, midi, random); });
    expectNothingForbidden (false);
}

TEST_P (RealtimeInHost, MonoSlidesAndBendCallNothingForbidden)
{
    restore (*plugin, hostState ({ Settings::VoiceMode::mono, 12 }, 0.5f));
    settle (*plugin);
    calls.sites.clear();

    juce::Random random (2);
    play (400, blockSize, [&] (int block, juce::MidiBuffer& midi) { notesAndWheel (block, midi, random); });
    expectNothingForbidden (false);
}

TEST_P (RealtimeInHost, AllSevenParametersAutomatedCallNothingForbidden)
{
    juce::Random random (3);
    play (400,
          blockSize,
          [&] (int block, juce::MidiBuffer& midi)
          {
              for (const auto& name : expectedParameterNames)
                  parameterNamed (*plugin, name)->setValueNotifyingHost (random.nextFloat());
              notesAndWheel (block, midi, random);
          });
    expectNothingForbidden (true);
}

TEST_P (RealtimeInHost, ProgramsChosenInsideBlocksCallNothingForbidden)
{
    juce::Random random (4);
    for (int round = 0; round < 6; ++round)
    {
        // A VST3 host automates its program parameter with the audio; an LV2 host
        // loads a preset between blocks.
        auto* programParameter = parameterNamed (*plugin, "Program");
        if (programParameter == nullptr)
            plugin->setCurrentProgram (round % plugin->getNumPrograms());

        play (20,
              blockSize,
              [&] (int block, juce::MidiBuffer& midi)
              {
                  if (programParameter != nullptr && block == 3)
                      programParameter->setValueNotifyingHost (static_cast<float> (round % 6) / 5.0f);
                  notesAndWheel (block, midi, random);
              });
        deliverMessages (*plugin); // the host's controller reaches the plug-in on its message thread
    }
    expectNothingForbidden (true);
}

TEST_P (RealtimeInHost, EveryCharacterSettingOnCallsNothingForbidden)
{
    // Every drive type at 8x with the split, the equaliser and the ceiling, then
    // the same at 2x with the host's parameters automated.
    Settings::Values settings;
    settings.cleanSub = 250;
    settings.eqLow = 12;
    settings.eqMid = -12;
    settings.eqHigh = 12;
    settings.ceiling = -6;
    juce::Random random (7);
    for (int type = 0; type < 6; ++type)
    {
        settings.driveType = static_cast<Settings::DriveType> (type);
        settings.oversampling = type % 2 == 0 ? 8 : 2;
        restore (*plugin, hostState (settings, 0.5f));
        play (60,
              blockSize,
              [&] (int block, juce::MidiBuffer& midi)
              {
                  for (const auto& name : expectedParameterNames)
                      parameterNamed (*plugin, name)->setValueNotifyingHost (random.nextFloat());
                  notesAndWheel (block, midi, random);
              });
    }
    expectNothingForbidden (true);
}

TEST_P (RealtimeInHost, GlideModesAndTheGlissandoCallNothingForbidden)
{
    // Stepping slides timed per octave, every note from the last, velocity on the
    // tone and the decay, in both voice modes, each glide mode once.
    juce::Random random (8);
    for (const auto mode : { Settings::VoiceMode::poly, Settings::VoiceMode::mono })
    {
        for (const auto glideMode : { Settings::GlideMode::legato, Settings::GlideMode::always })
        {
            Settings::Values settings{ mode, 12 };
            settings.glideLaw = Settings::GlideLaw::rate;
            settings.glideMode = glideMode;
            settings.glissando = true;
            settings.velocityToTone = 70;
            settings.velocityToDecay = 70;
            restore (*plugin, hostState (settings, 0.5f));
            parameterNamed (*plugin, "Glide")->setValueNotifyingHost (0.6f);
            play (100, blockSize, [&] (int block, juce::MidiBuffer& midi) { notesAndWheel (block, midi, random); });
        }
    }
    expectNothingForbidden (true);
}

TEST_P (RealtimeInHost, TheDriveFollowingVelocityCallsNothingForbidden)
{
    // The block shaped in parts at every note, through the plain shaper and the
    // tube at 4x, in both voice modes, the drive automated as the notes play.
    juce::Random random (9);
    for (const auto mode : { Settings::VoiceMode::poly, Settings::VoiceMode::mono })
    {
        for (const auto character : { false, true })
        {
            Settings::Values settings{ mode, 12 };
            settings.velocityToDrive = mode == Settings::VoiceMode::poly ? 100 : 40;
            if (character)
            {
                settings.driveType = Settings::DriveType::tube;
                settings.oversampling = 4;
            }
            restore (*plugin, hostState (settings, 0.5f));
            play (80,
                  blockSize,
                  [&] (int block, juce::MidiBuffer& midi)
                  {
                      parameterNamed (*plugin, "Drive")->setValueNotifyingHost (random.nextFloat());
                      notesAndWheel (block, midi, random);
                  });
        }
    }
    expectNothingForbidden (true);
}

TEST_P (RealtimeInHost, StatesRestoredBetweenBlocksCallNothingForbidden)
{
    juce::Random random (5);
    restoreWhilePlaying (random, hostState ({}, 0.9f), hostState ({ Settings::VoiceMode::mono, 7 }, 0.2f));
    expectNothingForbidden (false);
}

TEST_P (RealtimeInHost, StatesRestoredBetweenBlocksWithTheWindowOpenCallNothingForbidden)
{
    ASSERT_TRUE (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty())
        << "the window needs a display: run under tests/window/run-with-window-manager.sh";

    // The window shows the meter and the last hit, which the audio thread feeds,
    // and its knobs follow the parameters. The host's frame around it is never
    // put on screen: the plug-in's window and its timers run all the same.
    std::unique_ptr<juce::AudioProcessorEditor> window (plugin->createEditorIfNeeded());
    ASSERT_NE (window, nullptr);

    juce::Random random (6);
    restoreWhilePlaying (random, hostState ({}, 0.9f), hostState ({ Settings::VoiceMode::mono, 7 }, 0.2f));
    expectNothingForbidden (false);

    plugin->editorBeingDeleted (window.get());
}

TEST_P (RealtimeInHost, RateAndBlockSizeChangesCallNothingForbidden)
{
    juce::Random random (6);
    for (const auto& [rate, size] : { std::pair{ 96000.0, 64 }, std::pair{ 44100.0, 1024 }, std::pair{ 22050.0, 1 } })
    {
        plugin->releaseResources();
        plugin->prepareToPlay (rate, size);
        play (size == 1 ? 2000 : 100,
              size,
              [&] (int block, juce::MidiBuffer& midi)
              {
                  if (block % 40 == 0)
                      midi.addEvent (juce::MidiMessage::noteOn (1, 24 + random.nextInt (48), 1.0f), 0);
              });
    }
    expectNothingForbidden (false);
}

TEST_P (RealtimeInHost, AnMpeStreamCallsNothingForbidden)
{
    Settings::Values settings;
    settings.mpe = true;
    settings.bendRange = 12;
    restore (*plugin, hostState (settings, 0.5f));
    settle (*plugin);
    calls.sites.clear();

    constexpr int numBlocks = 4 * 48000 / blockSize;
    const auto song = mpeSong (numBlocks * blockSize);
    play (numBlocks,
          blockSize,
          [&] (int block, juce::MidiBuffer& midi)
          { midi.addEvents (song, block * blockSize, blockSize, -block * blockSize); });
    expectNothingForbidden (false);
}

INSTANTIATE_TEST_SUITE_P (Formats, RealtimeInHost, bothFormats(), formatName);

// The watch itself: each call it is there for, made deliberately by the test
// program on a watched thread, is caught and named.
TEST (RealtimeWatch, CatchesEveryForbiddenCallOnAWatchedThreadAndNothingElsewhere)
{
    const Watch watch;
    ASSERT_TRUE (watch.loaded());
    WatchedCalls calls (watch);
    watch.clear();

    // The framework's queue wakes the message thread only while fewer than a
    // hundred-odd wake-ups wait: what earlier tests posted is delivered first.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);

    std::thread audio (
        [&]
        {
            std::mutex mutex;
            std::condition_variable condition;
            watch.watch (1);
            {
                void* volatile allocated = std::malloc (64); // volatile: the pair is not optimised away
                std::free (allocated);
                delete new std::vector<int> (3);
                const std::lock_guard<std::mutex> lock (mutex);
            }
            {
                std::unique_lock<std::mutex> lock (mutex);
                condition.wait_for (lock, std::chrono::microseconds (1));
            }
            std::this_thread::sleep_for (std::chrono::microseconds (1));
            juce::MessageManager::callAsync ([] {});
            watch.watch (0);
            calls.collect();
        });
    audio.join();

    // The test program's own calls, judged as if it were the plug-in.
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    const auto verdict = judge (calls, self.getParentDirectory(), false, "not the main program");
    const auto all = verdict.forbidden.joinIntoString ("\n");
    for (const auto* call : { "malloc",
                              "free",
                              "operator new",
                              "operator delete",
                              "pthread_mutex_lock",
                              "pthread_cond_wait",
                              "sleep",
                              "write (a message posted)" })
        EXPECT_TRUE (all.contains (juce::String (" x ") + call + "\n")) << call << " not caught in:\n" << all;

    // Unwatched, the same calls go unnoticed.
    calls.sites.clear();
    delete new int (1);
    calls.collect();
    EXPECT_TRUE (calls.sites.empty());
}
