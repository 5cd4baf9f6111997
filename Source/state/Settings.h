#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <optional>
#include <tuple>
#include <vector>

// The instance's settings that are not host parameters: the voice mode, the
// pitch-bend range, MPE, the sound designer's controls (tune, velocity, sweep time,
// envelope, phase, DC filter, glide) and the output's character (drive type,
// oversampling, clean sub, equaliser, ceiling), declared once in specs(). Saved states, preset
// files, the window's controls, rumo-render's flags and the fuzzers all take them
// from there. A state saves each as a property of its tree's root, only when it
// differs from its default, so a state at the defaults is what it always was.
namespace Settings
{
inline constexpr const char* voiceModeProperty = "voiceMode";
inline constexpr const char* bendRangeProperty = "bendRange";
inline constexpr const char* mpeProperty = "mpe";
inline constexpr const char* tuneProperty = "tune";
inline constexpr const char* fineTuneProperty = "fineTune";
inline constexpr const char* velocityProperty = "velocity";
inline constexpr const char* velocityToPunchProperty = "velocityToPunch";
inline constexpr const char* velocityToSweepProperty = "velocityToSweep";
inline constexpr const char* velocityToToneProperty = "velocityToTone";
inline constexpr const char* velocityToDecayProperty = "velocityToDecay";
inline constexpr const char* velocityToDriveProperty = "velocityToDrive";
inline constexpr const char* sweepTimeProperty = "sweepTime";
inline constexpr const char* envelopeProperty = "envelope";
inline constexpr const char* phaseProperty = "phase";
inline constexpr const char* dcFilterProperty = "dcFilter";
inline constexpr const char* glideLawProperty = "glideLaw";
inline constexpr const char* glideModeProperty = "glideMode";
inline constexpr const char* glissandoProperty = "glissando";
inline constexpr const char* driveTypeProperty = "driveType";
inline constexpr const char* oversamplingProperty = "oversampling";
inline constexpr const char* renderOversamplingProperty = "renderOversampling";
inline constexpr const char* cleanSubProperty = "cleanSub";
inline constexpr const char* eqLowProperty = "eqLow";
inline constexpr const char* eqLowFreqProperty = "eqLowFreq";
inline constexpr const char* eqMidProperty = "eqMid";
inline constexpr const char* eqMidFreqProperty = "eqMidFreq";
inline constexpr const char* eqHighProperty = "eqHigh";
inline constexpr const char* eqHighFreqProperty = "eqHighFreq";
inline constexpr const char* ceilingProperty = "ceiling";

// Poly plays a voice per key; mono one voice, the most recent held key.
enum class VoiceMode
{
    poly,
    mono
};

// One-shot: the level decays from the note's start. Hold: it holds while the key
// is down and the decay runs from the release.
enum class Envelope
{
    oneShot,
    hold
};

// Continue: a note carries on the oscillator's phase from the voice's last note.
// Restart: every note starts its sine at phase 0.
enum class Phase
{
    carryOn,
    restart
};

// Time: a slide's time constant is the Glide knob's, however far it goes. Rate:
// the knob's time is per octave, so two octaves take twice as long as one.
enum class GlideLaw
{
    time,
    rate
};

// Where a note's pitch glides from. Voice: from the pitch its voice last had (in
// mono, one voice, the last note's). Legato: only a note played while another key
// is held glides, from the last note's pitch. Always: every note, from the last
// note's pitch, whichever voice plays it.
enum class GlideMode
{
    voice,
    legato,
    always
};

// The drive's curve, as OutputStage's DriveType.
enum class DriveType
{
    tanh,
    tube,
    hardClip,
    fold,
    tape,
    crush
};

struct Values
{
    VoiceMode voiceMode = VoiceMode::poly;
    int bendRange = 0; // semitones at full wheel; 0 ignores the wheel
    bool mpe = false;  // MIDI Polyphonic Expression: a lower zone, each note bent and pressed on its own channel

    int tune = 0;            // semitones, -24..24
    int fineTune = 0;        // cents, -100..100
    int velocity = 60;       // %: how far the softest note's gain is below the loudest's
    int velocityToPunch = 0; // %: how much velocity scales the punch beyond the gain
    int velocityToSweep = 0; // %: how much velocity scales the sweep depth
    int velocityToTone = 0;  // %: how much velocity scales the tone's cutoff
    int velocityToDecay = 0; // %: how much velocity scales the decay time
    int velocityToDrive = 0; // %: how much the latest note's velocity scales the drive
    int sweepTime = 30;      // ms: the pitch sweep's time constant
    Envelope envelope = Envelope::oneShot;
    Phase phase = Phase::carryOn;
    bool dcFilter = false; // a DC blocker after the drive
    GlideLaw glideLaw = GlideLaw::time;
    GlideMode glideMode = GlideMode::voice;
    bool glissando = false; // slides step through the keys' pitches

