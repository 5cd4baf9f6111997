#pragma once

#include "dsp/Crossover.h"
#include "dsp/DcFilter.h"
#include "dsp/DriveCurves.h"
#include "dsp/Equaliser.h"
#include "dsp/Memo.h"
#include "dsp/Oversampler.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cmath>
#include <tuple>

// The last stage of the instrument: a biased tanh drive with first-order
// antiderivative anti-aliasing and drive compensation, then (when it is on) a
// DC filter, then the output volume.
// Both controls are ramped so that moving them never clicks.
//
// Its character, away from the defaults: another drive curve, the drive run at
// 2, 4 or 8 times the rate, a clean sub (the band under a corner kept out of the
// drive, its way up and down the same as the driven band's so the two meet in
// phase), an equaliser after the drive, then the volume, then a ceiling (a soft
// clipper at the drive's rate), then the DC filter, then a hard limit for what
// the way down and the filter overshoot the clipper by.
// At the defaults none of it runs: the stage is what it always was.
class OutputStage
{
public:
    struct Character
    {
        DriveType type = DriveType::biasedTanh;
        int liveOversampling = 1, renderOversampling = 1; // 1, 2, 4 or 8
        double cleanSubHz = 0.0;                          // the split's corner; 0 is off
        Equaliser::Bands eq;
        bool ceilingOn = false;
        double ceilingDb = 0.0; // dBFS

        auto tied() const noexcept
        {
            return std::tie (type,
                             liveOversampling,
                             renderOversampling,
                             cleanSubHz,
                             eq.lowDb,
                             eq.lowHz,
                             eq.midDb,
                             eq.midHz,
                             eq.highDb,
                             eq.highHz,
                             ceilingOn,
                             ceilingDb);
        }
        bool operator== (const Character& other) const noexcept { return tied() == other.tied(); }
        bool operator!= (const Character& other) const noexcept { return ! (*this == other); }
    };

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
    void setCharacter (const Character& newCharacter) noexcept { character = newCharacter; }
    const Character& getCharacter() const noexcept { return character; }

    // Rendering offline (the host's offline render, rumo-render) runs the
    // render oversampling, playing the live one.
    void setRendering (bool offline) noexcept { rendering = offline; }

    int getActiveOversampling() const noexcept { return activeFactor; }

    float getCurrentDriveFactor() const noexcept { return driveSmoothed.getCurrentValue(); }
    float getCurrentGain() const noexcept { return volumeSmoothed.getCurrentValue(); }

private:
    static constexpr int stretch = 256; // samples per pass of the shaper
    static constexpr int maxStretch = stretch * Oversampler::maxFactor;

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

    DcFilter dcFilter;

    // The character's state per channel slot: the split, the driven band's way
    // up and down and its curve, the clean band's way, the equaliser and the
    // ceiling's way. A slot whose channel was copied from the first holds the
    // first's state in fact though not in its bytes (alike): it takes them when
    // the channels part.
    struct DriveSlot
    {
        Crossover split;
        Oversampler oversampler, sub, ceiling;
        DriveCurves::State curve;
        Equaliser equaliser;
    };

    void prepareCharacter (double sampleRate) noexcept;
    bool isPlain() const noexcept;
    void configureCharacter() noexcept;
    bool driveWithCharacter (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept;
    void driveChunk (DriveSlot& slot, float* samples, int n) noexcept;
    void limitToCeiling (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept;

    Character character, configured;
    bool rendering = false;
    bool wasPlain = true, needsConfiguring = true;
    int activeFactor = 1;
    double rate = 44100.0;
    double ceilingGain = 1.0;

    std::array<DriveSlot, 2> driveSlots;
    bool driveSlotsAlike = true;
    double tapeCoefficient = 1.0;

    // Per base sample of a pass: the volume's gain; per sample at the drive's
    // rate: the drive factor and its compensation, the signal, and room for the
    // way up; per base sample again: the signal and the band under the split.
    std::array<double, stretch> passGain{};
    std::array<double, stretch> baseSignal{}, baseLow{};
    std::array<double, maxStretch> fastDrive{}, fastCompensation{}, fastSignal{}, fastScratch{};
    std::array<double, maxStretch + 1> curveInputs{}, curveIntegrals{};
    double lastCompensationK = -1.0, lastCompensation = 1.0;
    DriveType lastCompensationType = DriveType::biasedTanh;

    Memo<double, float> compensation; // 1 / tanh of the drive factor
    Memo<float, float> volumeGain;    // of the volume in dB

    juce::SmoothedValue<float> driveSmoothed{ 1.0f };
    juce::SmoothedValue<float> volumeSmoothed{ 1.0f };
};
