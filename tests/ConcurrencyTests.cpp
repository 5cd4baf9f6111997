#include "PluginEditor.h"
#include "helpers/FakeHost.h"
#include "helpers/TestHelpers.h"
#include "helpers/WindowParts.h"
#include "ui/LabeledKnob.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <iostream>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

using namespace testing_helpers;

// The threads a host runs at once: the audio thread processing, another thread
// switching programs and saving and restoring state, and the message thread
// opening and closing the editor and dragging its knobs. Under ThreadSanitizer
// this shows the sharing is safe; in any build, that the three overlapped and left
// the processor whole: finite audio, a state that reads back as it restores, a note
// that sounds. A soak of seconds, run once where the others run over and over.
TEST (ConcurrencySoak, AudioHostAndMessageThreadsShareTheProcessorSafely)
{
    auto processor = makePreparedProcessor (48000.0, 256);
    std::atomic<bool> running{ true };
    std::atomic<int> blocks{ 0 };
    std::atomic<bool> audioWasSane{ true };
    std::atomic<int> hostCycles{ 0 };

    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, 256);
            juce::Random random (1);
            while (running)
            {
                auto midi = random.nextInt (8) == 0 ? noteOn (24 + random.nextInt (48)) : juce::MidiBuffer();
                processor->processBlock (buffer, midi);
                audioWasSane = audioWasSane && allFinite (buffer);
                ++blocks;
            }
        });

    std::thread host (
        [&]
        {
            juce::Random random (2);
            juce::MemoryBlock state;
            while (running)
            {
                processor->setCurrentProgram (random.nextInt (6));
                processor->getStateInformation (state);
                processor->setStateInformation (state.getData(), (int) state.getSize());
                (void) processor->getCurrentProgram();
                ++hostCycles;
            }
        });

    juce::Random random (3);
    for (int cycle = 0; cycle < 30; ++cycle)
    {
        std::unique_ptr<RumoEditor> editor (dynamic_cast<RumoEditor*> (processor->createEditor()));

        for (int drag = 0; drag < 20; ++drag)
        {
            auto& knob = knobOf (*editor, Params::specs()[(size_t) random.nextInt (7)].id);
            knob.slider.startedDragging();
            knob.slider.setValue (knob.slider.proportionOfLengthToValue (random.nextDouble()),
                                  juce::sendNotificationSync);
            knob.slider.stoppedDragging();
            editor->tick();
            meterOf (*editor).tick();
        }

        juce::Image image (juce::Image::RGB, 720, 400, true);
        juce::Graphics g (image);
        editor->paintEntireComponent (g, true);

        processor->editorBeingDeleted (editor.get());
        editor.reset();
    }

    running = false;
    audio.join();
    host.join();

    EXPECT_GT (blocks.load(), 10);
    EXPECT_GT (hostCycles.load(), 0) << "the host's thread ran beside the editors";
    EXPECT_TRUE (audioWasSane);
    EXPECT_EQ (processor->getActiveEditor(), nullptr);

    juce::MemoryBlock state, again;
    processor->getStateInformation (state);
    auto restored = makePreparedProcessor (48000.0, 256);
    restored->setStateInformation (state.getData(), (int) state.getSize());
    restored->getStateInformation (again);
    EXPECT_EQ (again, state) << "the state left behind restores as it reads";

    juce::AudioBuffer<float> buffer (2, 2048);
    buffer.clear();
    auto note = noteOn (36);
    processor->processBlock (buffer, note);
    EXPECT_TRUE (allFinite (buffer));
    EXPECT_GT (buffer.getMagnitude (0, 0, 2048), 0.01f) << "a note after it all sounds";
}

// The host's values told on the message thread while a host's thread applies
// programs and another restores states: under ThreadSanitizer this shows the
// counts and the lock they share race on nothing; in any build, that the three
// overlapped and the counts came out whole, so a program chosen after them all is
// told to the host.
TEST (Concurrency, TellingTheHostMeetsProgramsAndRestoresSafely)
{
    fake_host::ThreeValues processor;
    HostValueRefresh refresh (processor);
    std::atomic<bool> running{ true };
    std::atomic<int> programsChosen{ 0 }, restoresDone{ 0 };

    std::thread programs (
        [&]
        {
            for (int i = 0; running; ++i)
            {
                processor.set ({ 0.1f, 0.2f, static_cast<float> (i % 10) / 10.0f });
                refresh.valuesChanged();
                ++programsChosen;
            }
        });
    std::thread restores (
        [&]
        {
            for (int i = 0; running; ++i)
            {
                refresh.restoreState ([&] { processor.set ({ 0.7f, 0.8f, static_cast<float> (i % 10) / 10.0f }); });
                ++restoresDone;
            }
        });

    for (int turn = 0; turn < 20000 || programsChosen == 0 || restoresDone == 0; ++turn)
        refresh.tellIfDue();

    running = false;
    programs.join();
    restores.join();

    fake_host::FakeHost host (processor);
    fake_host::chooseProgram (processor, refresh, fake_host::Thread::other, { 0.3f, 0.6f, 0.9f });
    refresh.tellIfDue();
    EXPECT_EQ (host.shown, processor.values());
    EXPECT_GT (host.toldOnMessageThread.load(), 0);
}

