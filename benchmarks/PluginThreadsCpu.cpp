// What a hosted instance's own threads cost: one plug-in (a VST3 or LV2 bundle)
// or none, loaded through the framework's hosting as a DAW would, then the
// processor time of every thread the host did not start itself, from
// /proc/self/task/*/schedstat (or stat), over a stretch at rest (loaded,
// prepared, nothing played) and a stretch beside the audio (blocks played in
// real time on a thread of the host's, a note struck twice a second). A
// reference that starts no thread (benchmarks/no-threads.lv2) is loaded first,
// so that what the host starts for any plug-in is the host's. Prints one line,
// in percent of a core: the plug-in's threads at rest and beside the audio, then
// the whole process's (PELN_THREADS_VERBOSE=1: each thread's share).
// benchmarks/plugin-threads-cpu.sh runs it on bundles side by side.
//
// With --instances N it measures instead what loading costs: the bundle's scan,
// then N + 1 instances made and prepared one after another, each timed, and the
// process's resident memory before and after (benchmarks/plugin-instance-cost.sh).
//
//   RumoPluginThreadsCpu SECONDS none|vst3 BUNDLE|lv2 BUNDLE
//   RumoPluginThreadsCpu --instances N vst3|lv2 BUNDLE

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <thread>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
const char* const lv2Uri = "https://peln.audio/plugins/rumo";
const char* const referenceUri = "urn:peln:benchmarks:no-threads";

using Ticks = std::map<int, long long>; // thread id, nanoseconds on a processor

// Each thread's time on a processor: the scheduler's own sum where the kernel
// keeps it (schedstat), exact; else the user and system ticks of stat, which are
// sampled at each clock tick and so miss most of a thread that wakes often for a
// few microseconds.
Ticks threadTicks()
{
    Ticks ticks;
    const auto nanosecondsPerTick = 1.0e9 / (double) sysconf (_SC_CLK_TCK);
    for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
    {
        const auto thread = task.getFileName().getIntValue();
        const auto schedstat = task.getChildFile ("schedstat").loadFileAsString();
        if (schedstat.isNotEmpty())
        {
            ticks[thread] = schedstat.upToFirstOccurrenceOf (" ", false, false).getLargeIntValue();
            continue;
        }
        // The name (field 2) may hold spaces: the fields counted from after its ')'.
        const auto stat = task.getChildFile ("stat").loadFileAsString();
        const auto fields = juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false), " ", "");
        if (fields.size() > 13)
            ticks[thread] = (long long) ((double) (fields[11].getLargeIntValue() + fields[12].getLargeIntValue()) *
                                         nanosecondsPerTick);
    }
    return ticks;
}

double percentOfACore (long long nanoseconds, double seconds) { return 100.0 * (double) nanoseconds / 1.0e9 / seconds; }

struct Figures
{
    double plugInThreads = 0.0, wholeProcess = 0.0;
};

// Runs the message loop for a while, as a DAW's main thread does, and says what
// the threads outside the host's own spent in it.
Figures measure (const std::set<int>& hostThreads, double seconds, bool verbose = false)
{
    const auto before = threadTicks();
    juce::MessageManager::getInstance()->runDispatchLoopUntil ((int) (seconds * 1000.0));
    const auto after = threadTicks();

    long long plugIn = 0, whole = 0;
    for (const auto& [thread, ticks] : after)
    {
        const auto found = before.find (thread);
        const auto spent = ticks - (found != before.end() ? found->second : 0);
        whole += spent;
        if (hostThreads.count (thread) == 0)
            plugIn += spent;
        if (verbose)
            std::fprintf (
                stderr,
                "%s thread %d (%s): %.2f %%\n",
                hostThreads.count (thread) == 0 ? "plug-in" : "host",
                thread,
                juce::File ("/proc/self/task/" + juce::String (thread) + "/comm").loadFileAsString().trim().toRawUTF8(),
                percentOfACore (spent, seconds));
    }
    return { percentOfACore (plugIn, seconds), percentOfACore (whole, seconds) };
}

std::unique_ptr<juce::AudioPluginFormat> makeFormat (const juce::String& kind, const juce::String& bundle)
{
    if (kind == "vst3")
        return std::make_unique<juce::VST3PluginFormat>();

    // The LV2 hosting reads the user's folders as it is made: a home of its own,
    // empty, and then the bundle's folder alone.
    const auto home = juce::SystemStats::getEnvironmentVariable ("HOME", {});
    const juce::TemporaryFile emptyHome;
    emptyHome.getFile().createDirectory();
    setenv ("HOME", emptyHome.getFile().getFullPathName().toRawUTF8(), 1);
    auto format = std::make_unique<juce::LV2PluginFormat>();
    setenv ("HOME", home.toRawUTF8(), 1);
    emptyHome.getFile().deleteRecursively();
    format->searchPathsForPlugins (
        juce::FileSearchPath (juce::File (bundle).getParentDirectory().getFullPathName()), true, false);
    return format;
}

