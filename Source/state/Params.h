#pragma once

// state/: what an instance is and saves. The parameter table, the settings,
// which preset is shown, the bounded reader for saved states and for numbers in
// outside text, and the window's undo history over all of it. It knows nothing
// of the sound or the window.

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <optional>

// The instrument's seven automatable parameters: their IDs, ranges and value texts.
// The table returned by specs() is the one place a parameter is declared: the
// host's layout, the editor's knobs, the renderer's options and the tests all
// derive from it.
namespace Params
{
inline constexpr const char* sweep = "sweep";
inline constexpr const char* punch = "punch";
inline constexpr const char* decay = "decay";
inline constexpr const char* tone = "tone";
inline constexpr const char* glide = "glide";
inline constexpr const char* drive = "drive";
inline constexpr const char* volume = "volume";

inline constexpr int versionHint = 1;

// How a parameter's plain value is shown and typed.
enum class Unit
{
    percent,   // 0..1 amounts: "45 %"
    seconds,   // "1.20 s"
    frequency, // "999 Hz", "2.00 kHz"
    decibels   // "-5.0 dB"
};

juce::String valueToText (Unit unit, float value);

// Reads the number in the unit the value text uses, honouring a typed unit
// ("250 ms", "2.5 kHz"); never returns NaN.
float textToValue (Unit unit, const juce::String& text);

// What defines one parameter; the layout is built from the table of seven.
struct Spec
{
    const char* id;
    const char* name;
    float min, max, skew, defaultValue;
    Unit unit;
    const char* help; // what it does, for the window's tooltips and assistive technology
};

inline constexpr size_t numParams = 7;

// In host order: the index of a spec is the parameter's index in the host.
const std::array<Spec, numParams>& specs();

// The table entry of a parameter ID; nullptr for an ID that names no parameter.
const Spec* find (const juce::String& id);

// The editor's caption of a parameter: its name in capitals ("SWEEP").
juce::String caption (const Spec& spec);

// What a number written without a unit stands for. Outside the window it is the
// value itself, as saved states and preset files hold it: seconds, hertz,
// decibels, and for the four amounts a fraction (0.45 is 45 %). In the window's
// value box it is in the unit the box shows for the value it holds: 3 is 3 kHz
// while Tone shows "2.00 kHz", 900 is 900 Hz while it shows "750 Hz", 45 is 45 %.
struct BareNumber
{
    static BareNumber plainValue() noexcept { return {}; }
    static BareNumber asShownWith (float shownValue) noexcept { return { true, shownValue }; }

    bool asShown = false;
    float shownValue = 0.0f;
};

// Text from outside read as a parameter's value: the whole text is one number,
// optionally followed by one of the parameter's own units or its multiples (s or
// ms, Hz or kHz, %, dB, in any case), and nothing else.
struct Reading
{
    enum class Problem
    {
        none,
        notANumber,
        notItsUnit,
        outsideRange
    };

    Problem problem = Problem::none;
    float value = 0.0f;   // the plain value, clamped to the range when it lies outside
    juce::String message; // why it was refused, with what the parameter takes, in the unit of bare numbers

    bool ok() const { return problem == Problem::none; }
};

Reading read (const Spec& spec, const juce::String& text, BareNumber bare = BareNumber::plainValue());

// What a parameter takes, for messages: "0.10 s to 4.00 s, in s or ms (a bare number is in seconds)";
// in the window, the range is in the unit its box shows: "0.2 kHz to 8 kHz, in Hz or kHz (a bare number is in kHz)".
juce::String whatItTakes (const Spec& spec, BareNumber bare = BareNumber::plainValue());

// The shortest decimal text that the parameter reads back as the same value it
// holds for this one, for files people read: "0.4", not "0.39999998" (what the
// parameter holds for 0.4 on its 0.0001 grid), "2000" rather than "1999.9998".
juce::String fileText (const Spec& spec, float value);

juce::AudioProcessorValueTreeState::ParameterLayout createLayout();
} // namespace Params
