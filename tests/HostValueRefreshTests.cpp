#include "helpers/FakeHost.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>
#include <utility>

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
