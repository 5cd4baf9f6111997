#include "oracle/ReferenceInstrument.h"

#include "state/Params.h"

#include <cmath>

namespace oracle
{
namespace
{
constexpr double twoPi = 6.28318530718; // the oscillator's 2π, to twelve digits
constexpr float silence = 0.00001f;     // a voice below this level stops
constexpr float glideOff = 0.0001f;     // a glide below this starts notes at their own pitch
constexpr double bias = static_cast<double> (0.3f);
} // namespace

void PlainVoice::prepare (double sampleRate)
{
    setCurrentPlaybackSampleRate (sampleRate);
    ic1 = ic2 = 0.0f;
    fadeStep = static_cast<float> (std::exp (-1.0 / (0.003 * sampleRate)));
    if (fadingOut == nullptr)
        fadingOut = std::make_unique<PlainVoice> (params, settings, keys);
    fadingOut->setCurrentPlaybackSampleRate (sampleRate);
    fadingOut->amp = 0.0f;
}

void PlainVoice::takeOver (const PlainVoice& taken)
{
    gain = taken.gain;
    amp = taken.amp;
    ampCoef = taken.ampCoef;
    pitch = taken.pitch;
    pitchCoef = taken.pitchCoef;
    punch = taken.punch;
    releasing = true;
    releaseCoef = (taken.releasing ? taken.releaseCoef : 1.0f) * taken.fadeStep;
    freq = taken.freq;
    target = taken.target;
    phase = taken.phase;
    sweepShare = taken.sweepShare;
    wheelPosition = taken.wheelPosition;
    ic1 = taken.ic1;
    ic2 = taken.ic2;
    fadeIn = taken.fadeIn;
    fadeStep = taken.fadeStep;
}

double PlainVoice::pitchOf (int note) const
{
    // A scale's key plays the frequency its table holds; the tune applies on top.
    const auto key = keys.inUse ? keys.hertz[static_cast<size_t> (note)] : 440.0 * std::pow (2.0, (note - 69) / 12.0);
    return key * std::pow (2.0, (settings.tune * 100 + settings.fineTune) / 1200.0);
}

void PlainVoice::startNote (int note, float velocity, juce::SynthesiserSound*, int wheel)
{
    const auto rate = getSampleRate();
    const auto hz = pitchOf (note);

    // Velocity: the gain from 1 - sensitivity up to 1; the punch and the sweep
    // depth follow it by shares of their own.
    const auto sensitivity = static_cast<float> (settings.velocity) / 100.0f;
    const auto punchShare = static_cast<float> (settings.velocityToPunch) / 100.0f;
    const auto depthShare = static_cast<float> (settings.velocityToSweep) / 100.0f;

    wheelPosition = wheel;
    gain = (1.0f - sensitivity) + velocity * sensitivity;
    if (freq <= 0.0 || params.glide->load() < glideOff)
        freq = hz;
    if (settings.phase == Settings::Phase::restart)
        phase = 0.0;
    target = hz;
    pitch = 1.0f;
    amp = 1.0f;
    fadeIn = fadeInNext ? 1.0f : 0.0f;
    fadeInNext = false;
    punch = params.punch->load() * gain * ((1.0f - punchShare) + punchShare * velocity);
    sweepShare = (1.0f - depthShare) + depthShare * velocity;
    const auto decay = static_cast<float> (std::exp (-1.0 / (params.decay->load() * rate)));
    holding = settings.envelope == Settings::Envelope::hold;
    ampCoef = holding ? 1.0f : decay;
    decayAfterHold = decay;
    pitchCoef = static_cast<float> (std::exp (-1.0 / (rate * settings.sweepTime * 0.001)));
    releasing = false;
    releaseCoef = 1.0f;
}

void PlainVoice::stopNote (float, bool allowTailOff)
{
    if (allowTailOff && holding)
    {
        holding = false;
        ampCoef = decayAfterHold; // the decay runs from the release
        return;
    }

    if (allowTailOff)
    {
        releasing = true;
        releaseCoef = static_cast<float> (std::exp (-1.0 / (getSampleRate() * 0.08)));
        return;
    }

    // Taken over while it sounds: the note fades out beside the voice, its filter's
    // memory with it, and the next note fades in from rest.
    if (amp >= silence && fadingOut != nullptr)
    {
        fadingOut->takeOver (*this);
        ic1 = ic2 = 0.0f;
        fadeInNext = true;
    }
    amp = 0.0f;
    clearCurrentNote();
}

void PlainVoice::slideTo (int note) noexcept
{
    target = pitchOf (note);
    if (params.glide->load() < glideOff)
        freq = target;
}

void PlainVoice::renderNextBlock (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    fadeInNext = false;
    auto* left = buffer.getWritePointer (0, startSample);
    auto* right = buffer.getNumChannels() > 1 ? buffer.getWritePointer (1, startSample) : nullptr;

    if (amp >= silence)
    {
        renderNote (left, right, numSamples);
        if (amp < silence)
        {
            clearCurrentNote();
            ic1 = ic2 = 0.0f;
        }
    }

    if (fadingOut != nullptr && fadingOut->amp >= silence)
        fadingOut->renderNote (left, right, numSamples);
}

void PlainVoice::renderNote (float* left, float* right, int numSamples)
{
    const auto rate = getSampleRate();

    // Glide: the gap to the target closes with a time constant of glide² × 250 ms.
    const auto glide = params.glide->load();
    const auto glideMs = glide * glide * 250.0f;
    const auto glideCoef = glideMs < 0.1f ? 1.0 : 1.0 - std::exp (-1.0 / (glideMs * 0.001 * rate));

    // Bend: the range in semitones at full wheel.
    const auto range = settings.bendRange;
    const auto bend =
        range == 0 || wheelPosition == 8192
            ? 1.0
            : std::exp2 (range * static_cast<double> (juce::jlimit (0, 16383, wheelPosition) - 8192) / 8192.0 / 12.0);

    // The tone filter: Q 0.74, its cutoff kept between 20 Hz and 0.49 × the rate.
    const auto cutoff = juce::jlimit (20.0f, static_cast<float> (0.49 * rate), params.tone->load());
    const auto g = static_cast<float> (std::tan (cutoff * juce::MathConstants<double>::pi / rate));
    const auto k = 1.0f / 0.74f;
    const auto a1 = 1.0f / ((k + g) * g + 1.0f);
    const auto a2 = a1 * g;
    const auto a3 = a2 * g;

    const auto depth = static_cast<double> (params.sweep->load()) * 5.0 * sweepShare;

    // The note sounds while its level is at or above the silence, to the sample.
    for (int n = 0; n < numSamples && amp >= silence; ++n)
    {
        freq += (target - freq) * glideCoef;

        const auto increment = (pitch * depth + 1.0) * freq * bend * (1.0 / rate);
        pitch *= pitchCoef;
        phase += increment;
        if (phase >= 1.0)
            phase -= 1.0;

        const auto sine = static_cast<float> (std::sin (phase * twoPi));
        const auto x = punch + amp * (1.0f - fadeIn) * sine;
        fadeIn *= fadeStep;
        punch *= 0.4f;
        amp *= ampCoef;
        if (releasing)
            amp *= releaseCoef;

        const auto d = x - ic2;
        const auto band = a1 * ic1 + a2 * d;
        const auto low = a3 * d + (a2 * ic1 + ic2);
        ic1 = 2.0f * band - ic1;
        ic2 = 2.0f * low - ic2;

        const auto out = low * gain;
        left[n] += out;
        if (right != nullptr)
            right[n] += out;
    }
}

void PlainOutputStage::startAt (float driveAmount, float volumeDb)
{
    drive.setCurrentAndTargetValue ((driveAmount * 100.0f / 100.0f) * 23.0f + 1.0f);
    volume.setCurrentAndTargetValue (juce::Decibels::decibelsToGain (volumeDb));
}

void PlainOutputStage::reset (double sampleRate)
{
    drive.reset (sampleRate, 0.02);
    volume.reset (sampleRate, 0.02);
    dcKeep = std::exp (-2.0 * juce::MathConstants<double>::pi * 5.0 / sampleRate);
    dcMean[0] = dcMean[1] = 0.0;
    for (int slot = 0; slot < 2; ++slot)
    {
        lastInput[slot] = bias;
        lastIntegral[slot] = std::log (std::cosh (bias));
    }
}

void PlainOutputStage::process (
    juce::AudioBuffer<float>& buffer, int numChannels, float driveAmount, float volumeDb, bool dcFilter)
{
    numChannels = std::min (numChannels, buffer.getNumChannels());
    drive.setTargetValue ((driveAmount * 100.0f / 100.0f) * 23.0f + 1.0f);

    // The first-order antiderivative of tanh is ln(cosh): the output is its
    // difference quotient, or tanh itself where two inputs are too close.
    for (int channel = 0; channel < numChannels; ++channel)
    {
        const auto slot = channel == 0 ? 0 : 1;
        auto* x = buffer.getWritePointer (channel);

        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto k = static_cast<double> (drive.getNextValue());
            const auto u = static_cast<double> (x[i]) * k + bias;
            auto& u1 = lastInput[slot];
            auto& f1 = lastIntegral[slot];

            double y;
            if (std::equal_to<double>() (u, u1))
                y = std::tanh (u);
            else
            {
                const auto f = std::log (std::cosh (u));
                y = std::abs (u - u1) < 0.000001 ? std::tanh ((u + u1) * 0.5) : (f - f1) / (u - u1);
                u1 = u;
                f1 = f;
            }

            x[i] = static_cast<float> (1.0 / std::tanh (k)) * static_cast<float> (y - std::tanh (bias));
        }
    }

