/*
 * Keeps one table that describes the instance's settings, and moves a Values struct to and from a
 * state tree by walking it. An entry pairs a property name with a getter and a setter that work on
 * plain ints, so the loops below need no code for a particular setting. On loading, fromState asks
 * the entry to read the saved value and hands the result to the setter; on saving, writeToState
 * compares the getter's result with the entry's default. A new setting therefore needs a Values
 * member, an entry here and a higher count, and the loops pick it up unchanged.
 */
#include "state/Settings.h"

#include <algorithm>

namespace Settings
{
namespace
{
// A setting that takes a whole number in a range, set with rumo-render's --set.
Spec numeric (const char* property,
              const char* what,
              const char* caption,
              const char* help,
              Range range,
              int (*get) (const Values&),
              void (*set) (Values&, int))
{
    // The braces fill Spec by position, so they must follow the order of its fields. The empty
    // option list is what makes isNumeric() true, which in turn makes defaultValue() come from the
    // range instead of from the first option. Flag and argument are null for these settings, so
    // code that walks the table has to test them before using them as text. The get and set
    // arguments are plain function pointers, so the lambdas passed in can't capture anything.
    return { property, what, caption, nullptr, nullptr, help, true, {}, get, set, range, Place::panel };
}

// The same, shown in the character panel.
Spec inCharacter (Spec spec)
{
    // Only the place changes, on a copy taken by value. That lets it wrap both a numeric() result,
    // whose place was the panel, and a choice written out in braces that stops at its setter and
    // would otherwise stay in the band.
    spec.place = Place::character;
    return spec;
}

// A choice of oversampling factor, held as its number.
std::vector<Option> factors() { return { { 1, "1", "1x" }, { 2, "2", "2x" }, { 4, "4", "4x" }, { 8, "8", "8x" } }; }
} // namespace

// The table is built on the first call, which C++ makes thread-safe for a local static, and later
// calls return the same vector, so references to its entries stay good while the program runs. An
// entry's default, the first option or the range's third number, must equal the member's
// initialiser in Values. Velocity has 60 in both: if the table said 50, writeToState would leave
// out a 50, and fromState, finding no property, would give back 60.
const std::vector<Spec>& specs()
{
    // Setters store the int they are given without checking it, so values from outside should go
    // through read or offers first. On/off settings use 0 and 1. The plus-minus sign is its two
    // UTF-8 bytes in a literal of its own, because a hex escape swallows the hex digits after it:
    // joined up, \xb1 and the 1 of "1 st" would become one escape. An off value must lie outside
    // its range: the clean sub can use 0 under its minimum of 40, but 0 dB is a real ceiling, so
    // the ceiling uses 1.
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
        { mpeProperty,
          "MPE",
          "MPE",
          "--mpe",
          "ON",
          "on: MIDI Polyphonic Expression, a lower zone (manager channel 1, members 2-16 unless its configuration "
          "says otherwise): each note bends on its own channel (48 semitones unless set), its channel pressure "
          "raises its level and CC 74 moves its tone",
          false,
          { { 0, "off", "Off" }, { 1, "on", "On" } },
          [] (const Values& v) { return v.mpe ? 1 : 0; },
          [] (Values& v, int value) { v.mpe = value != 0; },
          {},
          Place::panel },
        numeric (
            tuneProperty,
            "tune",
            "TUNE",
            "every note's pitch, in semitones",
            { -24, 24, 0, "st" },
            [] (const Values& v) { return v.tune; },
            [] (Values& v, int value) { v.tune = value; }),
        numeric (
            fineTuneProperty,
            "fine tune",
            "FINE",
            "every note's pitch, in cents",
            { -100, 100, 0, "ct" },
            [] (const Values& v) { return v.fineTune; },
            [] (Values& v, int value) { v.fineTune = value; }),
        numeric (
            sweepTimeProperty,
            "sweep time",
            "SWEEP TIME",
            "how fast the pitch sweep falls: its time constant",
            { 5, 300, 30, "ms" },
            [] (const Values& v) { return v.sweepTime; },
            [] (Values& v, int value) { v.sweepTime = value; }),
        numeric (
            velocityProperty,
            "velocity",
            "VELOCITY",
            "how much softer a soft note plays: 0 % plays every note as loud as the loudest",
            { 0, 100, 60, "%" },
            [] (const Values& v) { return v.velocity; },
            [] (Values& v, int value) { v.velocity = value; }),
        numeric (
            velocityToPunchProperty,
            "velocity to punch",
            "VEL > PUNCH",
            "how much more the punch follows velocity than the level does",
            { 0, 100, 0, "%" },
            [] (const Values& v) { return v.velocityToPunch; },
            [] (Values& v, int value) { v.velocityToPunch = value; }),
        numeric (
            velocityToSweepProperty,
            "velocity to sweep",
            "VEL > SWEEP",
            "how much the sweep's depth follows velocity",
            { 0, 100, 0, "%" },
            [] (const Values& v) { return v.velocityToSweep; },
            [] (Values& v, int value) { v.velocityToSweep = value; }),
        numeric (
            velocityToToneProperty,
            "velocity to tone",
            "VEL > TONE",
            "how much the tone's cutoff follows velocity: at 100 % a half-velocity note is an octave darker",
            { 0, 100, 0, "%" },
            [] (const Values& v) { return v.velocityToTone; },
            [] (Values& v, int value) { v.velocityToTone = value; }),
        numeric (
            velocityToDecayProperty,
            "velocity to decay",
            "VEL > DECAY",
            "how much the decay time follows velocity: at 100 % a half-velocity note decays twice as fast",
            { 0, 100, 0, "%" },
            [] (const Values& v) { return v.velocityToDecay; },
            [] (Values& v, int value) { v.velocityToDecay = value; }),
        numeric (
            velocityToDriveProperty,
            "velocity to drive",
            "VEL > DRIVE",
            "how much the drive follows the latest note's velocity: one drive for the summed voices, so in "
            "poly a new note's velocity drives the notes still ringing too",
            { 0, 100, 0, "%" },
            [] (const Values& v) { return v.velocityToDrive; },
            [] (Values& v, int value) { v.velocityToDrive = value; }),
        { envelopeProperty,
          "envelope",
          "ENVELOPE",
          "--envelope",
          "MODE",
          "decay: the level decays from the note's start; hold: it holds while the key is down and decays from "
          "the release",
          false,
          { { static_cast<int> (Envelope::oneShot), "decay", "One-shot" },
            { static_cast<int> (Envelope::hold), "hold", "Hold" } },
          [] (const Values& v) { return static_cast<int> (v.envelope); },
          [] (Values& v, int value) { v.envelope = static_cast<Envelope> (value); },
          {},
          Place::panel },
        { phaseProperty,
          "phase",
          "PHASE",
          "--phase",
          "MODE",
          "continue: a note carries on the voice's oscillator phase; restart: every note starts its sine at 0, so "
          "identical hits are identical",
          false,
          { { static_cast<int> (Phase::carryOn), "continue", "Continue" },
            { static_cast<int> (Phase::restart), "restart", "Restart" } },
          [] (const Values& v) { return static_cast<int> (v.phase); },
          [] (Values& v, int value) { v.phase = static_cast<Phase> (value); },
          {},
          Place::panel },
        { dcFilterProperty,
          "DC filter",
          "DC FILTER",
          "--dc-filter",
          "ON",
          "on: a 5 Hz high-pass after the drive takes out the drive's DC offset",
          false,
          { { 0, "off", "Off" }, { 1, "on", "On" } },
          [] (const Values& v) { return v.dcFilter ? 1 : 0; },
          [] (Values& v, int value) { v.dcFilter = value != 0; },
          {},
          Place::panel },
        { glideLawProperty,
          "glide law",
          "GLIDE LAW",
          "--glide-law",
          "LAW",
          "time: every slide takes the Glide knob's time; rate: the knob's time is per octave, so two octaves "
          "take twice as long as one",
          false,
          { { static_cast<int> (GlideLaw::time), "time", "Time" },
            { static_cast<int> (GlideLaw::rate), "rate", "Rate" } },
          [] (const Values& v) { return static_cast<int> (v.glideLaw); },
          [] (Values& v, int value) { v.glideLaw = static_cast<GlideLaw> (value); },
          {},
          Place::panel },
        { glideModeProperty,
          "glide mode",
          "GLIDE MODE",
          "--glide-mode",
          "MODE",
          "voice: a note glides from the pitch its voice last had; legato: only a note played while another "
          "key is held glides, from the last note's pitch; always: every note glides from the last note's pitch",
          false,
          { { static_cast<int> (GlideMode::voice), "voice", "Per voice" },
            { static_cast<int> (GlideMode::legato), "legato", "Legato" },
            { static_cast<int> (GlideMode::always), "always", "Always" } },
          [] (const Values& v) { return static_cast<int> (v.glideMode); },
          [] (Values& v, int value) { v.glideMode = static_cast<GlideMode> (value); },
          {},
          Place::panel },
        { glissandoProperty,
          "glissando",
          "GLISSANDO",
          "--glissando",
          "ON",
          "on: a slide steps through the semitones (the scale's steps when a scale is loaded) instead of "
          "sweeping",
          false,
          { { 0, "off", "Off" }, { 1, "on", "On" } },
          [] (const Values& v) { return v.glissando ? 1 : 0; },
          [] (Values& v, int value) { v.glissando = value != 0; },
          {},
          Place::panel },
        inCharacter ({ driveTypeProperty,
                       "drive type",
                       "DRIVE TYPE",
                       "--drive-type",
                       "NAME",
                       "the drive's curve: tanh the biased tanh (odd and even harmonics); tube asymmetric, strong "
                       "even harmonics; hard a hard clip; fold a sine wavefolder; tape soft, with a darker top; "
                       "crush fewer bits and a lower rate",
                       false,
                       { { static_cast<int> (DriveType::tanh), "tanh", "Tanh" },
                         { static_cast<int> (DriveType::tube), "tube", "Tube" },
                         { static_cast<int> (DriveType::hardClip), "hard", "Hard clip" },
                         { static_cast<int> (DriveType::fold), "fold", "Fold" },
                         { static_cast<int> (DriveType::tape), "tape", "Tape" },
                         { static_cast<int> (DriveType::crush), "crush", "Crush" } },
                       [] (const Values& v) { return static_cast<int> (v.driveType); },
                       [] (Values& v, int value) { v.driveType = static_cast<DriveType> (value); } }),
        inCharacter ({ oversamplingProperty,
                       "oversampling",
                       "OVERSAMPLE",
                       "--live-oversampling",
                       "N",
                       "how many times the rate the drive and the ceiling run at while playing live",
                       true,
                       factors(),
                       [] (const Values& v) { return v.oversampling; },
                       [] (Values& v, int value) { v.oversampling = value; } }),
        inCharacter ({ renderOversamplingProperty,
                       "render oversampling",
                       "RENDER OS",
                       "--oversampling",
                       "N",
                       "how many times the rate the drive and the ceiling run at when rendering offline (here, "
                       "and in a host's offline bounce)",
                       true,
                       factors(),
                       [] (const Values& v) { return v.renderOversampling; },
                       [] (Values& v, int value) { v.renderOversampling = value; } }),
        inCharacter (numeric (
            cleanSubProperty,
            "clean sub",
            "CLEAN SUB",
            "the band under this frequency goes around the drive, clean; 0 (off) drives it all",
            { 40, 250, 0, "Hz", true, 0 },
            [] (const Values& v) { return v.cleanSub; },
            [] (Values& v, int value) { v.cleanSub = value; })),
        inCharacter (numeric (
            eqLowProperty,
            "low shelf",
            "LOW",
            "the equaliser's low shelf after the drive, in dB",
            { -12, 12, 0, "dB" },
            [] (const Values& v) { return v.eqLow; },
            [] (Values& v, int value) { v.eqLow = value; })),
        inCharacter (numeric (
            eqLowFreqProperty,
            "low shelf frequency",
            "LOW FREQ",
            "where the low shelf turns",
            { 30, 300, 100, "Hz" },
            [] (const Values& v) { return v.eqLowFreq; },
            [] (Values& v, int value) { v.eqLowFreq = value; })),
        inCharacter (numeric (
            eqMidProperty,
            "mid peak",
            "MID",
            "the equaliser's mid peak, in dB",
            { -12, 12, 0, "dB" },
            [] (const Values& v) { return v.eqMid; },
            [] (Values& v, int value) { v.eqMid = value; })),
        inCharacter (numeric (
            eqMidFreqProperty,
            "mid peak frequency",
            "MID FREQ",
            "the mid peak's centre",
            { 200, 5000, 1000, "Hz" },
            [] (const Values& v) { return v.eqMidFreq; },
            [] (Values& v, int value) { v.eqMidFreq = value; })),
        inCharacter (numeric (
            eqHighProperty,
            "high shelf",
            "HIGH",
            "the equaliser's high shelf, in dB",
            { -12, 12, 0, "dB" },
            [] (const Values& v) { return v.eqHigh; },
            [] (Values& v, int value) { v.eqHigh = value; })),
        inCharacter (numeric (
            eqHighFreqProperty,
            "high shelf frequency",
            "HIGH FREQ",
            "where the high shelf turns",
            { 2000, 16000, 6000, "Hz" },
            [] (const Values& v) { return v.eqHighFreq; },
            [] (Values& v, int value) { v.eqHighFreq = value; })),
        inCharacter (numeric (
            ceilingProperty,
            "ceiling",
            "CEILING",
            "no sample goes over this level in dBFS, held by a clipper at the drive's rate; off lets the "
            "output go where it goes",
            { -24, 0, Values::ceilingOff, "dB", true, Values::ceilingOff },
            [] (const Values& v) { return v.ceiling; },
            [] (Values& v, int value) { v.ceiling = value; })),
    };
    // The vector's size is known only at run time, while count is a compile-time constant, so the
    // two are compared here, on each call and in debug builds only. Adding or removing an entry
    // means changing count with it; the table has 29 now.
    jassert (table.size() == count);
    return table;
}

