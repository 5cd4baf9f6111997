#include "state/Settings.h"

#include "state/NumberText.h"

#include <cmath>

namespace Settings
{
const std::vector<Spec>& specs()
{
    static const std::vector<Spec> table{
        { voiceModeProperty,
          "voice mode",
          "VOICE",
          "--mode",
          "MODE",
          "poly: four voices; mono: one voice, legato slides",
          false,
          { { static_cast<int> (VoiceMode::poly), "poly", "Poly" },
            { static_cast<int> (VoiceMode::mono), "mono", "Mono" } },
          [] (const Values& v) { return static_cast<int> (v.voiceMode); },
          [] (Values& v, int value) { v.voiceMode = static_cast<VoiceMode> (value); } },
        { bendRangeProperty,
          "bend range",
          "BEND",
          "--bend-range",
          "N",
          "pitch-bend range in semitones; 0 (Off) ignores the wheel",
          true,
          { { 0, "0", "Off" },
            { 1,
              "1",
              "\xc2\xb1"
              "1 st" },
            { 2,
              "2",
              "\xc2\xb1"
              "2 st" },
            { 3,
              "3",
              "\xc2\xb1"
              "3 st" },
            { 5,
              "5",
              "\xc2\xb1"
              "5 st" },
            { 7,
              "7",
              "\xc2\xb1"
              "7 st" },
            { 12,
              "12",
              "\xc2\xb1"
              "12 st" },
            { 24,
              "24",
              "\xc2\xb1"
              "24 st" } },
          [] (const Values& v) { return v.bendRange; },
          [] (Values& v, int value) { v.bendRange = value; } },
    };
    return table;
}

bool Spec::offers (int value) const
{
    return std::any_of (options.begin(), options.end(), [value] (const Option& o) { return o.value == value; });
}

juce::String Spec::savedForms() const
{
    juce::StringArray forms;
    for (const auto& option : options)
        forms.add (option.saved);
    return forms.joinIntoString (" ");
}

std::optional<int> Spec::read (const juce::var& saved) const
{
    if (savedAsNumber)
    {
        if (! (saved.isInt() || saved.isInt64() || saved.isDouble()))
            return std::nullopt;

        const auto number = static_cast<double> (saved);
        if (! std::isfinite (number) || std::abs (number) > 1000.0 || std::floor (number) < number)
            return std::nullopt;

        const auto value = static_cast<int> (number);
        return offers (value) ? std::optional<int> (value) : std::nullopt;
    }

    if (! saved.isString())
        return std::nullopt;

    for (const auto& option : options)
        if (saved.toString() == option.saved)
            return option.value;

    return std::nullopt;
}

std::optional<int> Spec::readText (const juce::String& text) const
{
    if (! savedAsNumber)
        return read (text);

    const auto number = NumberText::exactNumber (text);
    return number ? read (*number) : std::nullopt;
}

juce::var Spec::toSaved (int value) const
{
    if (savedAsNumber)
        return value;

    for (const auto& option : options)
        if (option.value == value)
            return option.saved;

    return options.front().saved;
}

Values fromState (const juce::ValueTree& root)
{
    Values values;

    for (const auto& spec : specs())
        if (const auto* saved = root.getPropertyPointer (spec.property))
            spec.set (values, spec.read (*saved).value_or (spec.defaultValue()));

    return values;
}

void writeToState (const Values& values, juce::ValueTree& root)
{
    for (const auto& spec : specs())
    {
        if (const auto value = spec.get (values); value != spec.defaultValue())
            root.setProperty (spec.property, spec.toSaved (value), nullptr);
        else
            root.removeProperty (spec.property, nullptr);
    }
}

bool isValid (const Values& values)
{
    return std::all_of (
        specs().begin(), specs().end(), [&] (const Spec& spec) { return spec.offers (spec.get (values)); });
}
} // namespace Settings
