#pragma once

#include "state/Params.h"

#include <juce_data_structures/juce_data_structures.h>

#include <array>

// Which MIDI controller (CC 0 to 119; 120 and up are the channel mode messages)
// moves which of the seven parameters: each parameter at most one, each controller
// at most one parameter. Saved as one property of the state tree's root, only when
// any is bound, so a state without bindings is exactly the state of before them.
// Its text, "sweep:74 drive:1", is also how the Standalone app keeps its own.
struct ControllerBindings
{
    inline static constexpr const char* property = "midiLearn";
    static constexpr int none = -1;
    static constexpr int lastController = 119;

    // A text longer than every parameter bound at once can be is refused unread.
    static constexpr int longestText = 256;

    std::array<int, Params::numParams> controllerOf{ none, none, none, none, none, none, none };

    bool any() const;
    static bool isController (int number) { return number >= 0 && number <= lastController; }

    // The parameter a controller moves, or -1.
    int parameterOf (int controller) const;

    // Binds the controller to the parameter, taking it from any other parameter it moved.
    void bind (int parameter, int controller);

    bool operator== (const ControllerBindings& other) const { return controllerOf == other.controllerOf; }
    bool operator!= (const ControllerBindings& other) const { return ! (*this == other); }

    juce::String toText() const;

    // Entries that name no parameter or no controller, a parameter or controller
    // named twice (the first stands) and words that are no entry are left out; a
    // text too long to be one is refused whole.
    static ControllerBindings fromText (const juce::String& text);

    static ControllerBindings fromState (const juce::ValueTree& root);
    static void writeToState (const ControllerBindings& bindings, juce::ValueTree& root);
};
