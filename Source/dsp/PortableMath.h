#pragma once

// The few transcendental functions the sound computes one value at a time (its
// coefficients, pitches, gains, and the shaper's rare fallback), on SLEEF's
// deterministic kernels rather than the C library's: glibc and the Windows runtime
// round some results differently, and every build must give the same samples.
namespace PortableMath
{
double exp (double x) noexcept;
double exp2 (double x) noexcept;
double log (double x) noexcept;
double pow (double x, double y) noexcept;
double tan (double x) noexcept;
double tanh (double x) noexcept;
double cosh (double x) noexcept;
double sin (double x) noexcept;
double cos (double x) noexcept;

// A level in decibels as a gain, computed in double and rounded once.
float decibelsToGain (float decibels) noexcept;

// The frequency of a MIDI note in equal temperament, A4 = 440 Hz.
double noteInHertz (int note) noexcept;
} // namespace PortableMath
