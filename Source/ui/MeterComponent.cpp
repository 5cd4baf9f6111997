/*
 * Turns one published value into a 0..1 level on a timer and draws it as a bar above a caption.
 * Each tick loads the value, moves the level towards it and compares the bar's new look with what
 * paint last recorded, asking for a repaint when they differ. The levels record is held by
 * pointer, so it must outlive the meter.
 */
#include "ui/MeterComponent.h"

#include "ui/Theme.h"

#include <cmath>

namespace peln::ui
{
MeterComponent::MeterComponent (const MeterLevels& levels, Mode meterMode, juce::String meterCaption)
    : source (&levels)
    , mode (meterMode)
    , caption (std::move (meterCaption))
{
    startTimer (tickMs);
}

MeterComponent::~MeterComponent() { stopTimer(); }

float MeterComponent::targetFor (const MeterLevels& levels, Mode mode) noexcept
{
    if (mode != auxAmount)
        return levelOf ((mode == auxPeak ? levels.auxPeak : levels.peak).load (std::memory_order_relaxed));

    const auto value = levels.auxAmount.load (std::memory_order_relaxed) / 18.0f;
    // NaN is caught first because it would pass through the limit, and nextLevel could never bring
    // the level back from it. An amount of 9 gives 0.5.
    return std::isnan (value) ? 0.0f : juce::jlimit (0.0f, 1.0f, value);
}

float MeterComponent::levelOf (float amplitude) noexcept
{
    auto value = 0.0f;
    // Zero, negative and NaN amplitudes fail this test and read as an empty bar. An amplitude of
    // 0.1 is -20 dB, which gives 40 / 60, about 0.67.
    if (amplitude > 0.0f)
        value = (std::max (20.0f * std::log10 (amplitude), -60.0f) + 60.0f) / 60.0f;

    return std::isnan (value) ? 0.0f : juce::jlimit (0.0f, 1.0f, value);
}

float MeterComponent::nextLevel (float level, float target) noexcept
{
    // From 1 towards 0 the level goes 0.8, 0.64, 0.512 on successive ticks.
    return level < target ? target : level + (target - level) * 0.2f;
}

void MeterComponent::tick()
{
    level = nextLevel (level, targetFor (*source, mode));
    if (shownFill() != painted)
        repaint();
}

std::pair<int, bool> MeterComponent::shownFill() const noexcept
{
    // In physical pixels, so a bar scaled up by the window or the display moves by its own pixels.
    const auto scale = juce::Component::getApproximateScaleFactorForComponent (this);
    // The hot flag is compared too, since the colour can change while the rounded height stays the
    // same.
    return { juce::roundToInt (level * getBarBounds().getHeight() * scale), level > hotLevel };
}

juce::Rectangle<float> MeterComponent::getBarBounds() const noexcept
{
    // The caption takes its height first and the bar gets the rest less 2 units on each side: a
    // height of 100 leaves 81. Tiny sizes give an empty bar, not a negative one.
    const auto c = std::min (getHeight(), captionHeight);
    return { 2.0f,
             2.0f,
             static_cast<float> (std::max (0, getWidth() - 4)),
             static_cast<float> (std::max (0, getHeight() - c - 4)) };
}

void MeterComponent::paint (juce::Graphics& g)
{
    const auto& theme = mutableTheme();
    const auto w = getWidth();
    const auto h = getHeight();
    const auto c = std::min (h, captionHeight);

    g.setColour (theme.textDim);
    g.setFont (monoFont (theme.fontXS, true));
    g.drawText (caption, 0, h - c, w, c, juce::Justification::centred, true);

    const auto bar = getBarBounds();
    g.setColour (theme.track);
    g.fillRoundedRectangle (bar, 3.0f);

    // The order matters: the aux amount never turns red, while a hot aux peak does.
    const auto fill = mode == auxAmount  ? theme.accentDim
                      : level > hotLevel ? theme.danger
                      : mode == auxPeak  ? theme.secondary
                                         : theme.accent;

    // Recorded here, not in tick, so the next comparison is with what was really drawn.
    painted = shownFill();
    const auto filled = level * bar.getHeight();
    g.setColour (fill);
    g.fillRoundedRectangle ({ bar.getX(), bar.getBottom() - filled, bar.getWidth(), std::max (0.0f, filled) }, 3.0f);
}
} // namespace peln::ui