// A host that restores a state on its own thread while holding a lock of its
// own, while the message thread tells the host's listeners, which take that
// lock: the telling calls the listeners outside the refresh's lock, so the
// restore goes through and the listeners get the host's lock after it. (The
// restore here replaces the values without notifying anyone, so that only the
// refresh's lock stands between the two threads.) In the other order of
// locking this deadlocks; a deadlock here aborts the run, naming it.
TEST (Concurrency, TellingTheHostHoldsNoLockARestoreNeeds)
{
    fake_host::ThreeValues processor;
    fake_host::FakeHost host (processor);
    HostValueRefresh refresh (processor);
    std::mutex hostLock;
    std::atomic<bool> hostLocked{ false }, listenerWaiting{ false };

    fake_host::chooseProgram (processor, refresh, fake_host::Thread::other, { 0.9f, 0.8f, 0.7f });

    static thread_local bool telling = false;
    host.whenTold = [&] (int)
    {
        if (! telling)
            return;
        listenerWaiting = true;
        const std::lock_guard<std::mutex> lock (hostLock);
    };

    auto finished = std::async (std::launch::async,
                                [&]
                                {
                                    std::thread restorer (
                                        [&]
                                        {
                                            const std::lock_guard<std::mutex> lock (hostLock);
                                            hostLocked = true;
                                            while (! listenerWaiting)
                                                std::this_thread::yield();
                                            refresh.restoreState (
                                                [&]
                                                {
                                                    for (auto* parameter : processor.getParameters())
                                                        parameter->setValue (0.25f);
                                                });
                                        });
                                    while (! hostLocked)
                                        std::this_thread::yield();

                                    std::thread teller (
                                        [&]
                                        {
                                            telling = true;
                                            refresh.tellIfDue();
                                        });
                                    teller.join();
                                    restorer.join();
                                });

    if (finished.wait_for (std::chrono::seconds (20)) != std::future_status::ready)
    {
        std::cerr << "deadlock: the telling waits for the host's lock, the restore for the refresh's" << std::endl;
        std::abort();
    }
    EXPECT_EQ (processor.values(), std::vector<float> (3, 0.25f));
}

// The other order: a host reads the state on its thread while holding its lock,
// with a program not yet told, while another of its threads restores a state whose
// notifications reach a listener that takes that lock. The restore tells the
// listeners holding no lock the reader takes, and the reader does not wait for a
// telling the restore makes needless. In the other order of locking this deadlocks.
TEST (Concurrency, ARestoreTellsTheHostUnderNoLockAReaderTakes)
{
    fake_host::ThreeValues processor;
    fake_host::FakeHost host (processor);
    HostValueRefresh refresh (processor);
    std::mutex hostLock;
    std::atomic<bool> hostLocked{ false }, listenerWaiting{ false }, answered{ false };

    fake_host::chooseProgram (processor, refresh, fake_host::Thread::other, { 0.9f, 0.8f, 0.7f });

    static thread_local bool restoringHere = false;
    host.whenTold = [&] (int)
    {
        if (! restoringHere)
            return;
        listenerWaiting = true;
        const std::lock_guard<std::mutex> lock (hostLock);
    };

    auto finished = std::async (std::launch::async,
                                [&]
                                {
                                    std::thread reader (
                                        [&]
                                        {
                                            const std::lock_guard<std::mutex> lock (hostLock);
                                            hostLocked = true;
                                            while (! listenerWaiting)
                                                std::this_thread::yield();
                                            answered = refresh.tellBeforeReading();
                                        });
                                    while (! hostLocked)
                                        std::this_thread::yield();

                                    std::thread restorer (
                                        [&]
                                        {
                                            restoringHere = true;
                                            host.restore (refresh, { 0.25f, 0.25f, 0.25f });
                                        });
                                    reader.join();
                                    restorer.join();
                                });

    if (finished.wait_for (std::chrono::seconds (20)) != std::future_status::ready)
    {
        std::cerr << "deadlock: the restore waits for the host's lock, the reader for the refresh's" << std::endl;
        std::abort();
    }
    EXPECT_TRUE (answered) << "a restore under way makes the telling needless";
    EXPECT_EQ (processor.values(), std::vector<float> (3, 0.25f));
    EXPECT_EQ (host.shown, processor.values());
}