    DriveType driveType = DriveType::tanh;
    int oversampling = 1;              // the drive's, playing: 1, 2, 4 or 8
    int renderOversampling = 1;        // the drive's, rendering offline
    int cleanSub = 0;                  // Hz: the band under it kept out of the drive; 0 is off
    int eqLow = 0, eqLowFreq = 100;    // dB, Hz: the low shelf
    int eqMid = 0, eqMidFreq = 1000;   // dB, Hz: the mid peak
    int eqHigh = 0, eqHighFreq = 6000; // dB, Hz: the high shelf
    int ceiling = ceilingOff;          // dBFS, -24..0, or ceilingOff
    static constexpr int ceilingOff = 1;

    auto tied() const noexcept
    {
        return std::tie (voiceMode,
                         bendRange,
                         mpe,
                         tune,
                         fineTune,
                         velocity,
                         velocityToPunch,
                         velocityToSweep,
                         velocityToTone,
                         velocityToDecay,
                         velocityToDrive,
                         sweepTime,
                         envelope,
                         phase,
                         dcFilter,
                         glideLaw,
                         glideMode,
                         glissando,
                         driveType,
                         oversampling,
                         renderOversampling,
                         cleanSub,
                         eqLow,
                         eqLowFreq,
                         eqMid,
                         eqMidFreq,
                         eqHigh,
                         eqHighFreq,
                         ceiling);
    }
};

inline bool operator== (const Values& a, const Values& b) noexcept { return a.tied() == b.tied(); }
inline bool operator!= (const Values& a, const Values& b) noexcept { return ! (a == b); }

// One value a setting offers.
struct Option
{
    int value;         // inside the instrument: the VoiceMode, the semitones
    const char* saved; // in saved states, preset files and flags: "mono", "12"
    const char* shown; // in the window's chooser: "Mono", "12"
};

// The whole numbers a numeric setting takes, and its unit; some also take one
// value outside the range that switches them off ("off" as text, "Off" shown).
struct Range
{
    int minimum = 0, maximum = 0, defaultValue = 0;
    const char* unit = ""; // as typed and shown after the number: "st", "ct", "%", "ms"
    bool hasOff = false;
    int off = 0; // below minimum or above maximum
};

// Where the window shows a setting: in the band above the keyboard, in the
// sound panel the band's SOUND button opens, or in the character panel its
// CHARACTER button opens.
enum class Place
{
    band,
    panel,
    character
};

// One setting. Reading one from outside follows a single rule. A setting with
// options takes its saved form exactly as listed: a voice mode is the text
// "poly" or "mono"; a bend range a whole number of semitones from the list, held
// as a number in a saved state and as its decimal digits in a preset file or on
// the command line. A numeric setting takes a whole number in its range, held as
// a number in a saved state and read from text by the one number reader,
// optionally followed by its unit ("-3", "-3 st", "80ms").
struct Spec
{
    const char* property; // in saved states and preset files
    const char* what;     // in messages: "voice mode"
    const char* caption;  // the window's label
    const char* flag;     // rumo-render's
    const char* argument; // rumo-render --help's name for the flag's value
    const char* help;     // what rumo-render --help says of it, before the values
    bool savedAsNumber;
    std::vector<Option> options; // in the window's order, the default first; empty for a numeric one
    int (*get) (const Values&);
    void (*set) (Values&, int value);
    Range range{}; // a numeric setting's: when options is empty
    Place place = Place::band;

    bool isNumeric() const { return options.empty(); }
    int defaultValue() const { return isNumeric() ? range.defaultValue : options.front().value; }
    bool offers (int value) const;

    // How many values it offers, the i-th of them (0 is the lowest or first), and
    // the index of one.
    int numValues() const;
    int valueAt (int index) const;
    int indexOf (int value) const;

    juce::String savedForms() const;      // "poly mono", "0 1 2 3 5 7 12 24", "-24 to 24 st"
    juce::String expected() const;        // "one of poly mono", "a whole number from -24 to 24 st"
    juce::String shown (int value) const; // as the window shows it: "Mono", "-3 st"

    std::optional<int> read (const juce::var& saved) const;       // from a saved state
    std::optional<int> readText (const juce::String& text) const; // from a preset file or a flag
    juce::var toSaved (int value) const;
};

// The voice mode, the bend range and MPE (how the MIDI plays), then the sound designer's controls, then the
// character's.
const std::vector<Spec>& specs();
inline constexpr size_t count = 29;

// The settings a state tree's root holds; anything missing or not a value by the
// rule above gives that setting's default.
Values fromState (const juce::ValueTree& root);

// Writes the settings into a state tree's root, only those not at their default,
// and removes the others.
void writeToState (const Values& values, juce::ValueTree& root);

// Every setting at one of its values: what an instance holds.
bool isValid (const Values& values);
} // namespace Settings
