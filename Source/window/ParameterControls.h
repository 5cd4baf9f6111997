#pragma once

#include "instance/MidiLearn.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// A caption over a combo box, bound to a choice parameter.
class LabeledCombo : public juce::Component
{
public:
    LabeledCombo (juce::AudioProcessorValueTreeState& state, const juce::String& paramId, const juce::String& caption);
    ~LabeledCombo() override = default;

    void resized() override;

    juce::Label label;
    juce::ComboBox combo;

private:
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LabeledCombo)
};

// The knob of a parameter, set up as the parameter is declared: its help, and a
// value typed into its box read by the same rule as every number from outside; a
// refusal is said over refusalPlace. With a MIDI learn, its right click learns
// and forgets a controller for it, and its tooltip names the one bound.
std::unique_ptr<juce::Component> makeParameterKnob (juce::AudioProcessorValueTreeState& state,
                                                    const juce::String& paramId,
                                                    const juce::String& caption,
                                                    juce::Component* refusalPlace,
                                                    MidiLearn* midiLearn = nullptr);

// A right click's items that learn and forget a controller for a MIDI-learn
// target, and what its tooltip says of the controller; control names what
// shows the value ("knob").
void offerMidiLearn (std::function<void (juce::PopupMenu&)>& fillMenu,
                     std::function<juce::String()>& moreTip,
                     MidiLearn& midiLearn,
                     int target,
                     const juce::String& control);
