// What the plug-in calls on the audio thread, watched from outside as a DAW runs
// it: through the format's own hosting, processing on a thread of its own, with
// every allocation, free, lock, wait, sleep and post noted with its backtrace by
// the preloaded realtime watch. A call counts against the plug-in when the
// nearest code above it that is not the C or C++ library is the plug-in's.

#include "HostedPlugin.h"
#include "realtime/RealtimeWatch.h"
#include "state/Params.h"
#include "state/Settings.h"

#include <dlfcn.h>

#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <mutex>
#include <thread>

using namespace host_tests;

namespace
{
template <typename Function>
Function findInProcess (const char* name)
{
    return reinterpret_cast<Function> (dlsym (RTLD_DEFAULT, name));
}

// The preloaded watch's functions; all null when it is not loaded.
struct Watch
{
    decltype (&rumo_realtime_watch) watch = findInProcess<decltype (watch)> ("rumo_realtime_watch");
    decltype (&rumo_realtime_clear) clear = findInProcess<decltype (clear)> ("rumo_realtime_clear");
    decltype (&rumo_realtime_events) events = findInProcess<decltype (events)> ("rumo_realtime_events");
    decltype (&rumo_realtime_call_name) callName = findInProcess<decltype (callName)> ("rumo_realtime_call_name");

    bool loaded() const { return watch != nullptr && clear != nullptr && events != nullptr && callName != nullptr; }
};

// Function names for return addresses, from each library's symbol table (the
// plug-in's functions are hidden from dladdr), asked of addr2line once per library.
class Symbols
{
public:
    // The full path of the library or program holding the address.
    juce::String moduleOf (void* address)
    {
        Dl_info info{};
        if (dladdr (address, &info) == 0 || info.dli_fname == nullptr)
            return {};
        auto& path = modules[info.dli_fbase];
        if (path.isEmpty())
        {
            char* resolved = realpath (info.dli_fname, nullptr);
            path = resolved != nullptr ? juce::String (resolved) : juce::String (info.dli_fname);
            free (resolved);
        }
        return path;
    }

    juce::String nameOf (void* address)
    {
        if (const auto known = names.find (address); known != names.end())
            return known->second;

        Dl_info info{};
        if (dladdr (address, &info) == 0 || info.dli_fname == nullptr)
            return names[address] = "?";

        // A return address is just past its call: the call's own byte names the caller.
        const auto offset =
            reinterpret_cast<juce::uint64> (address) - 1 - reinterpret_cast<juce::uint64> (info.dli_fbase);
        juce::ChildProcess addr2line;
        juce::String name = "?";
        if (addr2line.start (juce::StringArray{ "addr2line",
                                                "-f",
                                                "-C",
                                                "-e",
                                                moduleOf (address),
                                                "0x" + juce::String::toHexString (static_cast<juce::int64> (offset)) }))
            name = addr2line.readAllProcessOutput().upToFirstOccurrenceOf ("\n", false, false).trim();
        return names[address] = name + "  [" + juce::File (moduleOf (address)).getFileName() + "]";
    }

private:
    std::map<void*, juce::String> names;
    std::map<void*, juce::String> modules;
};

// The calls watched blocks made, by call site: the call and the frames above it.
struct CallSite
{
    int call;
    std::vector<void*> frames;
    bool operator<(const CallSite& other) const
    {
        return std::tie (call, frames) < std::tie (other.call, other.frames);
    }
};

class WatchedCalls
{
public:
    explicit WatchedCalls (const Watch& w)
        : watch (w)
    {
    }

    // Takes what the watch noted since the last time.
    void collect()
    {
        const auto noted = watch.events (kept.data(), kept.size());
        EXPECT_LE (noted, kept.size()) << "more calls in one block than the watch keeps";
        for (size_t i = 0; i < std::min (noted, kept.size()); ++i)
            ++sites[{ kept[i].call, std::vector<void*> (kept[i].frames, kept[i].frames + kept[i].numFrames) }];
        watch.clear();
    }

