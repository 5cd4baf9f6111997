#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <functional>

// Raw parameter values the voices read, owned by the processor and shared by all voices.
struct VoiceParams
{
    std::atomic<float>* sweep = nullptr;
    std::atomic<float>* punch = nullptr;
    std::atomic<float>* decay = nullptr;
    std::atomic<float>* tone = nullptr;
    std::atomic<float>* glide = nullptr;
    std::atomic<int>* bendRange = nullptr; // semitones at full wheel; none: the wheel does nothing
};

// The coefficients of the voices' two-pole state-variable low-pass, in
// trapezoidal (zero-delay-feedback) form; the voices' lanes hold its state.
class ToneFilter
{
public:
    // The filter's own coefficients, for whoever needs to see them.
    struct Coefficients
    {
        float g, k, a1, a2, a3;
    };

    // Damping (1/Q) for Q = 0.74; the quotient is exactly the float 1.3513514f.
    static constexpr float damping = 1.0f / 0.74f;
    static constexpr float lowestCutoff = 20.0f;       // Hz
    static constexpr double highestCutoffRatio = 0.49; // of the sample rate

    void prepare (double newSampleRate) noexcept
    {
        sampleRate = newSampleRate;
        coefficientsCutoff = -1.0f; // the next setCutoff computes them afresh
    }

    // Cutoff in Hz, clamped to 20 Hz .. 0.49 × the sample rate. Every block asks
    // again; the same cutoff at the same rate gives the same coefficients, so the
    // tangent is only taken when the cutoff moves.
    void setCutoff (float hz) noexcept
    {
        if (! std::equal_to<float>() (hz, coefficientsCutoff))
            computeCoefficients (hz);
    }

    Coefficients getCoefficients() const noexcept { return { g, k, a1, a2, a3 }; }

private:
    void computeCoefficients (float hz) noexcept;

    double sampleRate = 44100.0;
    float g = 0.0f;
    float k = 1.0f;
    float a1 = 0.0f;
    float a2 = 0.0f;
    float a3 = 0.0f;
    float coefficientsCutoff = -1.0f; // the cutoff the coefficients were computed for
};

// The one sound of the synthesiser: every note, every channel.
class RumoSound final : public juce::SynthesiserSound
{
public:
    bool appliesToNote (int) override { return true; }
    bool appliesToChannel (int) override { return true; }
};

// A voice that can move a sounding note to another pitch without a new attack:
// the level carries on and the pitch glides there from wherever it is.
class SlidingVoice : public juce::SynthesiserVoice
{
public:
    virtual void slideTo (int midiNoteNumber) noexcept = 0;
};

class VoiceBank;

// One kick/bass note: a swept, gliding sine plus a punch click, under an
// exponential envelope, through the tone filter. Its state lives in its lane of
// the bank that made it, which renders the voices side by side.
class RumoVoice final : public SlidingVoice
{
public:
    RumoVoice (VoiceBank& owner, int laneIndex) noexcept
        : bank (owner)
        , lane (laneIndex)
    {
    }

    bool canPlaySound (juce::SynthesiserSound* sound) override;
    void
    startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound*, int currentPitchWheelPosition) override;
    void stopNote (float velocity, bool allowTailOff) override;
    void pitchWheelMoved (int newPosition) override;
    void controllerMoved (int, int) override {}
    void renderNextBlock (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) override;
    using juce::SynthesiserVoice::renderNextBlock;

    void slideTo (int midiNoteNumber) noexcept override;

    // The bank calls this when the voice's lane has fallen silent: the note is over.
    void fellSilent() noexcept { clearCurrentNote(); }

    // Per-sample factor by which a gliding note closes the gap to its pitch.
    static double glideFactor (float glide, double sampleRate) noexcept;

    // The frequency factor of a wheel position (0..16383, centre 8192) at a bend
    // range: range × (position - 8192) / 8192 semitones.
    static double bendFactor (int rangeSemitones, int wheelPosition) noexcept;

    static constexpr int wheelCentre = 8192;

    // Below this envelope level a voice is silent and frees itself.
    static constexpr float silenceThreshold = 0.00001f;

    static constexpr float velocityFloor = 0.4f;    // the gain of the softest note
    static constexpr double sweepSeconds = 0.03;    // time constant of the pitch sweep
    static constexpr double sweepDepth = 5.0;       // a full sweep starts at (1 + 5) × the note's pitch
    static constexpr float punchDecay = 0.4f;       // per-sample factor of the punch click
    static constexpr double releaseSeconds = 0.08;  // time constant added by a note-off
    static constexpr float glideMaxMs = 250.0f;     // glide 1 takes this time constant
    static constexpr float glideOffBelow = 0.0001f; // a glide this small starts notes at their own pitch
    static constexpr float glideInstantMs = 0.1f;   // glide times below this reach the target at once

    // The oscillator's 2π to twelve digits. It is not juce::MathConstants<double>::twoPi:
    // the last bits differ and would change every sample of the sound.
    static constexpr double oscillatorTwoPi = 6.28318530718;

private:
    VoiceBank& bank;
    const int lane;
};
