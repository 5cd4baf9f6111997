/*
 * Turns a cutoff in hertz into the coefficients that step() takes, whenever setCutoff sees a new
 * one.
 */
#include "dsp/ToneFilter.h"

#include "dsp/PortableMath.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

void ToneFilter::computeCoefficients (float hz) noexcept
{
    // Kept unclamped, because setCutoff compares it with the next raw request.
    coefficientsCutoff = hz;

    const auto upper = static_cast<float> (highestCutoffRatio * sampleRate);
    const auto cutoff = hz < lowestCutoff ? lowestCutoff : std::min (upper, hz);

    g = static_cast<float> (PortableMath::tan (cutoff * juce::MathConstants<double>::pi / sampleRate));
    k = damping;
    a1 = 1.0f / ((k + g) * g + 1.0f);
    a2 = a1 * g;
    a3 = a2 * g;
}
