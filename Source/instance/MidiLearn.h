#pragma once

#include "dsp/ControllerInbox.h"
#include "instance/InstanceState.h"
#include "state/ControllerBindings.h"
#include "state/EditHistory.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <mutex>

// MIDI learn: controllers bound to the seven parameters, moving them as the host
// sees them, and to the panels' numeric settings, moving them through the
// instance's state. The audio thread only hears the controllers (into the inbox);
// the message thread looks at what they did and moves the targets, each run of a
// controller's moves one gesture (so one step of the window's history), ending
// once the controller has rested for gestureEndLooks looks. A setting spreads
// its values, in order, over the controller's 0 to 127.
//
// Pick-up: a bound controller moves its target only once it has reached or
// passed the target's value (within half a controller step), so a controller
// far from the value makes nothing jump. A target moved by anything else
// (the knob, the host, a preset) waits for its controller to pass it again.
//
// Threads: learn, forget and look are the message thread's; getBindings and
// restore any thread's but the audio thread's, which reaches only the inbox. The
// timer is started and stopped on the message thread alone, which runs while
// anything is bound: a restore elsewhere (a host's own thread) asks the message
// thread to start it, so a look that stops it as the bindings arrive is followed
// by one that starts it again. Inside a plug-in's bundle the message thread is the
// format client's, which wakes only for what is posted to it and for timers.
class MidiLearn : private juce::Timer
{
public:
    // An instance that keeps its own bindings (the Standalone app's) reads them
    // from the user's settings file and writes them there on every change; a
    // restored state leaves them as they are. Any other instance keeps them in
    // its state alone.
    // Without the state and its history, bound settings move nothing.
    MidiLearn (juce::AudioProcessor& processor,
               bool keepsItsOwn,
               InstanceState* settings = nullptr,
               EditHistory* history = nullptr);
    ~MidiLearn() override;

    static constexpr int lookEveryMs = 20;
    static constexpr int gestureEndLooks = 25;

    ControllerInbox& getInbox() noexcept { return inbox; }

    // The next controller heard is bound to the target (ControllerBindings' numbering).
    void learn (int target);
    void forget (int target);
    // The target waiting for a controller, or -1.
    int learning() const noexcept { return learningTarget; }

    ControllerBindings getBindings() const;
    void restore (const ControllerBindings& bindings);

    // What the controllers did since the last look, onto the parameters. The timer
    // looks every lookEveryMs while there is anything to look for.
    void look();

private:
    struct Follow
    {
        int last = -1; // the controller's last value seen, or -1
        bool pickedUp = false;
        float setTo = -1.0f; // the value it last gave the parameter
        bool inGesture = false;
        int restingLooks = 0;
    };

    void timerCallback() override { look(); }
    // Learnt or forgotten in the window, rather than restored: kept, in an instance that keeps its own.
    void set (const ControllerBindings& bindings, bool learnt);
    void follow (int parameter, juce::AudioProcessorParameter& param, const ControllerInbox::Moves& moves);
    void follow (int target, const Settings::Spec& setting, const ControllerInbox::Moves& moves);
    // Whether the moves reached or passed a position on the controller's 0 to 127.
    static bool passes (const Follow& f, const ControllerInbox::Moves& moves, float position);
    void endGesture (int target);
    void keepLooking();

    // What a restore on another thread asks the message thread, which may come
    // after the instance has gone: the instance until then, under the mutex.
    struct Asking
    {
        std::mutex mutex;
        MidiLearn* learning = nullptr;
    };
    const std::shared_ptr<Asking> asking = std::make_shared<Asking>();

    juce::AudioProcessor& processor;
    const bool keepsItsOwn;
    InstanceState* const settings;
    EditHistory* const history;
    ControllerInbox inbox;

    mutable juce::SpinLock bindingsLock; // the message thread and the host's state calls
    ControllerBindings bindings;
    std::atomic<juce::uint32> changes{ 0 };

    // The message thread's.
    juce::uint32 changesSeen = 0;
    ControllerBindings following;
    std::array<Follow, ControllerBindings::numTargets> follows{};
    int learningTarget = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiLearn)
};
