#pragma once

// The drive's curves. Each takes u = k x (k the drive factor, 1 to 24) and
// has its own harmonic signature:
//   biased tanh  tanh(u + 0.3) - tanh(0.3): odd and, from the bias, even harmonics
//   tube         u / sqrt(1 + u^2) above zero, u / sqrt(1 + 4 u^2) below:
//                saturates at +1 and -1/2, strong even harmonics
//   hard clip    u held within -1..1, the corners barely rounded: every odd
//                harmonic, falling as 1/n far up
//   fold         sin(u): folds back past a quarter turn, spreading the partials wide
//   tape         u / sqrt(1 + u^2), then a gentle top-end loss: softer than tanh,
//                odd harmonics that fall slowly, a darker top
//   crush        no curve: the sample rounded to fewer bits and held for several
//                samples, both more as the drive rises
// Every curve but the crusher is anti-aliased by its antiderivative (first order:
// the difference quotient of the integral over each step, the curve at the
// midpoint where the step is too short for the quotient); the crusher's folding
// is its sound.
//
// The compensation keeps the loudness in one range across types: it brings the
// swing of a full-scale input, the curve's highest minus its lowest over -k..k,
// to 2 (the biased tanh's 1 / tanh(k) is that within 4 %). The crusher keeps its
// input's swing and gains up to 4 dB with the drive instead. At full drive a
// C1 hit of every type lies within 4 dB of the default's level.
enum class DriveType
{
    biasedTanh,
    tube,
    hardClip,
    fold,
    tape,
    crush
};

namespace DriveCurves
{
inline constexpr int numTypes = 6;
inline constexpr int maxHold = 8; // base-rate samples the crusher holds at full drive

double compensation (DriveType type, double k) noexcept;

// The compensated curve without anti-aliasing: what the window draws.
double transfer (DriveType type, double k, double x) noexcept;

// Where a curve's state rests with silence going in.
struct State
{
    double u1 = 0.0, f1 = 0.0; // the last input and the integral there
    double tapeLow = 0.0;      // the tape's top-end loss
    double held = 0.0;         // the crusher's held sample
    int holdLeft = 0;
    double levelsK = -1.0, levels = 0.0; // the crusher's step count, for the drive factor it was computed at
    int holdLength = 1;
};

State restingState (DriveType type) noexcept;

// What shape() needs beside the samples: the factor the drive runs at (the
// crusher holds for a whole number of base samples at every factor), the tape's
// low-pass coefficient at that rate, and two scratch arrays of n + 1.
struct Context
{
    int factor = 1;
    double tapeCoefficient = 1.0;
    double* inputs = nullptr;
    double* integrals = nullptr;
};

// The tape's one-pole coefficient at a rate.
double tapeCoefficient (double rate) noexcept;

// Shapes n samples in place: x[i] driven by k[i] and scaled by comp[i].
void shape (DriveType type,
            State& state,
            double* x,
            const double* k,
            const double* comp,
            int n,
            const Context& context) noexcept;
} // namespace DriveCurves
