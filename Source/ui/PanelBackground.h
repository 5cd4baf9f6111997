#pragma once

#include "ui/Theme.h"

#include <juce_graphics/juce_graphics.h>

namespace peln::ui
{
// The rounded, outlined ground a panel of controls stands on.
inline void paintPanelBackground (juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto& theme = mutableTheme();
    g.setColour (theme.panel);
    g.fillRoundedRectangle (area, 6.0f);
    g.setColour (theme.outline);
    g.drawRoundedRectangle (area.reduced (0.5f), 6.0f, 1.0f);
}
} // namespace peln::ui
