#include "host/HostValueRefresh.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace
{
bool onMessageThread() noexcept
{
    const auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    return messageManager != nullptr && messageManager->isThisTheMessageThread();
}
} // namespace

// What a turn uses lives here, shared with the turns asked for, which may come
// after the instance has gone. The counts only grow; each changes under the mutex,
// so that a waiter woken by it cannot miss it, and is read without it for a cheap
// look. The mutex is held for no call out of the refresh.
struct HostValueRefresh::Shared : std::enable_shared_from_this<Shared>
{
    explicit Shared (juce::AudioProcessor& p)
        : processor (&p)
    {
    }

    // True when the programs up to this count need no more telling.
    bool settled (juce::uint64 upTo) const noexcept { return upTo <= toldUpTo.load() || upTo <= restoredUpTo.load(); }
    bool restoreUnderWay() const noexcept { return restoresBegun.load() != restoresEnded.load(); }

    void askForATurn();
    void tellIfDue();
    bool tell (juce::AudioProcessorParameter& parameter);
    void callIsInside();

    struct Call;

    std::atomic<juce::uint64> programs{ 0 };        // programs that set the values, ever
    std::atomic<juce::uint64> restoredUpTo{ 0 };    // of those, the ones a restored state replaced
    std::atomic<juce::uint64> toldUpTo{ 0 };        // ... and the ones told
    std::atomic<juce::uint64> restoresBegun{ 0 };   // restored states, ever, counted as they begin
    std::atomic<juce::uint64> restoresEnded{ 0 };   // ... and as they end
    std::atomic<bool> tellAgain{ false };           // restores overtook or interrupted the last telling
    std::atomic<bool> messageThreadAnswers{ true }; // false after a reader waited in vain

    std::mutex mutex;
    std::condition_variable moved;   // the counts moved, a call got inside, or the instance went
    juce::AudioProcessor* processor; // under the mutex; null once the instance has gone
    int callsNotYetInside = 0;       // under the mutex: see Call
};

// One call from a telling to a parameter's listeners, counted from just before it
// until it is inside that parameter's listener lock, which the framework holds
// while it calls them and which the parameters' state takes as it goes: from then
// on the parameter outlives the call, so the instance's going need not wait for
// the host's listener, only for this short way in. The framework calls this
// listener first, as the one added last, and it takes itself off at once.
struct HostValueRefresh::Shared::Call final : private juce::AudioProcessorParameter::Listener
{
    Call (Shared& s, juce::AudioProcessorParameter& p)
        : shared (s)
        , parameter (p)
    {
        parameter.addListener (this);
    }

    // A call that reached no listener (none can be missed, but the count must end).
    ~Call() override
    {
        if (! inside)
            getInside();
    }

    void parameterValueChanged (int, float) override
    {
        // Another thread's change of the value meanwhile (the audio thread's among
        // them, which must not lock) is not this call.
        if (std::this_thread::get_id() == caller && ! inside)
            getInside();
    }

    void parameterGestureChanged (int, bool) override {}

    void getInside()
    {
        inside = true;
        parameter.removeListener (this);
        shared.callIsInside();
    }

    Shared& shared;
    juce::AudioProcessorParameter& parameter;
    const std::thread::id caller = std::this_thread::get_id();
    bool inside = false;

    JUCE_DECLARE_NON_COPYABLE (Call)
};

HostValueRefresh::HostValueRefresh (juce::AudioProcessor& processorToRefresh)
    : shared (std::make_shared<Shared> (processorToRefresh))
{
}

HostValueRefresh::~HostValueRefresh()
{
    // No call to the host begins after this, and no turn reaches the instance. What
    // is waited for is a call's way into its parameter's lock, never the host's
    // listener: a host may destroy the instance holding a lock its listener, called
    // from the message thread meanwhile, waits for.
    {
        std::unique_lock<std::mutex> lock (shared->mutex);
        shared->processor = nullptr;
        shared->moved.wait (lock, [this] { return shared->callsNotYetInside == 0; });
    }
    shared->moved.notify_all(); // a reader still waiting has nothing left to wait for
}

void HostValueRefresh::valuesChanged()
{
    {
        const std::lock_guard<std::mutex> lock (shared->mutex);
        ++shared->programs;
    }
    shared->askForATurn();
}

void HostValueRefresh::tellIfDue()
{
    // Kept for the telling's length: the host may destroy the instance meanwhile.
    const auto keep = shared;
    keep->tellIfDue();
}

// The count of programs is read before the values are replaced: a program applied
// while they are replaced is told.
HostValueRefresh::RestoreUnderWay::RestoreUnderWay (HostValueRefresh& owner)
    : shared (owner.shared)
    , programsBefore (shared->programs.load())
{
    {
        const std::lock_guard<std::mutex> lock (shared->mutex);
        ++shared->restoresBegun;
    }
    shared->moved.notify_all(); // a reader waiting for a telling needs none now
}

