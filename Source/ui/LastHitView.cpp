#include "ui/LastHitView.h"

#include "ui/MeterComponent.h"
#include "ui/Theme.h"

#include <cmath>

namespace peln::ui
{
LastHitView::LastHitView (LastHit& hitSource)
    : source (hitSource)
{
    setBufferedToImage (true);
    setOpaque (true);

    // A window opened after the hit still shows it.
    source.pull();
    picture = source.latest();
}

bool LastHitView::refresh()
{
    if (! source.pull())
        return false;

    picture = source.latest();
    repaint();
    return true;
}

void LastHitView::paint (juce::Graphics& g)
{
    const auto& theme = mutableTheme();
    const auto bounds = getLocalBounds().toFloat();

    g.fillAll (theme.background);
    g.setColour (theme.panel);
    g.fillRoundedRectangle (bounds, 4.0f);

    auto inner = bounds.reduced (8.0f, 4.0f);
    auto captionRow = inner.removeFromTop (14.0f);

    g.setFont (monoFont (theme.fontXS, true));
    g.setColour (theme.textDim);
    g.drawText ("LAST HIT", captionRow, juce::Justification::centredLeft, false);

    auto peak = 0.0f;
    for (auto i = 0; i < picture.filledBins; ++i)
        peak = std::max ({ peak,
                           std::abs (picture.low[static_cast<size_t> (i)]),
                           std::abs (picture.high[static_cast<size_t> (i)]) });

    const auto centre = inner.getCentreY();
    g.setColour (theme.track);
    g.drawHorizontalLine (juce::roundToInt (centre), inner.getX(), inner.getRight());

    if (picture.filledBins == 0 || ! (peak > 0.0f))
        return;

    g.setColour (theme.textDim);
    g.drawText (
        juce::String (20.0f * std::log10 (peak), 1) + " dBFS", captionRow, juce::Justification::centredRight, false);

    // The shape fills the height whatever the level; the colour tells the level.
    const auto halfHeight = inner.getHeight() / 2.0f / peak;
    const auto binWidth = inner.getWidth() / static_cast<float> (LastHit::numBins);

    for (auto i = 0; i < picture.filledBins; ++i)
    {
        const auto low = picture.low[static_cast<size_t> (i)];
        const auto high = picture.high[static_cast<size_t> (i)];
        const auto level = MeterComponent::levelOf (std::max (std::abs (low), std::abs (high)));

        g.setColour (level > MeterComponent::hotLevel ? theme.danger : theme.accent.withAlpha (0.35f + 0.65f * level));
        const auto top = centre - high * halfHeight;
        g.fillRect (inner.getX() + static_cast<float> (i) * binWidth,
                    top,
                    std::max (binWidth, 1.0f),
                    std::max (centre - low * halfHeight - top, 1.0f));
    }
}
} // namespace peln::ui