    // The DC filter subtracts a running mean, a one-pole low-pass at 5 Hz; off, the
    // mean it took out fades at the same rate.
    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto& mean = dcMean[channel == 0 ? 0 : 1];
        auto* x = buffer.getWritePointer (channel);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            mean = dcFilter ? mean + (x[i] - mean) * (1.0 - dcKeep) : mean * dcKeep;
            x[i] = static_cast<float> (x[i] - mean);
        }
    }

    volume.setTargetValue (juce::Decibels::decibelsToGain (volumeDb));
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const auto gain = volume.getNextValue();
        for (int channel = 0; channel < numChannels; ++channel)
            buffer.getWritePointer (channel)[i] *= gain;
    }
}

ReferenceInstrument::ReferenceInstrument (RumoProcessor& processorToFollow)
    : processor (processorToFollow)
{
    auto raw = [this] (const char* id) { return processor.parameters.getRawParameterValue (id); };
    params = { raw (Params::sweep), raw (Params::punch), raw (Params::decay), raw (Params::tone), raw (Params::glide) };

    synth.addSound (new RumoSound());
    for (int i = 0; i < RumoProcessor::numVoices; ++i)
        synth.addVoice (new PlainVoice (params, settings, keys));
    synth.setNoteStealingEnabled (true);
}

