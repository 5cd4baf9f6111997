#pragma once

#include "standalone/AudioOutputNotice.h"

#include <juce_audio_devices/juce_audio_devices.h>

// What the app's device manager is doing about sound, read from the manager and
// its device types, and the choices the app makes for the user: JACK when its
// server runs and nothing else was chosen, and the first outputs on request.
namespace AudioOutputs
{
inline constexpr const char* jack = "JACK";

// A device is open with at least one output channel active.
bool areOpen (juce::AudioDeviceManager& devices);

// Why nothing plays, when nothing does, and what the notice's button would open
// (the device type's default outputs, e.g. JACK's "system", or JACK itself). Asks
// the device types for their devices afresh: JACK's list is its running server's.
using Silence = AudioOutputNotice::Silence;
Silence whyNothingPlays (juce::AudioDeviceManager& devices);

// Opens the current device type's first outputs; false when it has none.
bool openFirstOutputs (juce::AudioDeviceManager& devices);

// Chooses JACK and opens its server's first outputs; false when no server runs.
bool playThroughJack (juce::AudioDeviceManager& devices);

// After the manager has read the saved setup (nullptr when there is none): with
// nothing saved and a JACK server running, plays through JACK; with JACK saved
// and no server, stays on JACK, where the framework would have gone on to
// another device type without a word. The saved choice itself is kept.
void preferJack (juce::AudioDeviceManager& devices, const juce::XmlElement* savedSetup);

// Whether a JACK server runs now: asks it, as a client that comes and goes.
bool jackServerRuns (juce::AudioDeviceManager& devices);

// A JACK device whose server stopped never plays again (its client went with the
// server) and shows a rate of 0 Hz: it is let go, its setup kept for when a
// server runs again. Done before JACK is asked for its devices (see the .cpp).
// True when there was one.
bool letGoOfStoppedJack (juce::AudioDeviceManager& devices);

// With a JACK server running and nothing open, plays through it when it is what
// the user chose (with the setup that played before its server stopped, or the
// saved one) or when nothing was chosen, as when the app starts. False when it
// only offers it: another device type is chosen, or no JACK output is.
bool openJackIfChosen (juce::AudioDeviceManager& devices);
} // namespace AudioOutputs
