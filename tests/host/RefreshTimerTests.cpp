// The refresh's turns on a running message loop, which only this program runs.

#include "helpers/FakeHost.h"

#include <gtest/gtest.h>

using namespace fake_host;

TEST (HostValueRefreshTurns, TellWithoutBeingAskedAndNotAfterTheInstanceIsGone)
{
    ThreeValues processor;
    FakeHost host (processor);
    {
        HostValueRefresh refresh (processor);
        chooseProgram (processor, refresh, Thread::other, { 0.9f, 0.8f, 0.7f });

        // However long the message thread takes to come round, it tells then.
        for (int turn = 0; turn < 500 && host.shown != processor.values(); ++turn)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        EXPECT_EQ (host.shown, processor.values());

        chooseProgram (processor, refresh, Thread::other, { 0.1f, 0.2f, 0.3f });
    }

    // Gone with a telling due: the turn it asked for finds it gone.
    const auto told = host.toldOnMessageThread.load();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    EXPECT_EQ (host.toldOnMessageThread, told);
}
