#pragma once

#include <juce_data_structures/juce_data_structures.h>

// Which preset the instance shows as chosen: a factory program, a user preset or
// a sound of the library by name. Saved with the instance as properties of the
// state tree's root, each only when it is not the default (program 0, no named
// preset), so a default state
// is the parameter tree alone and states saved without them read as the default.
namespace PresetSelection
{
inline constexpr const char* programProperty = "program";
inline constexpr const char* userPresetProperty = "userPreset";
inline constexpr const char* librarySoundProperty = "librarySound";

// Longer names are not names a preset file can have.
inline constexpr int maxUserPresetNameLength = 256;

struct Values
{
    int program = 0;
    juce::String userPreset;   // empty when the chooser shows the program or a library sound
    juce::String librarySound; // empty when the chooser shows the program or a user preset

    bool operator== (const Values& other) const
    {
        return program == other.program && userPreset == other.userPreset && librarySound == other.librarySound;
    }
    bool operator!= (const Values& other) const { return ! (*this == other); }
};

// What a state tree's root holds. A program is a whole number below numPrograms
// stored as a number, a user preset or library sound a non-empty text of bounded
// length (the user preset when a damaged state names both); anything else reads
// as the default.
Values fromState (const juce::ValueTree& root, int numPrograms);

// Writes the selection into a state tree's root, each property only when it is
// not the default, and removes the others.
void writeToState (const Values& values, juce::ValueTree& root);
} // namespace PresetSelection
