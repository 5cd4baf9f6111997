/*
 * Draws the drive's transfer curve and lays out the grid of controls beside it. The curve keeps
 * the last type and amount given to show() and works out its path anew in each paint. The panel
 * places controls it is handed, and preferredHeight() and resized() use the same row arithmetic,
 * so a change to one must be made in the other.
 */
#include "window/CharacterPanel.h"

#include "dsp/OutputStage.h"
#include "ui/PanelBackground.h"
#include "ui/Theme.h"

#include <cmath>

TransferCurve::TransferCurve()
{
    setTitle ("Drive curve");
    setDescription ("What the drive makes of a sample at its type and amount: input across, output up");
    // Clicks on the curve go to what lies beneath it.
    setInterceptsMouseClicks (false, false);
}

void TransferCurve::show (DriveType type, float drive)
{
    // An exact comparison, so the slightest change redraws. The amount starts at -1, which makes
    // the first call with a real amount repaint.
    if (type == shownType && std::equal_to<float>() (drive, shownDrive))
        return;
    shownType = type;
    shownDrive = drive;
    repaint();
}

void TransferCurve::paint (juce::Graphics& g)
{
    const auto& theme = peln::ui::mutableTheme();
    const auto area = getLocalBounds().toFloat().reduced (2.0f);
    g.setColour (theme.background);
    g.fillRoundedRectangle (area, 3.0f);
    g.setColour (theme.outline);
    g.drawHorizontalLine (juce::roundToInt (area.getCentreY()), area.getX(), area.getRight());
    g.drawVerticalLine (juce::roundToInt (area.getCentreX()), area.getY(), area.getBottom());

    // Input from -1 to 1 across, output from -1.75 to 1.75 up: room for the
    // compensated curves' largest swing.
    const auto k = static_cast<double> (OutputStage::driveFactor (std::max (0.0f, shownDrive)));
    juce::Path path;
    // Two steps a pixel: a 92 pixel area takes 184. The minimum of 2 keeps the division by steps
    // valid when the area has no width.
    const auto steps = std::max (2, juce::roundToInt (area.getWidth()) * 2);
    for (int i = 0; i <= steps; ++i)
    {
        const auto x = -1.0 + 2.0 * i / steps;
        const auto y = juce::jlimit (-1.75, 1.75, DriveCurves::transfer (shownType, k, x));
        const auto px = area.getX() + static_cast<float> ((x + 1.0) * 0.5) * area.getWidth();
        // Screen y grows downwards, hence the minus: an output of 1.75 lands on the top edge, 0 on
        // the centre line.
        const auto py = area.getCentreY() - static_cast<float> (y / 1.75) * area.getHeight() * 0.5f;
        if (i == 0)
            path.startNewSubPath (px, py);
        else
            path.lineTo (px, py);
    }
    g.setColour (theme.accent);
    g.strokePath (path, juce::PathStrokeType (1.5f));
}

CharacterPanel::CharacterPanel (const std::vector<SettingControl*>& panelControls)
    : controls (panelControls)
{
    setTitle ("Character");
    setDescription ("The drive's type, the oversampling, the clean sub, the equaliser and the ceiling");
    setFocusContainerType (FocusContainerType::focusContainer);
    setWantsKeyboardFocus (false);
    // Adding a child does not take ownership: the controls belong to someone else and must outlive
    // their use here.
    for (auto* control : controls)
        addAndMakeVisible (*control);
    addAndMakeVisible (curve);
}

int CharacterPanel::preferredHeight() const noexcept
{
    // Rounds up: 7 controls in 3 columns take 3 rows, which makes 8 + 60 + 8 = 76 pixels.
    const auto rows = (static_cast<int> (controls.size()) + columns - 1) / columns;
    return 2 * padding + rows * rowHeight + (rows - 1) * gap;
}

void CharacterPanel::paint (juce::Graphics& g) { peln::ui::paintPanelBackground (g, getLocalBounds().toFloat()); }

void CharacterPanel::resized()
{
    auto area = getLocalBounds().reduced (padding);
    // At most a quarter of the width, so a narrow panel keeps room for its controls: 292 pixels
    // inside the padding give the curve 73, not 96.
    curve.setBounds (area.removeFromRight (std::min (curveWidth, area.getWidth() / 4)));
    area.removeFromRight (gap);
    const auto width = (area.getWidth() - (columns - 1) * gap) / columns;

    for (size_t i = 0; i < controls.size(); ++i)
    {
        const auto column = static_cast<int> (i) % columns;
        const auto row = static_cast<int> (i) / columns;
        controls[i]->setBounds (
            area.getX() + column * (width + gap), area.getY() + row * (rowHeight + gap), width, rowHeight);
    }
}

bool CharacterPanel::keyPressed (const juce::KeyPress& key)
{
    // Keys a focused control leaves unused come up to this panel. With no onClose set, Escape is
    // passed on to the parent as well.
    if (key == juce::KeyPress::escapeKey && onClose != nullptr)
    {
        onClose();
        return true;
    }
    return false;
}
