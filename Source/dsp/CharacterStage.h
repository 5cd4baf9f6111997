#pragma once

#include "dsp/Crossover.h"
#include "dsp/DriveCurves.h"
#include "dsp/Equaliser.h"
#include "dsp/Oversampler.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <tuple>

// The output's character, away from the defaults: another drive curve, the drive
// run at 2, 4 or 8 times the rate, a clean sub (the band under a corner kept out
// of the drive, its way up and down the same as the driven band's so the two
// meet in phase), an equaliser after the drive, then the volume, then a ceiling
// (a soft clipper at the drive's rate), and after the output stage's DC filter a
// hard limit for what the way down and the filter overshoot the clipper by.
// At the defaults it runs nothing: the output stage's own shaper does the work.
class CharacterStage
{
public:
    struct Controls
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
        bool operator== (const Controls& other) const noexcept { return tied() == other.tied(); }
        bool operator!= (const Controls& other) const noexcept { return ! (*this == other); }
    };

    static constexpr int stretch = 256; // base-rate samples per pass

    // The rate; the state is set anew at the next block.
    void reset (double sampleRate) noexcept;

    // Takes effect from the next block.
    void setControls (const Controls& newControls) noexcept
    {
        controls = newControls;
        plain = isPlain();
    }
    const Controls& getControls() const noexcept { return controls; }

    // Rendering offline (the host's offline render, rumo-render) runs the
    // render oversampling, playing the live one.
    void setRendering (bool offline) noexcept
    {
        if (offline == rendering)
            return;
        rendering = offline;
        plain = isPlain();
    }

    int getActiveOversampling() const noexcept { return activeFactor; }

    // Once per block, before the rest: whether the controls are at the defaults
    // (nothing to run); when not, the state is made ready for them.
    bool beginBlock() noexcept;

    // Drives, equalises, scales by the volume and clips to the ceiling every
    // output channel in place, the drive and the volume ramping per sample
    // frame; returns whether every channel was a copy of the first.
    bool process (juce::AudioBuffer<float>& buffer,
                  int numChannels,
                  int numSamples,
                  juce::SmoothedValue<float>& drive,
                  juce::SmoothedValue<float>& volume) noexcept;

    // The hard limit under the ceiling, after the DC filter; nothing when the
    // ceiling is off.
    void limitToCeiling (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept;

private:
    static constexpr int maxStretch = stretch * Oversampler::maxFactor;

    // The state per channel slot (0: the first channel, 1: every other): the
    // split, the driven band's way up and down and its curve, the clean band's
    // way, the equaliser and the ceiling's way. A slot whose channel was copied
    // from the first holds the first's state in fact though not in its bytes
    // (alike): it takes them when the channels part.
    struct DriveSlot
    {
        Crossover split;
        Oversampler oversampler, sub, ceiling;
        DriveCurves::State curve;
        Equaliser equaliser;
    };

    bool isPlain() const noexcept;
    void configure() noexcept;
    void driveChunk (DriveSlot& slot, float* samples, int n) noexcept;

    Controls controls, configured;
    bool rendering = false;
    bool plain = true; // of the controls as they are, asked once per change rather than per block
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
};