// A reader on a host's thread returns once the message thread has told the
// host, or once a restored state has made the telling needless: it waits for
// counts, so no wake-up is lost, whichever comes first, and never for its bound.
TEST (Concurrency, AStateReadOffTheMessageThreadWaitsForTheTellingOrARestoreAndNoLonger)
{
    fake_host::ThreeValues processor;
    fake_host::FakeHost host (processor);
    HostValueRefresh refresh (processor);

    const auto readElsewhere = [&] (const std::function<void()>& messageThreadMeanwhile)
    {
        std::atomic<bool> done{ false }, toldInTime{ false };
        std::atomic<int> toldWhenDone{ -1 };
        std::thread reader (
            [&]
            {
                toldInTime = refresh.tellBeforeReading();
                toldWhenDone = host.toldOnMessageThread.load();
                done = true;
            });
        messageThreadMeanwhile();
        while (! done)
            refresh.tellIfDue();
        reader.join();
        EXPECT_TRUE (toldInTime) << "woken, not timed out";
        return toldWhenDone.load();
    };

    fake_host::chooseProgram (processor, refresh, fake_host::Thread::other, { 0.9f, 0.9f, 0.9f });
    EXPECT_EQ (readElsewhere ([&] { host.restore (refresh, { 0.2f, 0.3f, 0.4f }); }), 0) << "a restore, no telling";

    fake_host::chooseProgram (processor, refresh, fake_host::Thread::other, { 0.9f, 0.8f, 0.7f });
    EXPECT_GT (readElsewhere ([] {}), 0) << "told before the reader went on";
    EXPECT_EQ (host.shown, processor.values());
}

// A host that destroys the instance on its thread holding a lock of its own, while
// the message thread tells the host's listeners, which take that lock: from the
// first value told (the listener waits inside the telling's call) or from the
// second (the telling may be between two calls). The instance goes without
// waiting for the listener, and the telling makes no call after it. Waiting for the
// telling deadlocks here; a deadlock aborts the run, naming it.
TEST (Concurrency, DestroyingTheInstanceUnderTheHostsLockWaitsForNoTelling)
{
    for (const int lockedFromCall : { 1, 2 })
    {
        fake_host::ThreeValues processor;
        fake_host::FakeHost host (processor);
        auto refresh = std::make_unique<HostValueRefresh> (processor);
        std::mutex hostLock;
        std::atomic<bool> hostLocked{ false }, destroyed{ false };
        std::atomic<int> calls{ 0 };

        fake_host::chooseProgram (processor, *refresh, fake_host::Thread::other, { 0.9f, 0.8f, 0.7f });

        static thread_local bool telling = false;
        host.whenTold = [&] (int)
        {
            if (telling && ++calls >= lockedFromCall)
            {
                const std::lock_guard<std::mutex> lock (hostLock);
            }
        };

        auto finished = std::async (std::launch::async,
                                    [&]
                                    {
                                        auto* told = refresh.get();
                                        std::thread destroyer (
                                            [&]
                                            {
                                                const std::lock_guard<std::mutex> lock (hostLock);
                                                hostLocked = true;
                                                while (calls == 0)
                                                    std::this_thread::yield();
                                                refresh.reset();
                                                destroyed = true;
                                            });
                                        while (! hostLocked)
                                            std::this_thread::yield();

                                        std::thread teller (
                                            [&]
                                            {
                                                telling = true;
                                                told->tellIfDue();
                                            });
                                        teller.join();
                                        destroyer.join();
                                    });

        if (finished.wait_for (std::chrono::seconds (20)) != std::future_status::ready)
        {
            std::cerr << "deadlock: the instance's going waits for the telling, the telling for the host's lock"
                      << std::endl;
            std::abort();
        }
        EXPECT_TRUE (destroyed);
        EXPECT_LE (calls.load(), lockedFromCall) << "a call to the host after the instance went";
    }
}

// A host that restores a state on one thread while a listener of that restore
// waits for a restore on another of its threads: neither holds a lock of ours
// while the host's listeners run, so both go through. (The other restore sets the
// values the first has set already: the framework holds a parameter's own lock
// while it tells that parameter's listeners.) Restores kept one at a time deadlock
// here; a deadlock aborts the run, naming it.
TEST (Concurrency, ARestoreHoldsNoLockAnotherRestoreNeeds)
{
    fake_host::ThreeValues processor;
    fake_host::FakeHost host (processor);
    HostValueRefresh refresh (processor);

    static thread_local bool firstRestore = false;
    bool waitedForTheOther = false;
    host.whenTold = [&] (int index)
    {
        if (firstRestore && index == 2 && ! std::exchange (waitedForTheOther, true))
            std::thread ([&] { refresh.restoreState ([&] { processor.set ({ 0.6f, 0.6f }); }); }).join();
    };

    auto finished = std::async (std::launch::async,
                                [&]
                                {
                                    firstRestore = true;
                                    refresh.restoreState ([&] { processor.set ({ 0.2f, 0.3f, 0.4f }); });
                                });

    if (finished.wait_for (std::chrono::seconds (20)) != std::future_status::ready)
    {
        std::cerr << "deadlock: the first restore's listener waits for the second, the second for the first's lock"
                  << std::endl;
        std::abort();
    }
    EXPECT_TRUE (waitedForTheOther);
    const std::vector<float> eachRestoresValuesInOrder{ 0.6f, 0.6f, 0.4f };
    for (size_t i = 0; i < eachRestoresValuesInOrder.size(); ++i)
        EXPECT_NEAR (processor.values()[i], eachRestoresValuesInOrder[i], 1.0e-6f) << i;
}
