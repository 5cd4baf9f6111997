#include "OutputStage.h"

#include <cmath>
#include <functional>

namespace
{
const double biasTanh = std::tanh (OutputStage::bias);
const double biasIntegral = std::log (std::cosh (OutputStage::bias));

// One step of the anti-aliased shaper: the difference quotient of ln(cosh(u))
// between the previous and this input, or tanh of the midpoint when the two
// inputs are too close for the quotient to be accurate.
inline double shapeStep (double u, double& u1, double& f1) noexcept
{
    // Exact comparisons on purpose: an input that repeats bit for bit (silence, held
    // DC) costs no log/cosh, and anything else takes the full step.
    constexpr std::equal_to<double> same;

    if (same (u, u1))
        return same (u, OutputStage::bias) ? biasTanh : std::tanh (u);

    const auto f = std::log (std::cosh (u));
    const auto y = std::abs (u - u1) < 0.000001 ? std::tanh ((u + u1) * 0.5) : (f - f1) / (u - u1);
    u1 = u;
    f1 = f;
    return y;
}
} // namespace

void OutputStage::reset (double sampleRate) noexcept
{
    driveSmoothed.reset (sampleRate, rampSeconds);
    volumeSmoothed.reset (sampleRate, rampSeconds);

    // Silence puts the shaper's input at the bias point, so resting there means
    // silence in gives exactly silence out, from the first sample on.
    for (int slot = 0; slot < 2; ++slot)
    {
        shaperPrevInput[slot] = bias;
        shaperPrevIntegral[slot] = biasIntegral;
    }
}

float OutputStage::process (juce::AudioBuffer<float>& buffer,
                            int numOutputChannels,
                            float drive,
                            float volumeDb) noexcept
{
    const auto numSamples = buffer.getNumSamples();

    const auto numChannels = std::min (numOutputChannels, buffer.getNumChannels());

    driveSmoothed.setTargetValue (driveFactor (drive));

    for (int channel = 0; channel < numChannels; ++channel)
        shapeChannel (buffer.getWritePointer (channel), numSamples, channel == 0 ? 0 : 1);

    volumeSmoothed.setTargetValue (juce::Decibels::decibelsToGain (volumeDb));
    applyVolume (buffer, numChannels, numSamples);

    return buffer.getNumChannels() > 0 ? buffer.getMagnitude (0, numSamples) : 0.0f;
}

void OutputStage::shapeChannel (float* samples, int numSamples, int slot) noexcept
{
    auto u1 = shaperPrevInput[slot];
    auto f1 = shaperPrevIntegral[slot];

    int i = 0;

    // While the drive ramps every sample has its own factor and compensation.
    for (; i < numSamples && driveSmoothed.isSmoothing(); ++i)
    {
        const auto k = static_cast<double> (driveSmoothed.getNextValue());
        const auto compensation = static_cast<float> (1.0 / std::tanh (k));
        const auto u = static_cast<double> (samples[i]) * k + bias;
        samples[i] = compensation * static_cast<float> (shapeStep (u, u1, f1) - biasTanh);
    }

    if (i < numSamples)
    {
        const auto k = static_cast<double> (driveSmoothed.getTargetValue());
        const auto compensation = static_cast<float> (1.0 / std::tanh (k));

        for (; i < numSamples; ++i)
        {
            const auto u = static_cast<double> (samples[i]) * k + bias;
            samples[i] = compensation * static_cast<float> (shapeStep (u, u1, f1) - biasTanh);
        }
    }

    shaperPrevInput[slot] = u1;
    shaperPrevIntegral[slot] = f1;
}

void OutputStage::applyVolume (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept
{
    if (numChannels <= 0)
    {
        volumeSmoothed.skip (numSamples);
        return;
    }

    auto* const* channels = buffer.getArrayOfWritePointers();
    int i = 0;

    // The gain ramps per sample frame, the same for every channel.
    for (; i < numSamples && volumeSmoothed.isSmoothing(); ++i)
    {
        const auto gain = volumeSmoothed.getNextValue();

        for (int channel = 0; channel < numChannels; ++channel)
            channels[channel][i] *= gain;
    }

    if (i < numSamples)
    {
        const auto gain = volumeSmoothed.getTargetValue();

        for (int channel = 0; channel < numChannels; ++channel)
            juce::FloatVectorOperations::multiply (channels[channel] + i, gain, numSamples - i);
    }
}