// Builds a whole Values from the root's own properties; child trees and properties the table
// doesn't name are ignored. A bad value costs only its own setting, and the others still load.
// With an empty root, the result is simply a default Values.
Values fromState (const juce::ValueTree& root)
{
    // These initialisers are what a missing property ends up with, since the loop then skips the
    // setter.
    Values values;

    // The pointer tells a property that is absent, where the member keeps its initialiser, from
    // one that is there but can't be read, where value_or puts in the entry's default. A bendRange
    // that read turns down becomes 0, for example, because "Off" is the first in its list.
    for (const auto& spec : specs())
        if (const auto* saved = root.getPropertyPointer (spec.property))
            spec.set (values, spec.read (*saved).value_or (spec.defaultValue()));

    return values;
}

// The tree is a shared handle, so the change shows in whatever else refers to the same node. Only
// the table's properties are touched: other properties and the children stay as they are, which
// lets a caller keep more in the same root. The null arguments mean that no undo step is recorded.
// The values are not checked here, so one that a setting doesn't offer is passed on to toSaved
// like the rest; isValid is the test for that.
void writeToState (const Values& values, juce::ValueTree& root)
{
    for (const auto& spec : specs())
    {
        // The comparison is with the entry's default, not with zero: a velocity of 60 is left out,
        // while a velocity of 0 is written. Removing matters when the root already holds an older
        // save. If tune was saved as 5 and is now back at 0, skipping the write alone would leave
        // the 5 in place, and the next load would bring it back.
        if (const auto value = spec.get (values); value != spec.defaultValue())
            root.setProperty (spec.property, spec.toSaved (value), nullptr);
        else
            root.removeProperty (spec.property, nullptr);
    }
}

// Values has public members and the setters take any int, so a struct filled in by hand can hold a
// number that no entry lists, or an enum cast from one. The settings are tested one by one, and no
// rule between two settings is checked.
bool isValid (const Values& values)
{
    // Stops at the first entry that refuses its value, so the result doesn't say which setting was
    // wrong.
    return std::all_of (
        specs().begin(), specs().end(), [&] (const Spec& spec) { return spec.offers (spec.get (values)); });
}
} // namespace Settings
