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
// restored state. The message thread compares the counts and tells the values
// of a program that no restored state has replaced since, reading them as they
// are then. A program applied outside a block asks the message thread for its
// turn; inside a block, where nothing posts, it only counts, and is told at the
// message thread's next turn.
//
// A host may destroy the instance on a thread that is not the message thread,
// while the message thread is telling, and a turn asked for may come after the
// instance has gone: what a turn uses lives in a shared part that the instance
// lets go of only once no telling runs.
class HostValueRefresh final
{
public:
    explicit HostValueRefresh (juce::AudioProcessor& processorToRefresh);
    ~HostValueRefresh();

    // After a program set the values; any thread, the audio thread included.
    void valuesChanged();

    // Marks the calling thread as inside a block for the scope's life: a program
    // applied there only counts, and a state read there never waits.
    struct InsideBlock
    {
        explicit InsideBlock (HostValueRefresh& r) noexcept
            : refresh (r)
        {
            refresh.shared->blockThread.store (juce::Thread::getCurrentThreadId(), std::memory_order_relaxed);
        }
        ~InsideBlock() { refresh.shared->blockThread.store (nullptr, std::memory_order_relaxed); }

        HostValueRefresh& refresh;
    };

    // Replaces the values from a saved state, which the host learns from the
    // state itself: the programs set before it need no telling.
    template <typename ReplaceValues>
    void restoreState (ReplaceValues&& replaceValues)
    {
        {
            // Excludes a telling on the message thread while the values change under
            // it: told half before and half after, the host would keep the old half
            // and send it back, undoing the restore. Both sides hold it for a few
            // microseconds and neither is the audio thread; it is re-entrant, for a
            // host that restores a state from inside a telling.
            const juce::ScopedLock lock (shared->tellingOrRestoring);
            replaceValues();
            shared->restoredUpTo.store (shared->programs.load (std::memory_order_acquire), std::memory_order_release);
        }
        shared->wakeReaders();
    }

    // Before the host reads the instance's state. On the message thread a telling
    // still due is done at once. Elsewhere (never the audio thread) the reader
    // waits for the message thread to tell, as briefly as that takes: see the .cpp.
    void tellBeforeReading();

    // The message thread's turn: tells the values if a program set them since the
    // last telling and no restored state replaced them since.
    void tellIfDue() { shared->tellIfDue(); }

    // How long a reader off the message thread waits at most for the telling.
    static constexpr int maxReaderWaitMs = 2000;

private:
    struct Shared
    {
        explicit Shared (juce::AudioProcessor& p)
            : processor (&p)
        {
        }

        void tellIfDue();
        void wakeReaders();

        // True when the programs up to this count need no more telling.
        bool settled (juce::uint64 upTo) const noexcept
        {
            return upTo <= toldUpTo.load (std::memory_order_acquire) ||
                   upTo <= restoredUpTo.load (std::memory_order_acquire);
        }

        juce::AudioProcessor* processor;             // null once the instance has gone; under the lock
        std::atomic<juce::uint64> programs{ 0 };     // programs that set the values, ever
        std::atomic<juce::uint64> restoredUpTo{ 0 }; // of those, the ones a restored state replaced
        std::atomic<juce::uint64> toldUpTo{ 0 };     // ... and the ones told
        juce::CriticalSection tellingOrRestoring;

        std::mutex readersMutex;
        std::condition_variable readersWoken;
        std::atomic<bool> messageThreadAnswers{ true };
        std::atomic<juce::Thread::ThreadID> blockThread{ nullptr }; // the thread inside a block, if any
    };

    // Asks the message thread for a turn; never from inside a block.
    void askForATurn();
    bool insideBlock() const noexcept;

    std::shared_ptr<Shared> shared;
};
