#pragma once

// host/: what the processor does for the format's client beyond the framework's
// own plumbing.

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

// Tells the host every parameter's value again, from the message thread, after a
// program has set them.
//
// A program sets the values with the host told of each change, but the format's
// client passes that on at once only on its message thread. On any other thread
// (a host's own thread, when a JUCE build on Linux runs a message thread of its
// own) it keeps the values for the next processed block, and a host that reads
// its parameters before then, or keeps its own copy of them, shows the values
// from before the program.
//
// Threads only count what happened: each program that set the values and each
// restored state. A program asks the message thread for a turn, at which it
// tells the values of a program that no restored state has replaced since,
// reading them as they are then. No client applies a program inside a block
// (the formats' program changes reach the processor from the controller or the
// state interface), so asking never happens on the audio thread.
//
// Nothing of the host's is called under a lock another thread waits for: the
// host may hold a lock of its own while it restores a state, reads it or destroys
// the instance on its thread, and its listeners may need that lock. A turn tells
// with no lock held, and tells a value again when a restore began meanwhile; a
// restore replaces the values (telling the host's listeners of each) holding only
// the lock that keeps restores one at a time.
//
// A host may destroy the instance on a thread that is not the message thread,
// while the message thread is telling, and a turn asked for may come after the
// instance has gone: what a turn uses lives in a shared part, and the instance
// goes only once no telling runs.
class HostValueRefresh final
{
public:
    explicit HostValueRefresh (juce::AudioProcessor& processorToRefresh);
    ~HostValueRefresh();

    // After a program set the values; any thread but the audio thread.
    void valuesChanged();

    // Replaces the values from a saved state, which the host learns from the
    // state itself: the programs counted before it need no telling.
    template <typename ReplaceValues>
    void restoreState (ReplaceValues&& replaceValues)
    {
        // Re-entrant: a host may restore again from inside a restore's notifications.
        const std::lock_guard<std::recursive_mutex> oneAtATime (shared->restoring);
        // The count is read first: a program applied while the values are replaced is told.
        const auto programsBefore = shared->programs.load (std::memory_order_acquire);
        shared->restoreBegins();
        replaceValues();
        shared->restoreEnds (programsBefore);
    }

    // Before the host reads the instance's state. On the message thread a telling
    // still due is done at once. Elsewhere (never the audio thread) the reader
    // waits for the message thread to tell, as briefly as that takes: see the .cpp.
    // False when the host could not be told in time.
    bool tellBeforeReading();

    // How long a reader off the message thread waits at most for the telling: what
    // a host whose message thread waits for the reader loses, once per instance.
    static constexpr int maxReaderWaitMs = 250;

    // The message thread's turn: tells the values if a program set them since the
    // last telling and no restored state replaced them since, or if restores kept
    // coming during the last telling.
    void tellIfDue();

private:
    struct Shared : std::enable_shared_from_this<Shared>
    {
        explicit Shared (juce::AudioProcessor& p)
            : processor (&p)
        {
        }

        void tellIfDue();
        void askForATurn();
        void restoreBegins();
        void restoreEnds (juce::uint64 programsBefore);

        // True when the programs up to this count need no more telling.
        bool settled (juce::uint64 upTo) const noexcept
        {
            return upTo <= toldUpTo.load (std::memory_order_acquire) ||
                   upTo <= restoredUpTo.load (std::memory_order_acquire);
        }

        bool restoreUnderWay() const noexcept { return restoresBegun.load() != restoresEnded.load(); }

        std::atomic<juce::uint64> programs{ 0 };        // programs that set the values, ever
        std::atomic<juce::uint64> restoredUpTo{ 0 };    // of those, the ones a restored state replaced
        std::atomic<juce::uint64> toldUpTo{ 0 };        // ... and the ones told
        std::atomic<juce::uint64> restoresBegun{ 0 };   // restored states, ever, counted as they begin
        std::atomic<juce::uint64> restoresEnded{ 0 };   // ... and as they end
        std::atomic<bool> tellAgain{ false };           // restores overtook or interrupted the last telling
        std::atomic<bool> messageThreadAnswers{ true }; // false after a reader waited in vain

        // Guards the instance's going and the counts a reader waits for (moved under it,
        // so a wake-up cannot be lost); held for no call out. Re-entrant: a host may read
        // the state or take a turn from inside a restore's notifications.
        std::recursive_mutex mutex;
        std::recursive_mutex restoring;          // one restore at a time
        juce::AudioProcessor* processor;         // null once the instance has gone
        int tellingsUnderWay = 0;                // tellings running, outside the lock as they tell
        std::condition_variable_any countsMoved; // a telling ended or a restore began or ended
    };

    std::shared_ptr<Shared> shared;
};
