#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <array>

// The scale the keys follow, as Scala files hold it: the .scl file's text and,
// optionally, a .kbm keyboard mapping's. Kept as text, so a saved session brings
// its scale to a machine that never had the files. Saved as properties of the
// state tree's root only when a scale is set: a state without one is exactly
// the state of before scales.
struct Microtuning
{
    inline static constexpr const char* nameProperty = "tuningName";
    inline static constexpr const char* scaleProperty = "tuningScale";
    inline static constexpr const char* mappingProperty = "tuningMapping";

    juce::String name;    // what the window calls it: the scale file's name
    juce::String scale;   // the .scl text; empty: equal temperament
    juce::String mapping; // the .kbm text; empty: the scale starts on middle C at its usual pitch

    bool isSet() const { return scale.isNotEmpty(); }

    bool operator== (const Microtuning& other) const
    {
        return name == other.name && scale == other.scale && mapping == other.mapping;
    }
    bool operator!= (const Microtuning& other) const { return ! (*this == other); }

    // The 128 keys' frequencies in hertz, 0 for a key the mapping leaves out.
    // Fails with what is wrong with which text, or when no scale is set.
    juce::Result toKeys (std::array<double, 128>& hertz) const;

    // Reads a scale file and, when given one, a keyboard mapping, and checks that
    // they map. A file too long to be a scale is refused unread.
    static juce::Result fromFiles (const juce::File& scaleFile, const juce::File& mappingFile, Microtuning& into);

    // What a state tree's root holds: texts of bounded length, or nothing set.
    static Microtuning fromState (const juce::ValueTree& root);

    // Writes the tuning into a state tree's root when set, and removes it otherwise.
    static void writeToState (const Microtuning& tuning, juce::ValueTree& root);
};