std::unique_ptr<juce::AudioPluginInstance> createAndPrepare (juce::AudioPluginFormat& format,
                                                             const juce::PluginDescription& description)
{
    juce::String error;
    auto instance = format.createInstanceFromDescription (description, sampleRate, blockSize, error);
    if (instance != nullptr)
    {
        instance->enableAllBuses();
        instance->prepareToPlay (sampleRate, blockSize);
    }
    return instance;
}

std::unique_ptr<juce::AudioPluginInstance>
load (const juce::String& kind, const juce::String& bundle, const juce::String& uri = lv2Uri)
{
    auto format = makeFormat (kind, bundle);
    juce::OwnedArray<juce::PluginDescription> found;
    format->findAllTypesForFile (found, kind == "vst3" ? bundle : uri);
    if (found.size() != 1)
        return nullptr;
    return createAndPrepare (*format, *found[0]);
}

// The whole process's resident memory, in bytes.
double residentBytes()
{
    const auto fields = juce::StringArray::fromTokens (juce::File ("/proc/self/statm").loadFileAsString(), " ", "");
    return fields.size() > 1 ? (double) fields[1].getLargeIntValue() * (double) sysconf (_SC_PAGESIZE) : 0.0;
}

double millisecondsSince (std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
}

// What a DAW pays to load a plug-in count + 1 times over, done as it does it:
// the bundle scanned once (its module loaded), then each instance made and
// prepared in turn, timed, and played for one block with a note struck, so that
// what an instance touches as it starts to play is resident too. The message
// loop runs a moment before memory is read, for what the instances post to it.
// Prints one line: milliseconds for the scan, the first instance and the median
// of the others, then megabytes (10^6 bytes) of resident memory for the scan, the
// first instance and the others' mean.
int instanceCost (int count, const juce::String& kind, const juce::String& bundle)
{
    auto format = makeFormat (kind, bundle);
    const auto settle = [] { juce::MessageManager::getInstance()->runDispatchLoopUntil (200); };
    settle();
    const auto atStart = residentBytes();
    const auto scanStart = std::chrono::steady_clock::now();
    juce::OwnedArray<juce::PluginDescription> found;
    format->findAllTypesForFile (found, kind == "vst3" ? bundle : lv2Uri);
    const auto scanMilliseconds = millisecondsSince (scanStart);
    if (found.size() != 1)
    {
        std::fprintf (stderr, "cannot find the plug-in in %s\n", bundle.toRawUTF8());
        return 1;
    }
    settle();
    const auto scanned = residentBytes();

    std::vector<std::unique_ptr<juce::AudioPluginInstance>> instances;
    std::vector<double> milliseconds;
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer note;
    note.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 100), 0);
    auto afterFirst = 0.0;
    for (int i = 0; i <= count; ++i)
    {
        const auto start = std::chrono::steady_clock::now();
        auto instance = createAndPrepare (*format, *found[0]);
        milliseconds.push_back (millisecondsSince (start));
        if (instance == nullptr)
        {
            std::fprintf (stderr, "cannot load instance %d of %s\n", i + 1, bundle.toRawUTF8());
            return 1;
        }
        buffer.setSize (std::max (2, instance->getTotalNumOutputChannels()), blockSize, false, false, true);
        buffer.clear();
        auto midi = note;
        instance->processBlock (buffer, midi);
        instances.push_back (std::move (instance));
        if (i == 0)
        {
            settle();
            afterFirst = residentBytes();
        }
    }
    settle();
    const auto atEnd = residentBytes();

    std::sort (milliseconds.begin() + 1, milliseconds.end());
    const auto median = milliseconds[(size_t) (1 + count / 2)];
    constexpr auto megabyte = 1.0e6;
    std::printf ("%.1f %.1f %.2f %.2f %.2f %.3f\n",
                 scanMilliseconds,
                 milliseconds[0],
                 median,
                 (scanned - atStart) / megabyte,
                 (afterFirst - scanned) / megabyte,
                 (atEnd - afterFirst) / megabyte / count);
    for (auto& instance : instances)
        instance->releaseResources();
    return 0;
}

