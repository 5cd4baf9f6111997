#include "host/HostValueRefresh.h"

#include <chrono>

namespace
{
bool onMessageThread() noexcept
{
    const auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    return messageManager != nullptr && messageManager->isThisTheMessageThread();
}
} // namespace

HostValueRefresh::HostValueRefresh (juce::AudioProcessor& processorToRefresh)
    : processor (processorToRefresh)
{
}

HostValueRefresh::~HostValueRefresh()
{
    cancelPendingUpdate();
    stopTimer();
}

void HostValueRefresh::beforeBlock() noexcept
{
    audioThread.store (juce::Thread::getCurrentThreadId(), std::memory_order_relaxed);

    if (restoredSinceLastBlock.load (std::memory_order_relaxed) &&
        restoredSinceLastBlock.exchange (false, std::memory_order_acquire))
        for (auto* param : processor.getParameters())
            param->sendValueChangedMessageToListeners (param->getValue());
}

void HostValueRefresh::valuesChanged()
{
    {
        const std::lock_guard<std::mutex> lock (mutex);
        pending = true;
        urgent = urgent || onMessageThread();
    }
    triggerAsyncUpdate();
}

void HostValueRefresh::tellBeforeReading()
{
    if (onMessageThread())
    {
        tell();
        return;
    }

    if (juce::Thread::getCurrentThreadId() == audioThread.load (std::memory_order_relaxed) ||
        juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return;

    std::unique_lock<std::mutex> lock (mutex);
    if (! pending || ! messageThreadAnswers)
        return;

    urgent = true;
    const auto request = ++requested;
    lock.unlock();
    triggerAsyncUpdate();
    lock.lock();

    messageThreadAnswers =
        told.wait_for (lock, std::chrono::milliseconds (maxWaitMs), [&] { return completed >= request; });
}

void HostValueRefresh::stateRestored()
{
    {
        const std::lock_guard<std::mutex> lock (mutex);
        pending = urgent = false;
    }
    restoredSinceLastBlock.store (true, std::memory_order_release);
}

void HostValueRefresh::handleAsyncUpdate()
{
    std::unique_lock<std::mutex> lock (mutex);
    if (! pending)
        return;

    if (! urgent)
    {
        startTimer (settleMs);
        return;
    }

    lock.unlock();
    tell();
}

void HostValueRefresh::timerCallback()
{
    stopTimer();
    tell();
}

void HostValueRefresh::tell()
{
    juce::uint64 request = 0;
    {
        const std::lock_guard<std::mutex> lock (mutex);
        if (! pending)
            return;

        pending = urgent = false;
        request = requested;
    }

    for (auto* param : processor.getParameters())
        param->sendValueChangedMessageToListeners (param->getValue());

    {
        const std::lock_guard<std::mutex> lock (mutex);
        completed = std::max (completed, request);
        messageThreadAnswers = true;
    }
    told.notify_all();
}
