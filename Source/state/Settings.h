#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <optional>

// The instance's settings that are not host parameters: the voice mode and the
// pitch-bend range. They are saved with the instance as properties of the state
// tree's root, each only when it differs from its default.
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
inline constexpr VoiceMode defaultVoiceMode = VoiceMode::poly;

// The bend ranges offered, in semitones; 0 (the default) ignores the wheel.
inline constexpr std::array<int, 8> bendRanges{ 0, 1, 2, 3, 5, 7, 12, 24 };
inline constexpr int defaultBendRange = 0;

struct Values
{
    VoiceMode voiceMode = defaultVoiceMode;
    int bendRange = defaultBendRange;

    bool operator== (const Values& other) const noexcept
    {
        return voiceMode == other.voiceMode && bendRange == other.bendRange;
    }
    bool operator!= (const Values& other) const noexcept { return ! (*this == other); }
};

juce::String voiceModeName (VoiceMode mode);                        // "poly" or "mono", as saved
std::optional<VoiceMode> parseVoiceMode (const juce::String& text); // "poly" or "mono", any case
bool isBendRange (int semitones) noexcept;
juce::String bendRangesText(); // "0 1 2 3 5 7 12 24"

// The settings a state tree's root holds; anything missing or not exactly a
// listed value gives that setting's default.
Values fromState (const juce::ValueTree& root);

// Writes the settings into a state tree's root, only those not at their default,
// and removes the others.
void writeToState (const Values& values, juce::ValueTree& root);
} // namespace Settings