// Blocks in real time on a thread of the host's own, a note struck twice a second.
class AudioThread
{
public:
    AudioThread (juce::AudioPluginInstance* instanceToPlay, std::set<int>& hostThreads)
        : instance (instanceToPlay)
    {
        std::atomic<int> id{ 0 };
        thread = std::thread (
            [this, &id]
            {
                id = (int) gettid();
                play();
            });
        while (id == 0)
            std::this_thread::yield();
        hostThreads.insert (id);
    }

    ~AudioThread()
    {
        stopping = true;
        thread.join();
    }

private:
    void play()
    {
        juce::AudioBuffer<float> buffer (instance != nullptr ? std::max (2, instance->getTotalNumOutputChannels()) : 2,
                                         blockSize);
        juce::MidiBuffer midi;
        const auto blockTime = std::chrono::duration<double> (blockSize / sampleRate);
        auto next = std::chrono::steady_clock::now();
        for (long long block = 0; ! stopping; ++block)
        {
            midi.clear();
            if (block % 94 == 0) // about half a second at 48 kHz
            {
                midi.addEvent (juce::MidiMessage::noteOff (1, 36), 0);
                midi.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 100), 1);
            }
            buffer.clear();
            if (instance != nullptr)
                instance->processBlock (buffer, midi);
            next += std::chrono::duration_cast<std::chrono::steady_clock::duration> (blockTime);
            std::this_thread::sleep_until (next);
        }
    }

    juce::AudioPluginInstance* instance;
    std::atomic<bool> stopping{ false };
    std::thread thread;
};
} // namespace

int main (int argc, char** argv)
{
    if (argc > 1 && juce::String (argv[1]) == "--instances")
    {
        const juce::String format = argc > 3 ? argv[3] : "";
        const auto count = argc > 2 ? juce::String (argv[2]).getIntValue() : 0;
        if (argc < 5 || count < 1 || (format != "vst3" && format != "lv2"))
        {
            std::fprintf (stderr, "usage: %s --instances N vst3|lv2 BUNDLE\n", argv[0]);
            return 2;
        }
        juce::ScopedJuceInitialiser_GUI framework;
        return instanceCost (
            count, format, juce::File::getCurrentWorkingDirectory().getChildFile (argv[4]).getFullPathName());
    }

    const juce::String kind = argc > 2 ? argv[2] : "";
    if (argc < 3 || (kind != "none" && argc < 4) || (kind != "none" && kind != "vst3" && kind != "lv2"))
    {
        std::fprintf (stderr, "usage: %s SECONDS none|vst3 BUNDLE|lv2 BUNDLE\n", argv[0]);
        return 2;
    }
    const auto seconds = juce::String (argv[1]).getDoubleValue();

    juce::ScopedJuceInitialiser_GUI framework;
    // The host's framework starts its timers' thread as it hosts: it is started
    // first, so that only the plug-in's own threads are new once it loads.
    struct NoTimer : juce::Timer
    {
        void timerCallback() override {}
    } hostTimer;
    hostTimer.startTimer (1000);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100); // the thread starts from a message
    hostTimer.stopTimer();
    // And what it starts for any LV2 plug-in (a worker it shares between them),
    // with the reference, which starts no thread of its own.
    const auto reference = load ("lv2", PELN_NO_THREADS_LV2, referenceUri);
    if (reference == nullptr)
    {
        std::fprintf (stderr, "cannot load the reference %s\n", PELN_NO_THREADS_LV2);
        return 1;
    }
    std::set<int> hostThreads;
    for (const auto& [thread, ticks] : threadTicks())
        hostThreads.insert (thread);

    std::unique_ptr<juce::AudioPluginInstance> instance;
    if (kind != "none")
    {
        instance = load (kind, juce::File::getCurrentWorkingDirectory().getChildFile (argv[3]).getFullPathName());
        if (instance == nullptr)
        {
            std::fprintf (stderr, "cannot load %s\n", argv[3]);
            return 1;
        }
    }

    measure (hostThreads, 2.0); // what loading started settles
    const auto verbose = juce::SystemStats::getEnvironmentVariable ("PELN_THREADS_VERBOSE", {}) == "1";
    const auto atRest = measure (hostThreads, seconds, verbose);
    Figures playing;
    {
        AudioThread audio (instance.get(), hostThreads);
        measure (hostThreads, 1.0);
        playing = measure (hostThreads, seconds, verbose);
    }
    std::printf ("%.2f %.2f %.2f %.2f\n",
                 atRest.plugInThreads,
                 playing.plugInThreads,
                 atRest.wholeProcess,
                 playing.wholeProcess);
    if (instance != nullptr)
        instance->releaseResources();
    instance.reset();
    return 0;
}
