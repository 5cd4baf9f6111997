/*
 * Builds the controls that edit parameters and ties them to the processor's state. A combo follows
 * a choice parameter through its attachment; a knob takes its help, typed-value rule and typing
 * hint from the parameter's entry in Params. When a MidiLearn is given, makeParameterKnob has
 * offerMidiLearn fill the knob's menu and tooltip callbacks, which keep a reference to it, so it
 * has to outlive the knob.
 */
#include "window/ParameterControls.h"

#include "state/Params.h"
#include "ui/LabeledKnob.h"

LabeledCombo::LabeledCombo (juce::AudioProcessorValueTreeState& state,
                            const juce::String& paramId,
                            const juce::String& caption)
{
    label.setText (caption, juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centred);
    peln::ui::styleCaption (label);
    addAndMakeVisible (label);
    addAndMakeVisible (combo);

    // A parameter of another kind leaves the list empty. Item ids start at 1 because a combo box
    // keeps 0 for no selection.
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (state.getParameter (paramId)))
        combo.addItemList (choice->choices, 1);

    // Made after the items are added: it selects the parameter's present value at once, which
    // needs the list filled.
    attachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (state, paramId, combo);
}

void LabeledCombo::resized()
{
    const auto c = std::min (getHeight(), 16);
    label.setBounds (0, 0, getWidth(), c);
    // The box starts 18 below the caption and leaves 8 free under it: at a height of 70, c is 16
    // and the box runs from 34 to 62. Below a height of 42 the box has no height left.
    combo.setBounds (2, c + 18, std::max (0, getWidth() - 4), std::max (0, getHeight() - c - 26));
}

void offerMidiLearn (std::function<void (juce::PopupMenu&)>& fillMenu,
                     std::function<juce::String()>& moreTip,
                     MidiLearn& midiLearn,
                     int target,
                     const juce::String& control)
{
    // Looked up at each call rather than stored, so the menu and the tooltip follow bindings made
    // later. target indexes controllerOf directly and has to be within it.
    const auto controller = [&midiLearn, target]
    { return midiLearn.getBindings().controllerOf[static_cast<size_t> (target)]; };

    fillMenu = [&midiLearn, target, controller] (juce::PopupMenu& menu)
    {
        const auto waiting = midiLearn.learning() == target;
        menu.addItem (waiting ? "Learn MIDI controller: move one" : "Learn MIDI controller",
                      true,
                      waiting,
                      [&midiLearn, target] { midiLearn.learn (target); });
        const auto bound = controller();
        // Also enabled while waiting with nothing bound yet, so a learn just begun can be dropped
        // from the same menu.
        menu.addItem (bound != ControllerBindings::none ? "Forget CC " + juce::String (bound) : juce::String ("Forget"),
                      bound != ControllerBindings::none || waiting,
                      false,
                      [&midiLearn, target] { midiLearn.forget (target); });
    };

    moreTip = [&midiLearn, target, controller, control]() -> juce::String
    {
        // Tested before the binding, so a control that is learning again says it is waiting rather
        // than naming its old controller.
        if (midiLearn.learning() == target)
            return "MIDI: waiting for a controller to move.";
        if (const auto bound = controller(); bound != ControllerBindings::none)
            return "MIDI: CC " + juce::String (bound) + ", which moves it once it passes the " + control + "'s value.";
        return "Right click to learn a MIDI controller.";
    };
}

std::unique_ptr<juce::Component> makeParameterKnob (juce::AudioProcessorValueTreeState& state,
                                                    const juce::String& paramId,
                                                    const juce::String& caption,
                                                    juce::Component* refusalPlace,
                                                    MidiLearn* midiLearn)
{
    auto knob = std::make_unique<peln::ui::LabeledKnob> (state, paramId, caption);

    // A value typed into the knob's box is read by the same rule as every number
    // from outside, a bare number in the unit the box shows; a wrong unit or a
    // value out of range keeps the value and says why beside the knob.
    const auto& spec = *Params::find (paramId);
    auto& slider = knob->slider;
    slider.setDescription (spec.help);
    slider.refusalPlace = refusalPlace;
    // The slider's value is read when the text is entered, so a bare number is taken in the unit
    // shown at that moment.
    slider.readTyped = [&spec, &slider] (const juce::String& text) -> peln::ui::KnobSlider::Typed
    {
        const auto reading =
            Params::read (spec, text, Params::BareNumber::asShownWith (static_cast<float> (slider.getValue())));
        if (reading.ok())
            return { reading.value, {} };
        return { std::nullopt, reading.message };
    };
    slider.typingHint = spec.unit == Params::Unit::percent
                            ? "Return types a value: a bare number is in % (60 is 60 %; rumo-render's --set "
                              "reads 0.6 as 60 %)."
                            : "Return types a value: a bare number is in the unit shown, or give one.";
    // The target is the parameter's position in Params::specs(), found by pointer distance: the
    // third entry gives 2. This holds only while Params::find returns an element of that same
    // array, not a copy.
    if (midiLearn != nullptr)
        offerMidiLearn (
            slider.fillMenu, slider.moreTip, *midiLearn, static_cast<int> (&spec - Params::specs().data()), "knob");
    return knob;
}
