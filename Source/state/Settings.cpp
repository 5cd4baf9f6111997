#include "state/Settings.h"

#include <cmath>

namespace Settings
{
juce::String voiceModeName (VoiceMode mode) { return mode == VoiceMode::mono ? "mono" : "poly"; }

std::optional<VoiceMode> parseVoiceMode (const juce::String& text)
{
    for (const auto mode : { VoiceMode::poly, VoiceMode::mono })
        if (text.trim().equalsIgnoreCase (voiceModeName (mode)))
            return mode;

    return std::nullopt;
}

bool isBendRange (int semitones) noexcept
{
    return std::find (bendRanges.begin(), bendRanges.end(), semitones) != bendRanges.end();
}

juce::String bendRangesText()
{
    juce::StringArray texts;
    for (const auto semitones : bendRanges)
        texts.add (juce::String (semitones));
    return texts.joinIntoString (" ");
}

namespace
{
// A saved range is a whole number of semitones from the list, stored as a number;
// text, fractions, non-finite and unlisted values are not ranges.
int bendRangeFrom (const juce::var& value)
{
    if (! (value.isInt() || value.isInt64() || value.isDouble()))
        return defaultBendRange;

    const auto number = static_cast<double> (value);
    if (! std::isfinite (number) || std::abs (number) > 1000.0 || std::floor (number) < number)
        return defaultBendRange;

    const auto semitones = static_cast<int> (number);
    return isBendRange (semitones) ? semitones : defaultBendRange;
}
} // namespace

Values fromState (const juce::ValueTree& root)
{
    Values values;

    if (const auto* mode = root.getPropertyPointer (voiceModeProperty); mode != nullptr && mode->isString())
        values.voiceMode = mode->toString() == voiceModeName (VoiceMode::mono) ? VoiceMode::mono : VoiceMode::poly;

    if (const auto* range = root.getPropertyPointer (bendRangeProperty))
        values.bendRange = bendRangeFrom (*range);

    return values;
}

void writeToState (const Values& values, juce::ValueTree& root)
{
    if (values.voiceMode != defaultVoiceMode)
        root.setProperty (voiceModeProperty, voiceModeName (values.voiceMode), nullptr);
    else
        root.removeProperty (voiceModeProperty, nullptr);

    if (values.bendRange != defaultBendRange)
        root.setProperty (bendRangeProperty, values.bendRange, nullptr);
    else
        root.removeProperty (bendRangeProperty, nullptr);
}
} // namespace Settings
