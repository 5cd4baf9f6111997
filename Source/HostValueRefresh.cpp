/*
 * Sends every parameter's present value to its listeners again, from the message thread. Each call
 * to valuesChanged takes a number under the mutex, and handleAsyncUpdate marks a number as
 * completed once it has sent the values. A caller that has to wait is released when its own number
 * is reached or the time runs out, whichever comes first.
 */
#include "HostValueRefresh.h"

#include <chrono>

HostValueRefresh::HostValueRefresh (juce::AudioProcessor& processorToRefresh)
    : processor (processorToRefresh)
{
}

// An update still queued would otherwise be delivered to a destroyed object.
HostValueRefresh::~HostValueRefresh() { cancelPendingUpdate(); }

void HostValueRefresh::valuesChanged()
{
    juce::uint64 request = 0;
    {
        const std::lock_guard<std::mutex> lock (mutex);
        request = ++requested;
    }
    triggerAsyncUpdate();

    // Waiting needs a message thread that runs, and is never done on the audio thread.
    const auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    const auto thisThread = juce::Thread::getCurrentThreadId();

    if (messageManager == nullptr || messageManager->isThisTheMessageThread() ||
        thisThread == audioThread.load (std::memory_order_relaxed))
        return;

    std::unique_lock<std::mutex> lock (mutex);
    told.wait_for (lock, std::chrono::milliseconds (maxWaitMs), [&] { return completed >= request; });
}

void HostValueRefresh::handleAsyncUpdate()
{
    juce::uint64 request = 0;
    {
        const std::lock_guard<std::mutex> lock (mutex);
        // Read before the values are sent: a request made during the loop gets a higher number,
        // and its caller waits for the next pass.
        request = requested;
    }

    for (auto* param : processor.getParameters())
        param->sendValueChangedMessageToListeners (param->getValue());

    {
        const std::lock_guard<std::mutex> lock (mutex);
        completed = request;
    }
    told.notify_all();
}
