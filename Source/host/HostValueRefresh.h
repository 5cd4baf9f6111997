#pragma once

// host/: what the processor does for the format's client beyond the framework's
// own plumbing.

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// Tells the host every parameter's value again, from the message thread, after a
// program has set them.
//
// Why the message thread: a program sets the values with the host told of each
// change, and the LV2 and CLAP clients pass that on from any thread (with their
// next block, or a flush they ask the host for). The VST3 client passes a change
// on at once only on its message thread; on any other thread it keeps the value
// for the next processed block. On Linux that message thread is, until the host
// shows the editor, a thread of the client's own, so a host choosing a program
// from its own thread shows the values from before it until then. A restored
// state needs no telling in any format: the VST3 host reads every value afresh
// after it, the others take the restore's own notifications from any thread.
//
// The threading contract:
// - valuesChanged, after a program set the values: any thread but the audio
//   thread. The message thread tells the values at its next turn, as they are
//   then, once; never inside the call that set them.
// - restoreState: any thread but the audio thread, also from inside the host's
//   listeners. The values are replaced (the host's listeners told of each) with
//   no lock of ours held; the programs counted before it need no telling.
// - tellIfDue, the turn: the message thread only. It calls the host's listeners
//   with no lock of ours held. A restore that begins meanwhile is not undone: a
//   value told while one began is told again as the restore left it, and a turn
//   that meets a restore under way leaves the rest to a turn after it.
// - tellBeforeReading, before the host reads the state: on the message thread it
//   tells a due telling at once. Elsewhere (never the audio thread) it waits for
//   the message thread's turn, at most maxReaderWaitMs, and not at all while a
//   restore is under way; see the .cpp for why no other way exists and what the
//   host sees when the turn comes later. Nothing but the host's own values waits
//   for the turn: the state read is the instance's whatever the wait does.
// - The destructor: any thread, also from inside the host's listeners. It waits
//   for no telling and no listener: a telling makes no call to the host once the
//   instance goes, and a call under way runs inside the parameter's own listener
//   lock, which the framework's parameter state takes as it goes, before the
//   parameters do, so they outlive that call. A turn that comes later finds the
//   instance gone.
class HostValueRefresh final
{
public:
    explicit HostValueRefresh (juce::AudioProcessor& processorToRefresh);
    ~HostValueRefresh();

    void valuesChanged();

    template <typename ReplaceValues>
    void restoreState (ReplaceValues&& replaceValues)
    {
        const RestoreUnderWay restore (*this);
        replaceValues();
    }

    // True when the host has been told (or needs no telling) as the state is read.
    bool tellBeforeReading();

    // What a reader off the message thread waits at most: what a host whose
    // message thread waits for the reader loses, once per instance.
    static constexpr int maxReaderWaitMs = 250;

    void tellIfDue();

private:
    struct Shared;
    std::shared_ptr<Shared> shared;

    // Counts a restore as it begins and as it ends, however it ends (the host may
    // destroy the instance from inside the restore's notifications).
    struct RestoreUnderWay
    {
        explicit RestoreUnderWay (HostValueRefresh& owner);
        ~RestoreUnderWay();

        std::shared_ptr<Shared> shared;
        juce::uint64 programsBefore;

        JUCE_DECLARE_NON_COPYABLE (RestoreUnderWay)
    };
};
