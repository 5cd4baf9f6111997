#pragma once

// host/: what the processor does for the format's client beyond the framework's
// own plumbing.

#include <juce_audio_processors/juce_audio_processors.h>

#include <condition_variable>
#include <mutex>

// Tells the host every parameter's value again, from the message thread, after a
// program has set them.
//
// The format's client tells the host of a change as it happens, except in two
// cases this covers. While it applies the host's own changes it drops the
// notifications of any others, so the host would go on showing and automating
// the values from before the program. And on a thread that is not its message
// thread (a JUCE 7 build on Linux with no window open runs a message thread of
// its own) it keeps them for the next processed block, so a host that reads them
// before it processes again sees the old ones.
//
// A program chosen on another thread is told a moment later, so that a state
// restored right after it (a host applies its pending program change first)
// drops the telling rather than leave the host the program's values to send
// back; a host that reads the state first gets them told, and waited for. The
// values the client kept for the next block are replaced there by the restored
// ones, which it does not tell while it restores a state.
class HostValueRefresh final : private juce::AsyncUpdater, private juce::Timer
{
public:
    explicit HostValueRefresh (juce::AudioProcessor& processorToRefresh);
    ~HostValueRefresh() override;

    // After a program set the values.
    void valuesChanged();

    // Before the host reads the instance's state: a telling still to come is done
    // now, and, off the message thread, waited for.
    void tellBeforeReading();

    // A restored state replaced the values: a telling still to come is dropped,
    // and the next block tells the restored values.
    void stateRestored();

    // At the start of each block, on the audio thread, which never waits.
    void beforeBlock() noexcept;

    static constexpr int settleMs = 20;   // how long a telling from another thread waits for a restore
    static constexpr int maxWaitMs = 100; // how long a reader off the message thread waits for the telling

private:
    void handleAsyncUpdate() override;
    void timerCallback() override;
    void tell();

    juce::AudioProcessor& processor;
    std::atomic<juce::Thread::ThreadID> audioThread{ nullptr };
    std::atomic<bool> restoredSinceLastBlock{ false };

    std::mutex mutex;
    std::condition_variable told;
    bool pending = false; // a telling is still to come
    bool urgent = false;  // ... as soon as the message thread gets to it
    juce::uint64 requested = 0, completed = 0;
    bool messageThreadAnswers = true; // one that did not answer in time is not waited for again until it has
};
