#pragma once

#include "dsp/LastHit.h"
#include "instance/InstanceState.h"
#include "instance/MidiLearn.h"
#include "state/EditHistory.h"
#include "userfiles/InstanceTempFolder.h"

#include <juce_audio_processors/juce_audio_processors.h>

// What the window works on beside the parameters, the keyboard and the meter: the
// instance's state, the undo history of the values and settings, the latest note's
// first moments, and folders for files it hands to other programs (gone with the
// instance). The history's steps are made of the state's snapshots.
class Instance
{
public:
    Instance (juce::AudioProcessor& processor, InstanceState& state);

    InstanceState& getState() noexcept { return state; }
    const InstanceState& getState() const noexcept { return state; }
    EditHistory& getHistory() noexcept { return history; }
    LastHit& getLastHit() noexcept { return lastHit; }
    MidiLearn& getMidiLearn() noexcept { return midiLearn; }
    juce::File newTemporaryFolder() { return tempFolder.newSubfolder(); }

    // The rate the instance plays at; 0 before a host has given one.
    double getSampleRate() const noexcept { return processor.getSampleRate(); }

private:
    juce::AudioProcessor& processor;
    InstanceState& state;
    LastHit lastHit;
    EditHistory history;
    MidiLearn midiLearn; // after the history: its last gestures end into it
    InstanceTempFolder tempFolder;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Instance)
};
