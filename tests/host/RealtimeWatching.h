#pragma once

// The realtime watch as the tests use it: the preloaded library's functions, the
// calls it noted sorted by call site, and the verdict on them. A call counts
// against the plug-in when the nearest code above it that is not the C or C++
// library is the plug-in's: a module inside its bundle, or the single file a
// CLAP is.

#include "realtime/RealtimeWatch.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace realtime_watching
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
inline bool passesALockOn (const juce::String& name)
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
inline Verdict judge (const WatchedCalls& calls,
                      const juce::File& plugin,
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
        return module != watchLibrary &&
               (module == plugin.getFullPathName() || juce::File (module).isAChildOf (plugin));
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

// Fails the test with every forbidden call and its backtrace; prints the
// framework's own locks that were accepted.
inline void expectNothingForbidden (const WatchedCalls& calls, const juce::File& plugin, bool hostChangesParameters)
{
    const auto verdict = judge (calls, plugin, hostChangesParameters);
    EXPECT_TRUE (verdict.forbidden.isEmpty()) << "on the audio thread:\n" << verdict.forbidden.joinIntoString ("\n");

    juce::String accepted;
    for (const auto& [locker, count] : verdict.acceptedLockers)
        accepted << "    " << count << " x " << locker << "\n";
    std::cout << "  the framework's own locks:\n" << accepted;
}
} // namespace realtime_watching
