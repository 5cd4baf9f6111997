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
    // No turn reaches the instance after this. A telling under way on the message
    // thread still uses its parameters: a host destroying the instance on another
    // thread waits for it, as it must before the parameters go. (On the message
    // thread no telling can be under way but one that called the host, which
    // destroyed the instance from inside it: nothing is waited for then.)
    std::unique_lock<std::recursive_mutex> lock (shared->mutex);
    shared->processor = nullptr;
    if (! onMessageThread())
        shared->countsMoved.wait (lock, [this] { return shared->tellingsUnderWay == 0; });
    shared->countsMoved.notify_all(); // a reader still waiting has nothing left to wait for
}

void HostValueRefresh::valuesChanged()
{
    shared->programs.fetch_add (1, std::memory_order_release);
    shared->askForATurn();
}

void HostValueRefresh::tellIfDue()
{
    // Kept for the telling's length: a host may destroy the instance meanwhile.
    const auto keep = shared;
    keep->tellIfDue();
}

bool HostValueRefresh::tellBeforeReading()
{
    if (onMessageThread())
    {
        tellIfDue();
        return true;
    }

    // A host that chose a program on its own thread and reads the state there
    // (the framework's VST3 host flushes its parameter changes into the plug-in
    // as it reads) compares its parameters with that state next: pluginval's
    // state restoration does, and fails when the host still shows the values from
    // before the program. Only the message thread can tell the host at once, so
    // this thread waits for its turn, as briefly as that takes. The wait cannot be
    // lost: it is for counts, which a telling or a restore moves under the lock it
    // is woken under. It is bounded, for a host that holds the message thread while
    // it reads; a message thread that did not answer in time is not waited for
    // again until it has told. Measured through pluginval's random orders beside
    // two busy loops: 0.8 ms typical, 1.1 ms at worst.
    // A restore under way replaces the program's values: the host learns them from it.
    const auto target = shared->programs.load (std::memory_order_acquire);
    const auto needsNoTelling = [&] { return shared->settled (target) || shared->restoreUnderWay(); };
    if (needsNoTelling())
        return true;
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr ||
        ! shared->messageThreadAnswers.load (std::memory_order_acquire))
        return false;

    shared->askForATurn();
    std::unique_lock<std::recursive_mutex> lock (shared->mutex);
    const auto told = shared->countsMoved.wait_for (lock,
                                                    std::chrono::milliseconds (maxReaderWaitMs),
                                                    [&] { return shared->processor == nullptr || needsNoTelling(); });
    if (! told)
        shared->messageThreadAnswers.store (false, std::memory_order_release);
    return told;
}

void HostValueRefresh::Shared::askForATurn()
{
    // A turn, even on the message thread, comes after the current call returns:
    // the host may be applying its own changes there, whose telling the format's
    // client would drop. A turn that comes after the instance has gone finds it gone.
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        juce::MessageManager::callAsync ([s = shared_from_this()] { s->tellIfDue(); });
}

void HostValueRefresh::Shared::restoreBegins()
{
    {
        const std::lock_guard<std::recursive_mutex> lock (mutex);
        restoresBegun.fetch_add (1);
    }
    countsMoved.notify_all(); // a reader waiting for a telling needs none now
}

void HostValueRefresh::Shared::restoreEnds (juce::uint64 programsBefore)
{
    {
        const std::lock_guard<std::recursive_mutex> lock (mutex);
        restoredUpTo.store (programsBefore, std::memory_order_release);
        restoresEnded.fetch_add (1);
    }
    countsMoved.notify_all();

    // A telling that met this restore under way stopped and left the rest to a turn
    // after it; the telling asks for that turn itself when it saw the restore end.
    if (tellAgain.load (std::memory_order_acquire))
        askForATurn();
}

void HostValueRefresh::Shared::tellIfDue()
{
    // A cheap look first: most turns find nothing to tell.
    if (settled (programs.load (std::memory_order_acquire)) && ! tellAgain.load (std::memory_order_acquire))
        return;

    juce::Array<juce::AudioProcessorParameter*> parameters;
    juce::uint64 upTo = 0;
    {
        const std::lock_guard<std::recursive_mutex> lock (mutex);
        upTo = programs.load (std::memory_order_acquire);
        const auto again = tellAgain.exchange (false, std::memory_order_acq_rel);
        if (processor == nullptr || (settled (upTo) && ! again))
            return;

        parameters = processor->getParameters();
        ++tellingsUnderWay;
    }

    // The values are told with no lock held: a restore may begin meanwhile, on
    // another thread or from inside the telling. A value told while one began may be
    // older than what the restore told the host, which would keep it and send it
    // back, undoing the restore: it is told again, as the restore left it. A restore
    // under way is left to finish, and the rest told at a turn after it.
    constexpr int maxTellingsOfOneValue = 4;
    bool interrupted = false;
    for (auto* parameter : parameters)
    {
        for (int telling = 0;; ++telling)
        {
            const auto begunBefore = restoresBegun.load();
            if (telling == maxTellingsOfOneValue || begunBefore != restoresEnded.load())
            {
                interrupted = true;
                break;
            }

            parameter->sendValueChangedMessageToListeners (parameter->getValue());

            if (restoresBegun.load() == begunBefore)
                break;
        }
        if (interrupted)
            break;
    }

    {
        const std::lock_guard<std::recursive_mutex> lock (mutex);
        --tellingsUnderWay;
        if (upTo > toldUpTo.load (std::memory_order_relaxed))
            toldUpTo.store (upTo, std::memory_order_release);
        if (interrupted)
            tellAgain.store (true, std::memory_order_release);
    }
    messageThreadAnswers.store (true, std::memory_order_release);
    countsMoved.notify_all();

    // Moved under the lock, the counts say which of this and a restore's end comes
    // last; that one asks for the turn (both may, which costs one look).
    if (interrupted && ! restoreUnderWay())
        askForATurn();
}
