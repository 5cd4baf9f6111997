#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

// Tells the host every parameter's value again, from the message thread, after
// something other than the host (a program) has set them.
//
// The format's client tells the host of a change as it happens, except in two
// cases this covers. While it applies the host's own changes it drops the
// notifications of any others, so the host would go on showing and automating
// the values from before the program. And on a thread that is not its message
// thread it keeps the values for the next processed block, so a host that reads
// them before it processes again (a JUCE 7 build on Linux with no window open,
// where the client's message thread is its own) sees the old ones: there the
// caller waits a moment for the message thread to tell the host.
class HostValueRefresh final : private juce::AsyncUpdater
{
public:
    explicit HostValueRefresh (juce::AudioProcessor& processorToRefresh);
    ~HostValueRefresh() override;

    // After the values changed. Never waits on the thread that renders audio.
    void valuesChanged();

    // Called at the start of each block, so that thread is known.
    void noteAudioThread() noexcept
    {
        audioThread.store (juce::Thread::getCurrentThreadId(), std::memory_order_relaxed);
    }

    // How long a caller off the message thread waits for the host to be told.
    static constexpr int maxWaitMs = 100;

private:
    void handleAsyncUpdate() override;

    juce::AudioProcessor& processor;
    std::atomic<juce::Thread::ThreadID> audioThread{ nullptr };

    std::mutex mutex;
    std::condition_variable told;
    juce::uint64 requested = 0, completed = 0;
};