    const Watch& watch;
    std::map<CallSite, int> sites;

private:
    std::vector<RumoRealtimeEvent> kept = std::vector<RumoRealtimeEvent> (4096);
};

// Locks the framework takes on the audio thread in every block, none of them
// reached from the product's code: the processor's callback lock, taken by the
// format's client; the synthesiser's and the keyboard state's, inside their own
// functions. When the host changes a parameter with a block, the framework also
// takes that parameter's listener locks as it applies the change.
const juce::StringArray everyBlockLockers{
    "JuceVST3Component::process", "LV2PluginInstance::run", "juce::Synthesiser::", "juce::MidiKeyboardState::"
};
const juce::StringArray hostChangeLockers{
    "juce::AudioProcessorParameter::sendValueChangedMessageToListeners",
    "juce::AudioProcessor::getListenerLocked",
    "juce::AudioProcessorValueTreeState::ParameterAdapter::parameterValueChanged"
};

// Frames that only pass a lock on: the function that locked is the first above them.
bool passesALockOn (const juce::String& name)
{
    return name.startsWith ("juce::CriticalSection::") || name.startsWith ("juce::GenericScopedLock") ||
           name.startsWith ("juce::ScopedLock");
}

struct Verdict
{
    juce::StringArray forbidden;                 // each with its backtrace
    std::map<juce::String, int> acceptedLockers; // function -> locks taken
};

// Sorts the watched calls into the framework's accepted locks and everything the
// plug-in must not call; calls from the host's own code are the host's business.
Verdict judge (const WatchedCalls& calls,
               const juce::File& pluginBundle,
               bool hostChangesParameters,
               const juce::String& mainProgram =
                   juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName())
{
    Symbols symbols;
    Verdict verdict;
    const auto watchLibrary = symbols.moduleOf (reinterpret_cast<void*> (calls.watch.watch));
    const auto isPlugin = [&] (void* frame)
    {
        const auto module = symbols.moduleOf (frame);
        return module != watchLibrary && juce::File (module).isAChildOf (pluginBundle);
    };
    const auto isMain = [&] (void* frame) { return symbols.moduleOf (frame) == mainProgram; };

    for (const auto& [site, count] : calls.sites)
    {
        const auto first = std::find_if (
            site.frames.begin(), site.frames.end(), [&] (void* frame) { return isPlugin (frame) || isMain (frame); });
        if (first == site.frames.end() || ! isPlugin (*first))
            continue;

        if (site.call == rumoMutexLock)
        {
            const auto locker = std::find_if (
                first, site.frames.end(), [&] (void* frame) { return ! passesALockOn (symbols.nameOf (frame)); });
            const auto name = locker != site.frames.end() ? symbols.nameOf (*locker) : juce::String ("?");
            const auto accepted = [&] (const juce::StringArray& lockers)
            {
                for (const auto& l : lockers)
                    if (name.contains (l))
                        return true;
                return false;
            };
            if (accepted (everyBlockLockers) || (hostChangesParameters && accepted (hostChangeLockers)))
            {
                verdict.acceptedLockers[name.upToFirstOccurrenceOf ("(", false, false)] += count;
                continue;
            }
        }

        juce::String report;
        report << count << " x " << calls.watch.callName (site.call) << "\n";
        for (auto* frame : site.frames)
            report << "        " << symbols.nameOf (frame) << "\n";
        verdict.forbidden.add (report);
    }
    return verdict;
}

// A host's audio thread: one thread for the instance's life, which runs what it
// is given while the message thread waits.
class AudioThread
{
public:
    AudioThread()
        : thread ([this] { serve(); })
    {
    }

    ~AudioThread()
    {
        run ({});
        thread.join();
    }

    // Runs the job there and returns when it is done; an empty job ends the thread.
    void run (std::function<void()> job)
    {
        std::unique_lock<std::mutex> lock (mutex);
        pending = std::move (job);
        hasJob = true;
        changed.notify_all();
        changed.wait (lock, [this] { return ! hasJob; });
    }

private:
    void serve()
    {
        for (bool running = true; running;)
        {
            std::unique_lock<std::mutex> lock (mutex);
            changed.wait (lock, [this] { return hasJob; });
            running = static_cast<bool> (pending);
            if (running)
                pending();
            hasJob = false;
            changed.notify_all();
        }
    }

    std::mutex mutex;
    std::condition_variable changed;
    std::function<void()> pending;
    bool hasJob = false;
    std::thread thread;
};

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
        const auto verdict = judge (calls, juce::File (isVst3() ? vst3Bundle() : lv2Bundle()), hostChangesParameters);
        EXPECT_TRUE (verdict.forbidden.isEmpty()) << "on the audio thread:\n"
                                                  << verdict.forbidden.joinIntoString ("\n");

        juce::String accepted;
        for (const auto& [locker, count] : verdict.acceptedLockers)
            accepted << "    " << count << " x " << locker << "\n";
        std::cout << "  the framework's own locks:\n" << accepted;
    }

    // A state as the host keeps it, with the given settings and a value moved.
    juce::MemoryBlock hostState (Settings::Values settings, float sweep)
    {
        RumoProcessor inProcess;
        inProcess.setSettings (settings, juce::dontSendNotification);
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

INSTANTIATE_TEST_SUITE_P (Formats, RealtimeInHost, bothFormats(), formatName);

// The watch itself: each call it is there for, made deliberately by the test
// program on a watched thread, is caught and named.
TEST (RealtimeWatch, CatchesEveryForbiddenCallOnAWatchedThreadAndNothingElsewhere)
{
    const Watch watch;
    ASSERT_TRUE (watch.loaded());
    WatchedCalls calls (watch);
    watch.clear();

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
