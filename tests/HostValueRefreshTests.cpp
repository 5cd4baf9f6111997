#include "helpers/FakeHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

using namespace fake_host;

namespace
{
struct Refresh : ::testing::Test
{
    ThreeValues processor;
    FakeHost host{ processor };
    HostValueRefresh refresh{ processor };
};
} // namespace

TEST_F (Refresh, TheHostSeesAProgramsValuesWhicheverThreadChoseIt)
{
    for (const auto where : { Thread::message, Thread::other })
    {
        const auto n = static_cast<float> (where) * 0.1f;
        chooseProgram (processor, refresh, where, { 0.1f + n, 0.2f + n, 0.3f + n });
        refresh.tellIfDue();
        EXPECT_EQ (host.shown, processor.values()) << static_cast<int> (where);

        const auto told = host.toldOnMessageThread.load();
        refresh.tellIfDue();
        EXPECT_EQ (host.toldOnMessageThread, told) << "a program is told once";
    }
}

TEST_F (Refresh, ARestoredStateSupersedesAProgramNotYetTold)
{
    chooseProgram (processor, refresh, Thread::other, { 0.9f, 0.9f, 0.9f });
    host.restore (refresh, { 0.2f, 0.3f, 0.4f });

    refresh.tellIfDue();
    EXPECT_EQ (host.toldOnMessageThread, 0) << "nothing of the program left for the host to send back";
    EXPECT_EQ (host.shown, processor.values());

    // A program after the restore is told again.
    chooseProgram (processor, refresh, Thread::other, { 0.7f, 0.7f, 0.7f });
    refresh.tellIfDue();
    EXPECT_EQ (host.shown, processor.values());
}

TEST_F (Refresh, ARestoreAfterTheTellingLeavesTheRestoredValues)
{
    chooseProgram (processor, refresh, Thread::other, { 0.9f, 0.9f, 0.9f });
    refresh.tellIfDue();
    host.restore (refresh, { 0.2f, 0.3f, 0.4f });
    const auto told = host.toldOnMessageThread.load();

    refresh.tellIfDue();
    EXPECT_EQ (host.toldOnMessageThread, told);
    EXPECT_EQ (host.shown, processor.values());
}

TEST_F (Refresh, AStateReadOnTheMessageThreadTellsFirst)
{
    chooseProgram (processor, refresh, Thread::other, { 0.9f, 0.8f, 0.7f });
    refresh.tellBeforeReading();
    EXPECT_EQ (host.shown, processor.values());
}

// A restore that comes in while the host is being told (here from inside the
// telling, as a host may) is not undone by the older value told during it: that
// value is told again, as the restore left it.
TEST_F (Refresh, ARestoreDuringTheTellingIsNotUndoneByIt)
{
    chooseProgram (processor, refresh, Thread::other, { 0.9f, 0.9f, 0.9f });
    bool restored = false;
    host.whenTold = [&] (int index)
    {
        if (index == 0 && ! host.restoring && ! std::exchange (restored, true))
            host.restore (refresh, { 0.2f, 0.3f, 0.4f });
    };

    refresh.tellIfDue();
    EXPECT_EQ (host.shown, processor.values());
    EXPECT_NEAR (processor.values()[0], 0.2f, 1.0e-6f) << "the restored values";
}

// A host that reads the state from inside a restore's notifications, on the
// restoring thread, is answered rather than left waiting on itself.
TEST_F (Refresh, AStateReadFromInsideARestoreIsAnswered)
{
    chooseProgram (processor, refresh, Thread::other, { 0.9f, 0.9f, 0.9f });
    bool read = false, answered = false;
    host.whenTold = [&] (int)
    {
        if (host.restoring && ! std::exchange (read, true))
            answered = refresh.tellBeforeReading();
    };

    host.restore (refresh, { 0.2f, 0.3f, 0.4f });
    EXPECT_TRUE (read);
    EXPECT_TRUE (answered);
    EXPECT_EQ (host.shown, processor.values());
}

