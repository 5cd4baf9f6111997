#pragma once

// The oracle: the instrument's sound computed the plain way, one voice and one
// sample at a time in double and float as the sound is defined, with the C
// library's sin, tanh, log and cosh. The product's paths are held to it within
// a millionth; it takes notes, the mono mode and voice stealing from the product's
// synthesiser, and nothing of its arithmetic.

#include "PluginProcessor.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace oracle
{
// One note: a swept, gliding sine plus a punch click, under an exponential
// envelope, through a two-pole state-variable low-pass.
class PlainVoice final : public SlidingVoice
{
public:
    PlainVoice (const VoiceParams& voiceParams,
                const Settings::Values& instanceSettings,
                const KeyTable& scaleKeys) noexcept
        : params (voiceParams)
        , settings (instanceSettings)
        , keys (scaleKeys)
    {
    }

    void prepare (double sampleRate);

    bool canPlaySound (juce::SynthesiserSound*) override { return true; }
    void startNote (int note, float velocity, juce::SynthesiserSound*, int wheel) override;
    void stopNote (float velocity, bool allowTailOff) override;
    void pitchWheelMoved (int position) override { wheelPosition = position; }
    void controllerMoved (int, int) override {}
    void renderNextBlock (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) override;
    using juce::SynthesiserVoice::renderNextBlock;
    void slideTo (int note) noexcept override;

private:
    double pitchOf (int note) const;

    const VoiceParams& params;
    const Settings::Values& settings;
    const KeyTable& keys;
    float gain = 1.0f, amp = 0.0f, ampCoef = 0.0f, pitch = 0.0f, pitchCoef = 0.0f, punch = 0.0f;
    float releaseCoef = 1.0f, decayAfterHold = 0.0f;
    bool releasing = false, holding = false;
    double freq = 0.0, target = 55.0, phase = 0.0, sweepShare = 1.0;
    int wheelPosition = 8192;
    float ic1 = 0.0f, ic2 = 0.0f; // the filter's integrators

    // A note taken over by another while it sounds fades out on its own over a few
    // milliseconds, as the new one fades in from nothing.
    std::unique_ptr<PlainVoice> fadingOut; // the taken note, rendered beside the voice
    float fadeIn = 0.0f;                   // what of the level the new note still holds back
    float fadeStep = 1.0f;                 // per sample: what the fades keep
    bool fadeInNext = false;               // taken over just now: the next note fades in
    void takeOver (const PlainVoice& taken);
    void renderNote (float* left, float* right, int numSamples);
};

// Drive through the anti-aliased tanh shaper with its compensation, the DC
// filter when it is on (or its mean still fading), then the volume, drive and
// volume ramped over 20 ms; a sample at a time, each channel after the other.
class PlainOutputStage
{
public:
    void reset (double sampleRate);
    void startAt (float drive, float volumeDb);
    void
    process (juce::AudioBuffer<float>& buffer, int numChannels, float drive, float volumeDb, bool dcFilter = false);

private:
    double lastInput[2]{}, lastIntegral[2]{};
    double dcMean[2]{}, dcKeep = 1.0;
    juce::SmoothedValue<float> drive{ 1.0f }, volume{ 1.0f };
};

// The instrument, played from a processor's parameter values and settings: the
// scenario's processor takes programs and automation, this renders what it should sound like.
class ReferenceInstrument
{
public:
    explicit ReferenceInstrument (RumoProcessor& processorToFollow);

    void prepare (double sampleRate);
    void process (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi);

private:
    RumoProcessor& processor;
    Settings::Values settings;
    KeyTable keys;
    VoiceParams params;
    RumoSynth synth{ params };
    PlainOutputStage output;
};
} // namespace oracle
