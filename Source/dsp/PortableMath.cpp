/*
 * Wraps SLEEF's scalar double kernels: the cinz and purec names pick the variants that give the
 * same bits on every machine, with an error bound of 1.0 ULP. The two conversions below go through
 * these wrappers, so they are as repeatable.
 */
#include "dsp/PortableMath.h"

#include <sleef.h>

namespace PortableMath
{
double exp (double x) noexcept { return Sleef_cinz_expd1_u10purec (x); }
double exp2 (double x) noexcept { return Sleef_cinz_exp2d1_u10purec (x); }
double log (double x) noexcept { return Sleef_cinz_logd1_u10purec (x); }
double pow (double x, double y) noexcept { return Sleef_cinz_powd1_u10purec (x, y); }
double tan (double x) noexcept { return Sleef_cinz_tand1_u10purec (x); }
double tanh (double x) noexcept { return Sleef_cinz_tanhd1_u10purec (x); }
double cosh (double x) noexcept { return Sleef_cinz_coshd1_u10purec (x); }
double sin (double x) noexcept { return Sleef_cinz_sind1_u10purec (x); }
double cos (double x) noexcept { return Sleef_cinz_cosd1_u10purec (x); }

// At -6 dB the exponent is -0.3 and the gain about 0.501; a NaN level fails the comparison and
// gives 0.
float decibelsToGain (float decibels) noexcept
{
    // The framework's rule, its float product included: -100 dB and below is silence.
    return decibels > -100.0f ? static_cast<float> (pow (10.0, static_cast<double> (decibels * 0.05f))) : 0.0f;
}

// Note 60 lies 9 semitones down: 440 × 2^-0.75, about 261.63 Hz.
double noteInHertz (int note) noexcept { return 440.0 * exp2 ((note - 69) / 12.0); }
} // namespace PortableMath