void ReferenceInstrument::prepare (double sampleRate)
{
    synth.setCurrentPlaybackSampleRate (sampleRate);
    for (int i = 0; i < synth.getNumVoices(); ++i)
        static_cast<PlainVoice*> (synth.getVoice (i))->prepare (sampleRate);
    // Prepared, the ramps stand at the controls' values.
    output.reset (sampleRate);
    output.startAt (processor.parameters.getRawParameterValue (Params::drive)->load(),
                    processor.parameters.getRawParameterValue (Params::volume)->load());
}

void ReferenceInstrument::process (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi)
{
    settings = processor.state.getSettings();
    keys = processor.state.getKeyTable();
    synth.setKeyTable (keys); // the synthesiser passes over the keys a scale leaves unmapped
    synth.setMode (settings.voiceMode == Settings::VoiceMode::mono ? RumoSynth::Mode::mono : RumoSynth::Mode::poly);

    buffer.clear();
    synth.renderNextBlock (buffer, midi, 0, buffer.getNumSamples());
    output.process (buffer,
                    buffer.getNumChannels(),
                    processor.parameters.getRawParameterValue (Params::drive)->load(),
                    processor.parameters.getRawParameterValue (Params::volume)->load(),
                    settings.dcFilter);
}
} // namespace oracle