HostValueRefresh::RestoreUnderWay::~RestoreUnderWay()
{
    {
        const std::lock_guard<std::mutex> lock (shared->mutex);
        shared->restoredUpTo = std::max (shared->restoredUpTo.load(), programsBefore);
        ++shared->restoresEnded;
    }
    shared->moved.notify_all();

    // A telling that met this restore under way stopped and left the rest to a turn
    // after it; the telling asks for that turn itself when it saw the restore end.
    if (shared->tellAgain.load())
        shared->askForATurn();
}

bool HostValueRefresh::tellBeforeReading()
{
    if (onMessageThread())
    {
        tellIfDue();
        return true;
    }

    // A host that chose a program on its own thread and reads the state there
    // compares its own values with that state next: the framework's VST3 host
    // passes its pending changes (a program among them) into the plug-in as it reads
    // the state, and pluginval, after restoring that state, expects the values it
    // showed before. Only the message thread can move the host's values before its
    // next block: the VST3 client passes a change made elsewhere on with that block.
    // The state cannot carry the values from before the program instead: it is the
    // instance's sound, which is the program's from the call that chose it. So this
    // thread waits for the message thread's turn, for counts, which a telling or a
    // restore moves under the lock it is woken under, so no wake-up is lost. Without
    // the wait, pluginval's state restoration fails in 6 of the 18 random orders.
    //
    // The wait is bounded: the message thread may be the host's own (once it shows
    // the editor) and waiting for this thread, or held in a listener by a lock this
    // thread holds. A message thread that did not answer in time is not waited for
    // again until it has told. What the host then sees: the state it read is right,
    // and its own values are those from before the program until the message thread's
    // turn or its next block. Measured through pluginval's random orders with a busy
    // loop on every core: 0.6 ms typical, 7 ms at worst in 93 waits.
    // A restore under way replaces the program's values: the host learns them from it.
    const auto target = shared->programs.load();
    const auto needsNoTelling = [&] { return shared->settled (target) || shared->restoreUnderWay(); };
    if (needsNoTelling())
        return true;
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr || ! shared->messageThreadAnswers.load())
        return false;

    shared->askForATurn();
    std::unique_lock<std::mutex> lock (shared->mutex);
    const auto told = shared->moved.wait_for (lock,
                                              std::chrono::milliseconds (maxReaderWaitMs),
                                              [&] { return shared->processor == nullptr || needsNoTelling(); });
    if (! told)
        shared->messageThreadAnswers = false;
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

void HostValueRefresh::Shared::callIsInside()
{
    {
        const std::lock_guard<std::mutex> lock (mutex);
        --callsNotYetInside;
    }
    moved.notify_all();
}

bool HostValueRefresh::Shared::tell (juce::AudioProcessorParameter& parameter)
{
    {
        const std::lock_guard<std::mutex> lock (mutex);
        if (processor == nullptr)
            return false;
        ++callsNotYetInside;
    }
    Call call (*this, parameter);
    parameter.sendValueChangedMessageToListeners (parameter.getValue());
    return true;
}

void HostValueRefresh::Shared::tellIfDue()
{
    // A cheap look first: most turns find nothing to tell.
    if (settled (programs.load()) && ! tellAgain.load())
        return;

    juce::Array<juce::AudioProcessorParameter*> parameters;
    juce::uint64 upTo = 0;
    {
        const std::lock_guard<std::mutex> lock (mutex);
        upTo = programs.load();
        const auto again = tellAgain.exchange (false);
        if (processor == nullptr || (settled (upTo) && ! again))
            return;
        parameters = processor->getParameters();
    }

    // A restore may begin while a value is told, on another thread or from inside
    // the telling. A value told while one began may be older than what the restore
    // told the host, which would keep it and send it back, undoing the restore: it
    // is told again, as the restore left it. A restore under way is left to finish,
    // and the rest told at a turn after it.
    constexpr int maxTellingsOfOneValue = 4;
    enum class Ended
    {
        told,
        interrupted,
        gone
    };
    auto ended = Ended::told;
    for (auto* parameter : parameters)
    {
        for (int telling = 0; ended == Ended::told; ++telling)
        {
            const auto begunBefore = restoresBegun.load();
            if (telling == maxTellingsOfOneValue || begunBefore != restoresEnded.load())
                ended = Ended::interrupted;
            else if (! tell (*parameter))
                ended = Ended::gone;
            else if (restoresBegun.load() == begunBefore)
                break;
        }
        if (ended != Ended::told)
            break;
    }

    if (ended == Ended::gone)
        return;

    {
        const std::lock_guard<std::mutex> lock (mutex);
        if (ended == Ended::told)
            toldUpTo = std::max (toldUpTo.load(), upTo);
        else
            tellAgain = true;
    }
    messageThreadAnswers = true;
    moved.notify_all();

    // Moved under the lock, the counts say which of this and a restore's end comes
    // last; that one asks for the turn (both may, which costs one look).
    if (ended == Ended::interrupted && ! restoreUnderWay())
        askForATurn();
}
