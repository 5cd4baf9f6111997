#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace peln::ui
{
// Where each part of a knob goes, for a slider area and position.
struct KnobGeometry
{
    juce::Rectangle<float> bounds; // the area less a 6-unit margin
    juce::Point<float> centre;
    float radius = 0.0f;            // R: half the smaller side of the bounds
    float arcWidth = 0.0f;          // L: track and value arc thickness
    float arcRadius = 0.0f;         // Ra: radius of the arcs' centre line
    float faceRadius = 0.0f;        // K: the raised face
    float valueAngle = 0.0f;        // A: where the value arc ends and the pointer points
    juce::Rectangle<float> pointer; // around the origin, pointing up, before rotation
    float pointerCorner = 0.0f;

    static KnobGeometry compute (juce::Rectangle<int> area,
                                 float sliderPosProportional,
                                 float rotaryStartAngle,
                                 float rotaryEndAngle,
                                 float trackRatio) noexcept;
};

// The kit's colours for the stock widgets and its own knob.
class PelnLookAndFeel : public juce::LookAndFeel_V4
{
public:
    PelnLookAndFeel();
    ~PelnLookAndFeel() override = default;

    void drawRotarySlider (juce::Graphics& g,
                           int x,
                           int y,
                           int width,
                           int height,
                           float sliderPosProportional,
                           float rotaryStartAngle,
                           float rotaryEndAngle,
                           juce::Slider& slider) override;
};
} // namespace peln::ui
