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
    : shared (std::make_shared<Shared> (processorToRefresh))
{
}

HostValueRefresh::~HostValueRefresh()
{
    // Waits for a telling under way, after which no turn reaches the instance.
    {
        const juce::ScopedLock lock (shared->tellingOrRestoring);
        shared->processor = nullptr;
    }
    shared->wakeReaders();
}

void HostValueRefresh::valuesChanged()
{
    shared->programs.fetch_add (1, std::memory_order_release);
    if (! insideBlock())
        askForATurn();
}

bool HostValueRefresh::insideBlock() const noexcept
{
    return juce::Thread::getCurrentThreadId() == shared->blockThread.load (std::memory_order_relaxed);
}

void HostValueRefresh::askForATurn()
{
    // A turn, even on the message thread, comes after the current call returns:
    // the host may be applying its own changes there, whose telling the format's
    // client would drop. A turn that comes after the instance has gone finds it gone.
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        juce::MessageManager::callAsync ([s = shared] { s->tellIfDue(); });
}

void HostValueRefresh::tellBeforeReading()
{
    if (onMessageThread())
    {
        tellIfDue();
        return;
    }

    // A host that chose a program on its own thread and now reads the state on it
    // (the framework's VST3 host flushes its parameter changes into the plug-in
    // there) reads its parameters next, expecting the program's values. Only the
    // message thread can tell the host of them at once, so this thread waits for
    // it. The wait cannot be lost: the reader waits for counts, which a telling
    // or a restore moves before it wakes every reader under the same mutex. It is
    // bounded, for a host that holds something the message thread needs while it
    // reads; a message thread that did not answer in time is not waited for again
    // until it has told.
    const auto target = shared->programs.load (std::memory_order_acquire);
    if (shared->settled (target) || juce::MessageManager::getInstanceWithoutCreating() == nullptr ||
        ! shared->messageThreadAnswers.load (std::memory_order_acquire) || insideBlock())
        return;

    askForATurn();

    std::unique_lock<std::mutex> lock (shared->readersMutex);
    if (! shared->readersWoken.wait_for (
            lock, std::chrono::milliseconds (maxReaderWaitMs), [&] { return shared->settled (target); }))
        shared->messageThreadAnswers.store (false, std::memory_order_release);
}

void HostValueRefresh::Shared::tellIfDue()
{
    // A cheap look first: most checks find nothing to tell.
    if (settled (programs.load (std::memory_order_acquire)))
        return;

    {
        const juce::ScopedLock lock (tellingOrRestoring);
        if (processor == nullptr)
            return;

        const auto upTo = programs.load (std::memory_order_acquire);
        if (! settled (upTo))
            for (auto* param : processor->getParameters())
                param->sendValueChangedMessageToListeners (param->getValue());

        toldUpTo.store (upTo, std::memory_order_release);
    }
    messageThreadAnswers.store (true, std::memory_order_release);
    wakeReaders();
}

void HostValueRefresh::Shared::wakeReaders()
{
    // Taking the mutex orders this after a reader's check of the counts: a reader
    // either saw them moved or is already waiting to be woken.
    {
        const std::lock_guard<std::mutex> lock (readersMutex);
    }
    readersWoken.notify_all();
}
