#pragma once

#include "standalone/AudioOutputNotice.h"

#include <juce_audio_devices/juce_audio_devices.h>

// What the app's device manager is doing about sound, read from the manager and
// its device types, and the two choices the app makes for the user: JACK when
// its server runs and nothing was chosen, and the first outputs on request.
namespace AudioOutputs
{
inline constexpr const char* jack = "JACK";

// A device is open with at least one output channel active.
bool areOpen (juce::AudioDeviceManager& devices);

// Why nothing plays, when nothing does, and the outputs the notice's button
// would open (the device type's default, e.g. JACK's "system"). Asks the current
// device type for its devices afresh: JACK's list is its running server's.
struct Silence
{
    AudioOutputNotice::Situation situation = AudioOutputNotice::Situation::noOutput;
    juce::String firstOutputs;
};
Silence whyNothingPlays (juce::AudioDeviceManager& devices);

// Opens the current device type's first outputs; false when it has none.
bool openFirstOutputs (juce::AudioDeviceManager& devices);

// After the manager has read the saved setup (nullptr when there is none): with
// nothing saved and a JACK server running, plays through JACK; with JACK saved
// and no server, stays on JACK, where the framework would have gone on to
// another device type without a word. The saved choice itself is kept.
void preferJack (juce::AudioDeviceManager& devices, const juce::XmlElement* savedSetup);
} // namespace AudioOutputs
