#include "host/HostValueRefresh.h"

#include <vector>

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
    std::unique_lock<std::mutex> lock (shared->mutex);
    shared->processor = nullptr;
    if (! onMessageThread())
        shared->tellingDone.wait (lock, [this] { return shared->tellingsUnderWay == 0; });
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

void HostValueRefresh::tellBeforeReading()
{
    if (onMessageThread())
        tellIfDue();
}

void HostValueRefresh::Shared::askForATurn()
{
    // A turn, even on the message thread, comes after the current call returns:
    // the host may be applying its own changes there, whose telling the format's
    // client would drop. A turn that comes after the instance has gone finds it gone.
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        juce::MessageManager::callAsync ([s = shared_from_this()] { s->tellIfDue(); });
}

void HostValueRefresh::Shared::tellIfDue()
{
    // A cheap look first: most turns find nothing to tell.
    if (settled (programs.load (std::memory_order_acquire)) && ! tellAgain.load (std::memory_order_acquire))
        return;

    juce::Array<juce::AudioProcessorParameter*> parameters;
    std::vector<float> values;
    juce::uint64 upTo = 0, restoresBefore = 0;
    {
        const std::lock_guard<std::mutex> lock (mutex);
        upTo = programs.load (std::memory_order_acquire);
        const auto again = tellAgain.exchange (false, std::memory_order_acq_rel);
        if (processor == nullptr || (settled (upTo) && ! again))
            return;

        parameters = processor->getParameters();
        for (auto* parameter : parameters)
            values.push_back (parameter->getValue());
        restoresBefore = restores;
        ++tellingsUnderWay;
    }

    for (int i = 0; i < parameters.size(); ++i)
        parameters[i]->sendValueChangedMessageToListeners (values[static_cast<size_t> (i)]);

    bool restoredMeanwhile = false;
    {
        const std::lock_guard<std::mutex> lock (mutex);
        --tellingsUnderWay;
        if (upTo > toldUpTo.load (std::memory_order_relaxed))
            toldUpTo.store (upTo, std::memory_order_release);
        restoredMeanwhile = restores != restoresBefore;
        if (restoredMeanwhile)
            tellAgain.store (true, std::memory_order_release);
    }
    tellingDone.notify_all();

    if (restoredMeanwhile)
        askForATurn();
}
