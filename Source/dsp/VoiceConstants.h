#pragma once

// The voice's numbers, each with its unit: what a note is made of beside the
// parameters.
namespace VoiceConstants
{
// Pitch.
inline constexpr double sweepDepth = 5.0;       // ratio: a full sweep starts at (1 + 5) x the note's pitch
inline constexpr double sweepSeconds = 0.03;    // s: time constant of the pitch sweep
inline constexpr float glideMaxMs = 250.0f;     // ms: the time constant of glide 1 (it grows with glide squared)
inline constexpr float glideInstantMs = 0.1f;   // ms: shorter glides reach the target at once
inline constexpr float glideOffBelow = 0.0001f; // glide amount: below it, notes start at their own pitch
inline constexpr int wheelCentre = 8192;        // wheel position that bends nothing, of 0..16383

// The oscillator's 2 pi to twelve digits. It is not juce::MathConstants<double>::twoPi:
// the last bits differ and would change every sample of the sound.
inline constexpr double oscillatorTwoPi = 6.28318530718; // radians per cycle

// Level.
inline constexpr float velocityFloor = 0.4f;          // gain of the softest note; full velocity is 1
inline constexpr float punchDecay = 0.4f;             // per sample: the punch click's decay factor
inline constexpr double releaseSeconds = 0.08;        // s: time constant a note-off adds to the decay
inline constexpr float shortestDecaySeconds = 0.001f; // s: velocity shortens a decay to no less
inline constexpr float silenceThreshold = 0.00001f;   // envelope level below which a voice is silent and frees itself
inline constexpr double stealFadeSeconds = 0.003; // s: time constant a stolen note fades out by, and its successor in
} // namespace VoiceConstants
