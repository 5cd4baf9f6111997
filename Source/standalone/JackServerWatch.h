#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_events/juce_events.h>

#include <optional>

// Looks for a JACK server again while nothing plays, where the framework's JACK
// device type knows only the server that ran when it was last asked, and its
// device for a server that stopped never plays again: a server that starts or
// comes back is opened when JACK is the user's choice (or nothing was chosen),
// and offered by the notice otherwise. A look decides from what it finds,
// whenever it comes; the interval bounds only how soon a server is noticed.
// Message thread only.
class JackServerWatch : private juce::Timer
{
public:
    static constexpr int intervalMs = 1000;

    explicit JackServerWatch (juce::AudioDeviceManager& devices);
    ~JackServerWatch() override;

    // One look: the timer's. Tells the manager's listeners when anything changed.
    void lookAgain();

private:
    void timerCallback() override { lookAgain(); }

    // The device type in use and the one chosen, as they were when a running
    // server was last offered rather than opened. Asking a server is a client on
    // it that its patchbay shows: one offered is not asked again each second,
    // only once the choice changes or an output has been open.
    juce::String choiceNow() const;
    std::optional<juce::String> offeredWith;

    juce::AudioDeviceManager& devices;
};
