#include "host/HostValueRefresh.h"

#include <algorithm>

HostValueRefresh::HostValueRefresh (juce::AudioProcessor& processorToRefresh)
    : processor (processorToRefresh)
{
    startTimerHz (checksPerSecond);
}

HostValueRefresh::~HostValueRefresh() { stopTimer(); }

void HostValueRefresh::tellBeforeReading()
{
    const auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    if (messageManager != nullptr && messageManager->isThisTheMessageThread())
        tellIfDue();
}

void HostValueRefresh::tellIfDue()
{
    // A cheap look first: most checks find nothing to tell.
    const auto set = programs.load (std::memory_order_acquire);
    if (set <= std::max (toldUpTo, restoredUpTo.load (std::memory_order_acquire)))
        return;

    const juce::ScopedLock lock (tellingOrRestoring);
    toldUpTo = programs.load (std::memory_order_acquire);
    if (toldUpTo <= restoredUpTo.load (std::memory_order_acquire))
        return;

    for (auto* param : processor.getParameters())
        param->sendValueChangedMessageToListeners (param->getValue());
}
