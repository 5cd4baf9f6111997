#pragma once

#include "dsp/CharacterStage.h"
#include "dsp/DcFilter.h"
#include "dsp/Memo.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cmath>

// The last stage of the instrument: a biased tanh drive with first-order
// antiderivative anti-aliasing and drive compensation, then (when it is on) a
// DC filter, then the output volume.
// Both controls are ramped so that moving them never clicks.
//
// Its character (CharacterStage), away from the defaults, takes the shaper's
// and the volume's place, the DC filter still after it.
// At the defaults none of it runs: the stage is what it always was.
class OutputStage
{
public:
    using Character = CharacterStage::Controls;

    static constexpr double bias = static_cast<double> (0.3f);
    static constexpr double rampSeconds = 0.02;

    // Sets the ramp length for the rate and puts the shaper at its resting point.
    void reset (double sampleRate) noexcept;

    // Puts both ramps at these values, with nothing left to ramp: a host that
    // prepares the instance hears its first note as loud as the same note later,
    // not ramping in from unity gain and the lightest drive.
    void startAt (float drive, float volumeDb) noexcept;

    static constexpr float maxVolumeDb = 6.0f;

    // Shapes and scales the buffer in place, every output channel it holds (the
    // first numOutputChannels); returns the block's absolute peak after the volume.
    float process (juce::AudioBuffer<float>& buffer, int numOutputChannels, float drive, float volumeDb) noexcept;

    // The drive following the latest note's velocity: the caller shapes the block
    // part by part, split at the note starts, and calls startNote() at each with
    // the drive that note asks for. Its ramp then runs from that sample; the same
    // notes give the same samples at any block size. Neither runs at the default.
    float processPart (juce::AudioBuffer<float>& buffer,
                       int numOutputChannels,
                       int startSample,
                       int numSamples,
                       float drive,
                       float volumeDb) noexcept;
    void startNote (float drive) noexcept;

    // Before the first part after whole blocks, which count no silence: whether
    // anything may still sound there.
    void startCounting (bool sounding) noexcept { silentSamples = sounding ? 0 : restingSamples; }

    // k = 1 + 23 × drive. The drive passes through percent first: in float,
    // drive × 100 / 100 is not always drive again, and the sound is tuned to it.
    static float driveFactor (float drive) noexcept { return (drive * 100.0f / 100.0f) * 23.0f + 1.0f; }

    // No sample the stage puts out at the default character is larger than
    // this, whatever comes in: the shaper stays within (-1 - tanh(bias),
    // 1 - tanh(bias)), the compensation is at most 1 / tanh(1) and the volume at
    // most +6 dB. The equaliser and the clean sub can pass more: the ceiling is for that.
    static double maxAbsOutput() noexcept
    {
        return (1.0 + std::tanh (bias)) / std::tanh (1.0) * juce::Decibels::decibelsToGain (maxVolumeDb);
    }

    // Takes the drive's DC offset out from the next block on.
    void setDcFilter (bool on) noexcept { dcFilter.setOn (on); }

    // Takes effect from the next block.
    void setCharacter (const Character& newCharacter) noexcept { character.setControls (newCharacter); }
    const Character& getCharacter() const noexcept { return character.getControls(); }

    // Rendering offline (the host's offline render, rumo-render) runs the
    // render oversampling, playing the live one.
    void setRendering (bool offline) noexcept { character.setRendering (offline); }

    int getActiveOversampling() const noexcept { return character.getActiveOversampling(); }

    float getCurrentDriveFactor() const noexcept { return driveSmoothed.getCurrentValue(); }
    float getCurrentGain() const noexcept { return volumeSmoothed.getCurrentValue(); }

private:
    static constexpr int stretch = 256; // samples per pass of the shaper

    void shapeChannel (float* samples, int numSamples, int slot) noexcept;
    void applyVolume (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept;

    // Per channel slot (0: the first channel, 1: every other): the shaper input
    // of the last processed sample and ln(cosh()) of it.
    double shaperPrevInput[2]{};
    double shaperPrevIntegral[2]{};

    // The shaper's working arrays: per sample, the shaper's input and
    // ln(cosh()) of it (each after the previous sample's), the difference quotient
    // and the drive's compensation.
    std::array<double, stretch + 1> inputs{}, integrals{};
    std::array<double, stretch> quotients{};
    std::array<float, stretch> compensations{};

    // How many samples the parts have fed the drive exactly nothing, up to
    // restingSamples. Resting there, a note's drive is set outright rather than
    // ramped: silence through any drive is silence, so nothing clicks, and the
    // first note after a rest sounds with its own drive from its first sample (as a
    // render of it alone does).
    static constexpr int restingSamples = 64;
    int silentSamples = restingSamples;

    // The whole blocks' shaper steps the drive's ramp on through every channel in
    // turn, one channel after another, as it always has (and as its pinned
    // renders hold); the parts step it once per sample frame, every channel alike,
    // since a note's ramp starts wherever its part does and its samples must not
    // depend on where the blocks end.
    bool rampPerFrame = false;

    DcFilter dcFilter;

    CharacterStage character;

    Memo<double, float> compensation; // 1 / tanh of the drive factor
    Memo<float, float> volumeGain;    // of the volume in dB

    juce::SmoothedValue<float> driveSmoothed{ 1.0f };
    juce::SmoothedValue<float> volumeSmoothed{ 1.0f };
};
