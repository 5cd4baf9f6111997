#include "helpers/FakeHost.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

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
    for (const auto where : { Thread::message, Thread::other, Thread::audio })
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

// A reader on another thread returns once the message thread has told the host,
// or once a restored state has made the telling needless: it waits for counts,
// so no wake-up is lost, whichever comes first.
TEST_F (Refresh, AStateReadElsewhereWaitsForTheTellingOrARestoreAndNoLonger)
{
    const auto readElsewhere = [&] (const std::function<void()>& messageThreadMeanwhile)
    {
        std::atomic<bool> done{ false };
        std::atomic<int> toldWhenDone{ -1 };
        const auto start = std::chrono::steady_clock::now();
        std::thread reader (
            [&]
            {
                refresh.tellBeforeReading();
                toldWhenDone = host.toldOnMessageThread.load();
                done = true;
            });
        messageThreadMeanwhile();
        while (! done)
            refresh.tellIfDue();
        reader.join();
        EXPECT_LT (std::chrono::steady_clock::now() - start,
                   std::chrono::milliseconds (HostValueRefresh::maxReaderWaitMs))
            << "woken, not timed out";
        return toldWhenDone.load();
    };

    chooseProgram (processor, refresh, Thread::other, { 0.9f, 0.9f, 0.9f });
    EXPECT_EQ (readElsewhere ([&] { host.restore (refresh, { 0.2f, 0.3f, 0.4f }); }), 0) << "a restore, no telling";

    chooseProgram (processor, refresh, Thread::other, { 0.9f, 0.8f, 0.7f });
    EXPECT_GT (readElsewhere ([] {}), 0) << "told before the reader went on";
    EXPECT_EQ (host.shown, processor.values());
}
