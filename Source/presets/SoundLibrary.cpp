/*
 * Holds a table of ready-made sounds and looks them up by name. The table is built inside sounds()
 * on its first call and shared by reference from then on. Each row goes through the sound()
 * helper, which pairs seven knob values with settings that start from their defaults and are then
 * adjusted by the row's lambda. find() searches that same table, so the pointers it returns refer
 * to its elements.
 */
#include "presets/SoundLibrary.h"

#include "state/Params.h"

namespace SoundLibrary
{
namespace
{
// The seven values of a sound, in the parameters' order and units.
struct Knobs
{
    // The rows below fill these by position, and all are floats, so swapping two of them would
    // still compile and silently change the sounds in the table.
    float sweep, punch, decay, tone, glide, drive, volume;
};

// Builds one row. The settings are stored whether or not a callback is given, so a library preset
// carries a complete set and not just the differences from the defaults.
Sound sound (const char* category,
             const char* name,
             const Knobs& k,
             const std::function<void (Settings::Values&)>& settingsOf = {})
{
    using namespace Params;
    Settings::Values settings;
    // The default argument is an empty function, and calling one throws.
    if (settingsOf != nullptr)
        settingsOf (settings);
    // The left of each pair is a parameter id brought in from Params, the right is the row's value
    // for it. The ids and the knobs share names, hence the explicit k.
    return { category,
             { name,
               { { sweep, k.sweep },
                 { punch, k.punch },
                 { decay, k.decay },
                 { tone, k.tone },
                 { glide, k.glide },
                 { drive, k.drive },
                 { volume, k.volume } },
               settings } };
}

using S = Settings::Values;
// These sit at namespace scope, so the lambdas below can use them without capturing anything.
constexpr auto hold = Settings::Envelope::hold;
constexpr auto restart = Settings::Phase::restart;
constexpr auto mono = Settings::VoiceMode::mono;

// Each category name is written once and shared by its rows, so a typing slip cannot split a
// category in two.
const char* const longSubs = "Long Subs";
const char* const punchyKicks = "Punchy Kicks";
const char* const distorted = "Distorted";
const char* const gliding = "Gliding";
const char* const tunedPercussion = "Tuned Percussion";
} // namespace

// The function-local static is built once, even if several threads make the first call together.
// The vector is const, so references and pointers to its elements stay valid for as long as the
// library lives.
const std::vector<Sound>& sounds()
{
    // Subs hold under the key and keep their DC out; kicks restart their phase so
    // every hit is the same, with velocity reaching the click; the distorted ones
    // lean on the drive with the DC filter after it; the gliding ones play mono;
    // the percussion is tuned up from the bass register.
    static const std::vector<Sound> library{
        sound (longSubs,
               "Endless Sub",
               { 0.10f, 0.05f, 2.5f, 600.0f, 0.0f, 0.15f, -4.0f },
               [] (S& s)
               {
                   // The values above this lambda read in the order of Knobs: sweep 0.10, punch
                   // 0.05, decay 2.5, tone 600, glide 0, drive 0.15, volume -4. The lambda names
                   // just the settings that are to differ from the defaults.
                   s.envelope = hold;
                   s.phase = restart;
                   s.dcFilter = true;
               }),
        sound (longSubs,
               "Warm Floor",
               { 0.20f, 0.15f, 3.5f, 900.0f, 0.0f, 0.30f, -5.0f },
               [] (S& s)
               {
                   s.velocity = 30;
                   s.dcFilter = true;
               }),
        sound (longSubs,
               "Deep Pressure",
               { 0.25f, 0.10f, 4.0f, 500.0f, 0.0f, 0.25f, -3.0f },
               [] (S& s)
               {
                   // Tune counts semitones, so -5 puts the sound 500 cents lower.
                   s.tune = -5;
                   s.sweepTime = 50;
                   s.dcFilter = true;
               }),
        sound (longSubs,
               "Round Hold",
               { 0.35f, 0.20f, 1.5f, 1200.0f, 0.0f, 0.35f, -5.0f },
               [] (S& s)
               {
                   s.envelope = hold;
                   s.sweepTime = 60;
               }),
        sound (longSubs,
               "Velvet Tail",
               { 0.15f, 0.0f, 3.0f, 700.0f, 0.0f, 0.10f, -3.0f },
               [] (S& s)
               {
                   // The row above has a punch of zero, the one sound in the table without any.
                   s.velocity = 20;
                   s.sweepTime = 80;
                   s.phase = restart;
               }),

        sound (punchyKicks,
               "Tight Knock",
               { 0.80f, 0.90f, 0.35f, 5000.0f, 0.0f, 0.25f, -3.0f },
               [] (S& s)
               {
                   s.sweepTime = 15;
                   // Velocity is routed to the punch here, and to the sweep in Club Thump below.
                   // Snap Kick and Boom Bap set the plain velocity amount instead.
                   s.velocityToPunch = 60;
                   s.phase = restart;
               }),
        sound (punchyKicks,
               "Snap Kick",
               { 0.90f, 1.0f, 0.25f, 7000.0f, 0.0f, 0.30f, -3.0f },
               [] (S& s)
               {
                   s.sweepTime = 8;
                   s.velocity = 80;
                   s.phase = restart;
               }),
        sound (punchyKicks,
               "Club Thump",
               { 0.70f, 0.60f, 0.60f, 3000.0f, 0.0f, 0.30f, -4.0f },
               [] (S& s)
               {
                   s.sweepTime = 25;
                   s.velocityToSweep = 40;
                   s.phase = restart;
               }),
        sound (punchyKicks,
               "Boom Bap",
               { 0.60f, 0.70f, 0.80f, 2500.0f, 0.0f, 0.25f, -4.0f },
               [] (S& s)
               {
                   s.sweepTime = 40;
                   s.velocity = 70;
                   s.phase = restart;
               }),
        sound (punchyKicks,
               "Chest Hit",
               { 1.0f, 0.80f, 0.45f, 4000.0f, 0.0f, 0.40f, -5.0f },
               [] (S& s)
               {
                   s.sweepTime = 20;
                   s.phase = restart;
                   s.dcFilter = true;
               }),

        sound (distorted,
               "Grit Bass",
               { 0.50f, 0.50f, 1.4f, 3000.0f, 0.0f, 0.90f, -7.0f },
               [] (S& s) { s.dcFilter = true; }),
        sound (distorted,
               "Blown Speaker",
               { 0.70f, 0.70f, 1.0f, 6000.0f, 0.0f, 1.0f, -8.0f },
               [] (S& s)
               {
                   // Volume falls as drive rises within this category: drives of 0.75 to 0.90 sit
                   // at -7, and 0.95 and 1.0 at -8. These are the lowest volumes in the table, so
                   // a change to one value calls for another look at its partner.
                   s.dcFilter = true;
                   s.velocityToPunch = 50;
               }),
        sound (distorted,
               "Fuzz Sub",
               { 0.30f, 0.20f, 2.2f, 1500.0f, 0.0f, 0.80f, -7.0f },
               [] (S& s)
               {
                   s.envelope = hold;
                   s.dcFilter = true;
               }),
        sound (distorted,
               "Crushed Knock",
               { 0.90f, 1.0f, 0.50f, 8000.0f, 0.0f, 0.95f, -8.0f },
               [] (S& s)
               {
                   s.sweepTime = 12;
                   s.phase = restart;
               }),
        sound (distorted,
               "Rasp",
               { 0.40f, 0.40f, 1.8f, 5000.0f, 0.0f, 0.75f, -7.0f },
               [] (S& s)
               {
                   // A tune of 7 raises this one by 700 cents, a fifth; the other distorted sounds
                   // stay at the default tune.
                   s.tune = 7;
                   s.dcFilter = true;
               }),

        sound (gliding,
               "Slide Up",
               { 0.30f, 0.30f, 2.0f, 1500.0f, 0.50f, 0.45f, -5.0f },
               [] (S& s)
               {
                   // The gliding rows are the ones with a glide above zero, and each of them sets
                   // mono as well. A new row here needs both.
                   s.voiceMode = mono;
                   s.bendRange = 12;
                   s.sweepTime = 45;
               }),
        sound (gliding,
               "Long Portamento",
               { 0.20f, 0.20f, 3.0f, 1000.0f, 0.85f, 0.40f, -5.0f },
               [] (S& s)
               {
                   s.voiceMode = mono;
                   s.bendRange = 2;
                   s.envelope = hold;
               }),
        sound (gliding,
               "Trap Glide",
               { 0.50f, 0.50f, 1.6f, 2500.0f, 0.60f, 0.60f, -6.0f },
               [] (S& s)
               {
                   s.voiceMode = mono;
                   s.bendRange = 12;
                   s.dcFilter = true;
               }),
        sound (gliding,
               "Liquid Sub",
               { 0.15f, 0.10f, 2.5f, 700.0f, 0.70f, 0.20f, -4.0f },
               [] (S& s)
               {
                   // No bend range is set in this row, so it keeps the default, unlike the other
                   // gliding sounds.
                   s.voiceMode = mono;
                   s.envelope = hold;
                   s.dcFilter = true;
               }),
        sound (gliding,
               "Wobble Slide",
               { 0.60f, 0.40f, 1.2f, 3000.0f, 0.40f, 0.70f, -6.0f },
               [] (S& s)
               {
                   s.voiceMode = mono;
                   s.bendRange = 7;
                   s.sweepTime = 120;
               }),

        sound (tunedPercussion,
               "Low Tom",
               { 0.60f, 0.50f, 0.50f, 4000.0f, 0.0f, 0.15f, -4.0f },
               [] (S& s)
               {
                   // 12 semitones, one octave up.
                   s.tune = 12;
                   s.sweepTime = 40;
                   s.phase = restart;
               }),
        sound (tunedPercussion,
               "High Tom",
               { 0.60f, 0.50f, 0.35f, 5000.0f, 0.0f, 0.15f, -4.0f },
               [] (S& s)
               {
                   // 19 semitones is an octave and a fifth, which puts this tom 7 semitones above
                   // Low Tom.
                   s.tune = 19;
                   s.sweepTime = 30;
                   s.phase = restart;
               }),
        sound (tunedPercussion,
               "Conga",
               { 0.40f, 0.70f, 0.25f, 6000.0f, 0.0f, 0.10f, -4.0f },
               [] (S& s)
               {
                   // Two octaves up, the highest tune in the table.
                   s.tune = 24;
                   s.sweepTime = 10;
                   s.phase = restart;
               }),
        sound (tunedPercussion,
               "Log Drum",
               { 0.30f, 0.80f, 0.30f, 7000.0f, 0.0f, 0.15f, -4.0f },
               [] (S& s)
               {
                   // Between the two toms, at 12 and 19. The sweep time below is the shortest that
                   // any row sets.
                   s.tune = 17;
                   s.sweepTime = 6;
                   s.phase = restart;
               }),
        sound (tunedPercussion,
               "Zap",
               { 1.0f, 0.30f, 0.30f, 8000.0f, 0.0f, 0.20f, -5.0f },
               [] (S& s)
               {
                   s.tune = 12;
                   // The longest sweep time in the table, joined to a full sweep of 1.0; velocity
                   // is routed to the sweep too.
                   s.sweepTime = 150;
                   s.velocityToSweep = 80;
                   s.phase = restart;
               }),
    };

    return library;
}

const Sound* find (const juce::String& name)
{
    // Names are compared exactly, case included, and the first match in table order wins, so a new
    // sound needs a name of its own. The loop must take references: a copy's address would be dead
    // on return.
    for (const auto& sound : sounds())
        if (sound.preset.name == name)
            return &sound;
    return nullptr;
}
} // namespace SoundLibrary
