/*
 * Lays out setting controls it does not own in a three-column grid, with a full-width row at the
 * bottom. preferredHeight() and resized() share the same constants and must stay in agreement.
 */
#include "window/SoundPanel.h"

#include "ui/PanelBackground.h"

SoundPanel::SoundPanel (const std::vector<SettingControl*>& panelControls, juce::Component& row)
    : controls (panelControls)
    , lastRow (row)
{
    setTitle ("Sound");
    setDescription ("Tune, velocity, sweep time, envelope, phase, the DC filter and the scale");
    setFocusContainerType (FocusContainerType::focusContainer);
    setWantsKeyboardFocus (false);
    for (auto* control : controls)
        addAndMakeVisible (*control);
    addAndMakeVisible (lastRow);
}

int SoundPanel::preferredHeight() const noexcept
{
    // Rounds up and adds the last row: 7 controls need 3 + 1 rows, so 8 + 80 + 12 = 100 pixels.
    const auto rows = (static_cast<int> (controls.size()) + columns - 1) / columns + 1;
    return 2 * padding + rows * rowHeight + (rows - 1) * gap;
}

void SoundPanel::paint (juce::Graphics& g) { peln::ui::paintPanelBackground (g, getLocalBounds().toFloat()); }

void SoundPanel::resized()
{
    auto area = getLocalBounds().reduced (padding);
    const auto width = (area.getWidth() - (columns - 1) * gap) / columns;

    for (size_t i = 0; i < controls.size(); ++i)
    {
        const auto column = static_cast<int> (i) % columns;
        const auto row = static_cast<int> (i) / columns;
        controls[i]->setBounds (
            area.getX() + column * (width + gap), area.getY() + row * (rowHeight + gap), width, rowHeight);
    }

    // Placed from the bottom edge, so spare height opens above it.
    lastRow.setBounds (area.withTop (area.getBottom() - rowHeight));
}

bool SoundPanel::keyPressed (const juce::KeyPress& key)
{
    // Without onClose, Escape is left unhandled for a parent to take.
    if (key == juce::KeyPress::escapeKey && onClose != nullptr)
    {
        onClose();
        return true;
    }
    return false;
}
