#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <optional>
#include <vector>

// The instance's settings that are not host parameters: the voice mode and the
// pitch-bend range, declared once in specs(). Saved states, preset files, the
// window's choosers, rumo-render's flags and the fuzzers all take them from
// there. A state saves each as a property of its tree's root, only when it
// differs from its default.
namespace Settings
{
inline constexpr const char* voiceModeProperty = "voiceMode";
inline constexpr const char* bendRangeProperty = "bendRange";

// Poly plays a voice per key; mono one voice, the most recent held key.
enum class VoiceMode
{
    poly,
    mono
};

struct Values
{
    VoiceMode voiceMode = VoiceMode::poly;
    int bendRange = 0; // semitones at full wheel; 0 ignores the wheel

    bool operator== (const Values& other) const noexcept
    {
        return voiceMode == other.voiceMode && bendRange == other.bendRange;
    }
    bool operator!= (const Values& other) const noexcept { return ! (*this == other); }
};

// One value a setting offers.
struct Option
{
    int value;         // inside the instrument: the VoiceMode, the semitones
    const char* saved; // in saved states, preset files and flags: "mono", "12"
    const char* shown; // in the window's chooser: "Mono", "12"
};

// One setting. Reading one from outside follows a single rule: its saved form
// exactly as listed. A voice mode is the text "poly" or "mono"; a bend range a
// whole number of semitones from the list, held as a number in a saved state and
// as its decimal digits in a preset file or on the command line.
struct Spec
{
    const char* property; // in saved states and preset files
    const char* what;     // in messages: "voice mode"
    const char* caption;  // the window's label
    const char* flag;     // rumo-render's
    const char* argument; // rumo-render --help's name for the flag's value
    const char* help;     // what rumo-render --help says of it, before the values
    bool savedAsNumber;
    std::vector<Option> options; // in the window's order, the default first
    int (*get) (const Values&);
    void (*set) (Values&, int value);

    int defaultValue() const { return options.front().value; }
    bool offers (int value) const;
    juce::String savedForms() const; // "poly mono", "0 1 2 3 5 7 12 24"

    std::optional<int> read (const juce::var& saved) const;       // from a saved state
    std::optional<int> readText (const juce::String& text) const; // from a preset file or a flag
    juce::var toSaved (int value) const;
};

// The voice mode, then the bend range.
const std::vector<Spec>& specs();

// The settings a state tree's root holds; anything missing or not a value by the
// rule above gives that setting's default.
Values fromState (const juce::ValueTree& root);

// Writes the settings into a state tree's root, only those not at their default,
// and removes the others.
void writeToState (const Values& values, juce::ValueTree& root);

// Every setting at one of its values: what an instance holds.
bool isValid (const Values& values);
} // namespace Settings