// The host may call in again from inside a restore's notifications, on the
// restoring thread: nothing there waits on itself, and the host ends with the values.
TEST_F (Refresh, ARestoresNotificationsMayRestoreChooseOrTakeATurn)
{
    const std::vector<std::pair<const char*, std::function<void()>>> callsFromInside{
        { "a restore", [&] { refresh.restoreState (
                                 [&] {
                                     processor.set ({ 0.6f, 0.6f, 0.6f });
                                 }); } },
        { "a program",
          [&] {
              chooseProgram (processor, refresh, Thread::message, { 0.5f, 0.5f, 0.5f });
          } },
        { "a turn", [&] { refresh.tellIfDue(); } },
    };

    for (const auto& entry : callsFromInside)
    {
        const auto* name = entry.first;
        const auto& callFromInside = entry.second;
        chooseProgram (processor, refresh, Thread::other, { 0.9f, 0.9f, 0.9f });
        bool called = false;
        host.whenTold = [&] (int)
        {
            if (host.restoring && ! std::exchange (called, true))
                callFromInside();
        };
        host.restore (refresh, { 0.2f, 0.3f, 0.4f });
        host.whenTold = nullptr;

        refresh.tellIfDue();
        EXPECT_TRUE (called) << name;
        EXPECT_EQ (host.shown, processor.values()) << name;
    }
}

// A host may destroy the instance from inside a listener the telling calls: the
// telling stops there, and tells nothing of the instance it no longer has.
TEST (RefreshGoing, DestroyedFromInsideItsOwnTellingItTellsNoMore)
{
    ThreeValues processor;
    FakeHost host (processor);
    auto refresh = std::make_unique<HostValueRefresh> (processor);
    chooseProgram (processor, *refresh, Thread::other, { 0.9f, 0.8f, 0.7f });

    int told = 0;
    host.whenTold = [&] (int)
    {
        ++told;
        refresh.reset();
    };
    auto* telling = refresh.get();
    telling->tellIfDue();

    EXPECT_EQ (refresh, nullptr);
    EXPECT_EQ (told, 1);
}

// A reader off the message thread whose message thread never comes round returns
// after the bound, unanswered, and does not wait again until the message thread has
// told; then it waits again, woken by the telling.
TEST_F (Refresh, AReaderWaitsForAMessageThreadThatNeverAnswersOnceAtMost)
{
    using Clock = std::chrono::steady_clock;
    const auto readElsewhere = [&]
    {
        bool told = true;
        const auto start = Clock::now();
        std::thread ([&] { told = refresh.tellBeforeReading(); }).join();
        return std::make_pair (told, Clock::now() - start);
    };
    const auto bound = std::chrono::milliseconds (HostValueRefresh::maxReaderWaitMs);

    chooseProgram (processor, refresh, Thread::other, { 0.9f, 0.8f, 0.7f });
    const auto [toldFirst, firstWait] = readElsewhere();
    EXPECT_FALSE (toldFirst);
    EXPECT_GE (firstWait, bound);

    const auto [toldAgain, secondWait] = readElsewhere();
    EXPECT_FALSE (toldAgain);
    EXPECT_LT (secondWait, bound) << "not waited for again";

    refresh.tellIfDue();
    EXPECT_EQ (host.shown, processor.values()) << "told at the message thread's turn, however late";

    chooseProgram (processor, refresh, Thread::other, { 0.1f, 0.2f, 0.3f });
    std::atomic<bool> done{ false }, told{ false };
    std::thread reader (
        [&]
        {
            told = refresh.tellBeforeReading();
            done = true;
        });
    while (! done)
        refresh.tellIfDue();
    reader.join();
    EXPECT_TRUE (told) << "waited for again once the message thread told";
    EXPECT_EQ (host.shown, processor.values());
}
