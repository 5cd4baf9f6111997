#pragma once

#include "state/Params.h"
#include "state/Settings.h"

#include <juce_data_structures/juce_data_structures.h>

#include <array>

// Which MIDI controller (CC 0 to 119; 120 and up are the channel mode messages)
// moves which target: one of the seven parameters (targets 0 to 6, in their
// order) or a numeric setting of the sound or character panel (numParams plus
// the setting's index in its table). Each target at most one controller, each
// controller at most one target. Saved as one property of the state tree's root,
// only when any is bound, so a state without bindings is exactly the state of
// before them. Its text, "sweep:74 drive:1 tune:21" (a parameter's id or a
// setting's property), is also how the Standalone app keeps its own.
struct ControllerBindings
{
    inline static constexpr const char* property = "midiLearn";
    static constexpr int none = -1;
    static constexpr int lastController = 119;
    static constexpr size_t numTargets = Params::numParams + Settings::count;

    // A text longer than every target bound at once can be is refused unread.
    static constexpr int longestText = 1024;

    std::array<int, numTargets> controllerOf = allNone();

    bool any() const;
    static bool isController (int number) { return number >= 0 && number <= lastController; }

    // The target of a setting, and the setting of a target (nullptr for a parameter
    // or anything else). Only a numeric setting of the panels is a target.
    static int targetOfSetting (const Settings::Spec& spec);
    static const Settings::Spec* settingOf (int target);
    static bool isTarget (int target);

    // The target a controller moves, or -1.
    int parameterOf (int controller) const;

    // Binds the controller to the target, taking it from any other target it moved.
    void bind (int target, int controller);

    bool operator== (const ControllerBindings& other) const { return controllerOf == other.controllerOf; }
    bool operator!= (const ControllerBindings& other) const { return ! (*this == other); }

    juce::String toText() const;

    // Entries that name no parameter or no controller, a parameter or controller
    // named twice (the first stands) and words that are no entry are left out; a
    // text too long to be one is refused whole.
    static ControllerBindings fromText (const juce::String& text);

    static ControllerBindings fromState (const juce::ValueTree& root);
    static void writeToState (const ControllerBindings& bindings, juce::ValueTree& root);

private:
    static std::array<int, numTargets> allNone()
    {
        std::array<int, numTargets> targets{};
        targets.fill (none);
        return targets;
    }
};
