#pragma once

#include "dsp/MeterLevels.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>

namespace peln::ui
{
// A vertical bar showing one value of a MeterLevels record, with instant rise
// and a fall of a fifth of the distance per 33 ms tick. It repaints only when
// the bar's drawn height or colour changes, so a silent meter costs nothing.
class MeterComponent : public juce::Component, private juce::Timer
{
public:
    enum Mode
    {
        auxPeak = 0,
        peak = 1,
        auxAmount = 2
    };

    static constexpr int tickMs = 33;
    static constexpr int captionHeight = 15;

    MeterComponent (const MeterLevels& source, Mode mode, juce::String caption);
    ~MeterComponent() override;

    void paint (juce::Graphics& g) override;

    // The 0..1 level a published value maps to: amplitudes on a -60..0 dB
    // scale, the aux amount linearly over 0..18.
    static float targetFor (const MeterLevels& levels, Mode mode) noexcept;

    // An amplitude on the -60..0 dB scale, as 0..1; above hotLevel the bar turns red.
    static float levelOf (float amplitude) noexcept;
    static constexpr float hotLevel = 0.92f;
    static float nextLevel (float level, float target) noexcept;

    float getLevel() const noexcept { return level; }
    juce::Rectangle<float> getBarBounds() const noexcept;

    // One tick of the meter's timer.
    void tick();

private:
    void timerCallback() override { tick(); }

    // What the bar shows: its filled height in pixels and whether it is hot.
    std::pair<int, bool> shownFill() const noexcept;

    const MeterLevels* source;
    Mode mode;
    juce::String caption;
    float level = 0.0f;
    std::pair<int, bool> painted{ 0, false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeterComponent)
};
} // namespace peln::ui
