#pragma once

#include "state/Microtuning.h"
#include "state/PresetSelection.h"
#include "state/Settings.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The window's undo history. A step is one thing the user did in the window: a
// knob drag (from the control's gesture start to its end), a preset load or a
// settings change. Host automation and host program changes make no gestures and
// pass through nothing here, so they never enter it. Message thread only.
class EditHistory : private juce::AudioProcessorParameter::Listener
{
public:
    // Everything a step can change, as the instance holds it.
    struct Snapshot
    {
        std::vector<float> values; // normalised, in the parameters' order
        Settings::Values settings;
        PresetSelection::Values selection; // what the chooser shows
        Microtuning microtuning;

        bool operator== (const Snapshot& other) const
        {
            return values == other.values && settings == other.settings && selection == other.selection &&
                   microtuning == other.microtuning;
        }
        bool operator!= (const Snapshot& other) const { return ! (*this == other); }
    };

    // What the history works on: the parameters whose gestures make steps, and
    // how to take the instance's snapshot and to put one back.
    struct Target
    {
        juce::Array<juce::AudioProcessorParameter*> parameters;
        std::function<Snapshot()> take;
        std::function<void (const Snapshot&)> putBack;
    };

    explicit EditHistory (Target target);
    ~EditHistory() override;

    // Makes a change the user asked for in the window, as one step.
    void perform (const juce::String& name, const std::function<void()>& change);

    // A drag on a window control that is no parameter (a setting's slider): one
    // step from its start to its end, as a knob's drag is.
    void beginGesture();
    void endGesture (const juce::String& name);

    bool undo();
    bool redo();
    bool canUndo() const { return undoManager.canUndo(); }
    bool canRedo() const { return undoManager.canRedo(); }
    int getNumSteps() const { return undoManager.getUndoDescriptions().size(); }

private:
    class Step;

    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;

    void gestureStarts();
    void gestureEnds (const std::function<juce::String()>& name);
    void record (const juce::String& name, Snapshot before);

    Target target;
    juce::UndoManager undoManager;
    std::optional<Snapshot> beforeGesture;
    int openGestures = 0;
    bool applying = false; // a step being made or undone: its own changes are not new steps

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditHistory)
};
