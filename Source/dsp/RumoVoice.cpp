#include "dsp/RumoVoice.h"

#include <cmath>
#include <functional>

void ToneFilter::setCutoff (float hz) noexcept
{
    // Every block asks again; the same cutoff at the same rate gives the same
    // coefficients, so the tangent is only taken when the cutoff moves.
    if (std::equal_to<float>() (hz, coefficientsCutoff))
        return;
    coefficientsCutoff = hz;

    const auto upper = static_cast<float> (highestCutoffRatio * sampleRate);
    const auto cutoff = hz < lowestCutoff ? lowestCutoff : std::min (upper, hz);

    g = static_cast<float> (std::tan (cutoff * juce::MathConstants<double>::pi / sampleRate));
    k = damping;
    a1 = 1.0f / ((k + g) * g + 1.0f);
    a2 = a1 * g;
    a3 = a2 * g;
}

void RumoVoice::prepare (double sampleRate)
{
    setCurrentPlaybackSampleRate (sampleRate);
    filter.prepare (sampleRate);
}

bool RumoVoice::canPlaySound (juce::SynthesiserSound* sound) { return dynamic_cast<RumoSound*> (sound) != nullptr; }

void RumoVoice::startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound*, int currentPitchWheelPosition)
{
    wheelPosition = currentPitchWheelPosition; // a note started with the wheel bent starts bent

    const auto rate = getSampleRate();

    velocityGain = velocity * (1.0f - velocityFloor) + velocityFloor; // 1 - 0.4f rounds to exactly 0.6f

    const auto freq = juce::MidiMessage::getMidiNoteInHertz (midiNoteNumber);

    if (currentFreq <= 0.0 || params->glide->load() < glideOffBelow)
        currentFreq = freq;

    targetFreq = freq;
    pitchEnv = 1.0f;
    ampEnv = 1.0f;
    punchLevel = params->punch->load() * velocityGain;
    ampCoef = static_cast<float> (std::exp (-1.0 / (params->decay->load() * rate)));
    pitchCoef = static_cast<float> (std::exp (-1.0 / (rate * sweepSeconds)));
    releasing = false;
    releaseCoef = 1.0f;
}

void RumoVoice::stopNote (float, bool allowTailOff)
{
    if (allowTailOff)
    {
        releasing = true;
        releaseCoef = static_cast<float> (std::exp (-1.0 / (getSampleRate() * releaseSeconds)));
        return;
    }

    ampEnv = 0.0f;
    clearCurrentNote();
}

void RumoVoice::slideTo (int midiNoteNumber) noexcept
{
    targetFreq = juce::MidiMessage::getMidiNoteInHertz (midiNoteNumber);

    if (params->glide->load() < glideOffBelow)
        currentFreq = targetFreq;
}

void RumoVoice::pitchWheelMoved (int newPosition) { wheelPosition = newPosition; }

double RumoVoice::bendFactor (int rangeSemitones, int wheelPosition) noexcept
{
    if (rangeSemitones == 0 || wheelPosition == wheelCentre)
        return 1.0;

    const auto position = juce::jlimit (0, 16383, wheelPosition);
    const auto semitones = rangeSemitones * static_cast<double> (position - wheelCentre) / wheelCentre;
    return std::exp2 (semitones / 12.0);
}

double RumoVoice::glideFactor (float glide, double sampleRate) noexcept
{
    const auto glideMs = glide * glide * glideMaxMs;

    if (glideMs < glideInstantMs)
        return 1.0;

    return 1.0 - std::exp (-1.0 / (glideMs * 0.001 * sampleRate));
}

void RumoVoice::renderNextBlock (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    if (ampEnv < silenceThreshold)
        return;

    const auto rate = getSampleRate();
    const auto sweep = params->sweep->load();
    const auto glide = params->glide->load();
    const auto tone = params->tone->load();

    const auto glideCoef = glideFactor (glide, rate);
    filter.setCutoff (tone);
    const auto depth = static_cast<double> (sweep) * sweepDepth;
    const auto secondsPerSample = 1.0 / rate; // a multiply per sample instead of a divide
    // Bend multiplies the swept, gliding frequency; unbent it is exactly 1, which
    // leaves every sample as it is without the wheel.
    const auto bend = bendFactor (params->bendRange != nullptr ? params->bendRange->load() : 0, wheelPosition);

    if (numSamples > 0)
    {
        auto* left = buffer.getWritePointer (0, startSample);
        auto* right = buffer.getNumChannels() > 1 ? buffer.getWritePointer (1, startSample) : nullptr;

        for (int n = 0; n < numSamples; ++n)
        {
            currentFreq += (targetFreq - currentFreq) * glideCoef;

            const auto e = ampEnv;
            const auto p = pitchEnv;
            const auto increment = (p * depth + 1.0) * currentFreq * bend * secondsPerSample;
            pitchEnv = p * pitchCoef;

            phase += increment;
            if (phase >= 1.0)
                phase -= 1.0;

            const auto s = static_cast<float> (std::sin (phase * oscillatorTwoPi));
            const auto q = punchLevel;
            punchLevel = q * punchDecay;
            ampEnv = e * ampCoef;
            if (releasing)
                ampEnv *= releaseCoef;

            const auto out = filter.process (q + e * s) * velocityGain;

            left[n] += out;
            if (right != nullptr)
                right[n] += out;
        }
    }

    if (ampEnv < silenceThreshold)
    {
        clearCurrentNote();
        filter.reset();
    }
}
