/*
 * Gives the stock widgets the theme's colours and draws the rotary knob. KnobGeometry::compute
 * works out every position without drawing, and drawRotarySlider paints the parts from back to
 * front: track, glow, value arc, face, pointer. The constructor stores the widget colours once,
 * while the knob reads the theme at each draw, so a later change to the theme reaches the knob but
 * not the colours already stored.
 */
#include "ui/PelnLookAndFeel.h"

#include "ui/Theme.h"

namespace peln::ui
{
KnobGeometry KnobGeometry::compute (juce::Rectangle<int> area,
                                    float sliderPosProportional,
                                    float rotaryStartAngle,
                                    float rotaryEndAngle,
                                    float trackRatio) noexcept
{
    KnobGeometry k;
    // An area smaller than the two margins gives a size of zero, so the radius never goes
    // negative.
    k.bounds = { static_cast<float> (area.getX()) + 6.0f,
                 static_cast<float> (area.getY()) + 6.0f,
                 std::max (0.0f, static_cast<float> (area.getWidth()) - 12.0f),
                 std::max (0.0f, static_cast<float> (area.getHeight()) - 12.0f) };
    k.radius = std::min (k.bounds.getWidth(), k.bounds.getHeight()) / 2.0f;
    k.centre = k.bounds.getCentre();
    // A linear sweep: position 0 gives the start angle and 1 the end angle. Between 1.2 pi and 2.8
    // pi, position 0.5 gives 2 pi, straight up.
    k.valueAngle = rotaryStartAngle + sliderPosProportional * (rotaryEndAngle - rotaryStartAngle);
    k.arcWidth = k.radius * trackRatio;
    // The stroke straddles its centre line, so pulling that in by half the thickness puts the
    // outer edge on the radius. For a radius of 50 and a ratio of 0.16 the arc is 8 thick, centred
    // at 46, and spans 42 to 50.
    k.arcRadius = k.radius - k.arcWidth / 2.0f;
    // Leaves a gap of 0.7 arc widths inside the arc: in the same example the face ends at 36.4.
    // The ratio must stay below about 0.59 for the face radius to be positive.
    k.faceRadius = k.radius - 1.7f * k.arcWidth;

    const auto pointerReach = 0.88f * k.faceRadius;
    // Negative y is up, so the pointer starts near the rim and covers the outer 55 percent of its
    // reach. With the numbers above it is 5.12 wide and runs from about -32.0 to -14.4.
    k.pointer = { -0.32f * k.arcWidth, -pointerReach, 0.64f * k.arcWidth, 0.55f * pointerReach };
    // Half the pointer's width, which makes its ends fully round.
    k.pointerCorner = 0.32f * k.arcWidth;
    return k;
}

PelnLookAndFeel::PelnLookAndFeel()
{
    const auto& theme = mutableTheme();

    setColour (juce::ResizableWindow::backgroundColourId, theme.background);
    setColour (juce::Slider::textBoxTextColourId, theme.text);
    // Transparent, so the value box under a slider shows no border.
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    setColour (juce::Label::textColourId, theme.text);
    setColour (juce::ComboBox::backgroundColourId, theme.background);
    setColour (juce::ComboBox::textColourId, theme.text);
    setColour (juce::ComboBox::outlineColourId, theme.outline);
    setColour (juce::ComboBox::arrowColourId, theme.accent);
    setColour (juce::PopupMenu::backgroundColourId, theme.panel);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, theme.accent.withAlpha (0.25f));
    setColour (juce::TextButton::buttonColourId, theme.panel);
    setColour (juce::TextButton::buttonOnColourId, theme.accent);
    setColour (juce::TextButton::textColourOffId, theme.textMuted);
    // A button that is on has the accent as its fill, so its text takes the dark background colour
    // to stay readable.
    setColour (juce::TextButton::textColourOnId, theme.background);
}

void PelnLookAndFeel::drawRotarySlider (juce::Graphics& g,
                                        int x,
                                        int y,
                                        int width,
                                        int height,
                                        float sliderPosProportional,
                                        float rotaryStartAngle,
                                        float rotaryEndAngle,
                                        juce::Slider&)
{
    const auto& theme = mutableTheme();
    const auto k = KnobGeometry::compute (
        { x, y, width, height }, sliderPosProportional, rotaryStartAngle, rotaryEndAngle, theme.knobTrackRatio);

    auto arcStroke = [] (float thickness)
    { return juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded); };

    juce::Path track;
    // The last argument starts a new sub-path; without it a line would lead into the arc from the
    // path's previous position.
    track.addCentredArc (
        k.centre.x, k.centre.y, k.arcRadius, k.arcRadius, 0.0f, rotaryStartAngle, rotaryEndAngle, true);
    g.setColour (theme.track);
    g.strokePath (track, arcStroke (k.arcWidth));

    juce::Path value;
    value.addCentredArc (k.centre.x, k.centre.y, k.arcRadius, k.arcRadius, 0.0f, rotaryStartAngle, k.valueAngle, true);
    // The cast selects the 0..255 overload of withAlpha rather than the 0..1 one; 0x40 is about a
    // quarter.
    g.setColour (theme.accent.withAlpha (static_cast<juce::uint8> (0x40)));
    // Twice as wide as the solid arc drawn over it, so half an arc width of glow shows on either
    // side. It reaches past the radius into the margin: by 2.4 units at a radius of 30 and a ratio
    // of 0.16.
    g.strokePath (value, arcStroke (2.0f * k.arcWidth));
    g.setColour (theme.accent);
    g.strokePath (value, arcStroke (k.arcWidth));

    // Drawn after the arcs and before the pointer, which lies on it.
    const auto face = juce::Rectangle<float> (2.0f * k.faceRadius, 2.0f * k.faceRadius).withCentre (k.centre);
    g.setColour (theme.surface.brighter (0.1f));
    g.fillEllipse (face);
    g.setColour (theme.outline);
    g.drawEllipse (face, 1.0f);

    juce::Path pointer;
    pointer.addRoundedRectangle (k.pointer.getX(),
                                 k.pointer.getY(),
                                 k.pointer.getWidth(),
                                 k.pointer.getHeight(),
                                 k.pointerCorner,
                                 k.pointerCorner,
                                 true,
                                 true,
                                 true,
                                 true);
    g.setColour (theme.accentBright);
    // The rotation must come before the move, because the pointer is laid out around the origin
    // and has to turn about that point. Its angle is the one where the value arc ends, so the two
    // agree.
    g.fillPath (pointer, juce::AffineTransform::rotation (k.valueAngle).translated (k.centre));
}

} // namespace peln::ui
