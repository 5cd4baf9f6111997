#pragma once

#include "dsp/VoiceConstants.h"

// How the voices shape a note beyond the parameters: the instance's settings in
// the voices' own terms. The rendering thread sets it between blocks; a voice
// reads it when a note starts (the bend range at every block). At its defaults
// every note sounds exactly as without it.
struct NoteShape
{
    int bendRange = 0;      // semitones at full wheel; 0: the wheel does nothing
    double tuneRatio = 1.0; // every note's pitch times this

    // The note's gain is velocity × sensitivity + floor (0.4 + 0.6 × velocity at
    // the defaults); the punch and the sweep depth follow velocity by a share of
    // their own, on top of the gain.
    float velocitySensitivity = 1.0f - VoiceConstants::velocityFloor;
    float velocityFloor = VoiceConstants::velocityFloor;
    float velocityToPunch = 0.0f;
    float velocityToSweep = 0.0f;
    float velocityToTone = 0.0f;  // of the tone's cutoff
    float velocityToDecay = 0.0f; // of the decay's time constant

    double sweepSeconds = VoiceConstants::sweepSeconds; // the pitch sweep's time constant
    bool hold = false;         // the level holds while the key is down; the decay runs from the release
    bool restartPhase = false; // every note starts its sine at phase 0

    // Where a note glides from: the pitch its voice last had, the last note's when
    // another key is held (else its own), or always the last note's.
    enum class GlideFrom
    {
        voice,
        legato,
        always
    };
    GlideFrom glideFrom = GlideFrom::voice;
    bool glidePerOctave = false; // the glide's time constant is per octave of the slide
    bool glissando = false;      // a slide steps through the keys' pitches, each held while the glide is nearest it

    // 1 at no velocity share, else (1 - share) + share × velocity.
    static float velocityScale (float share, float velocity) noexcept { return (1.0f - share) + share * velocity; }
};
