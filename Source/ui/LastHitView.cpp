/*
 * Keeps a copy of the newest hit and draws it as a filled waveform outline with its note, pitch
 * and peak level. The constructor and refresh pull from the source and copy its latest picture;
 * paint works from that copy and never touches the source. The owner therefore has to call refresh
 * regularly for new hits to appear. The mouse methods share one flag, which makes each press count
 * as either a drag-out or a click, not both.
 */
#include "ui/LastHitView.h"

#include "ui/Theme.h"

#include <juce_audio_basics/juce_audio_basics.h>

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

void LastHitView::mouseDrag (const juce::MouseEvent& event)
{
    // The flag lets one press report a drag-out once, however far the pointer goes on; moves under
    // 4 units still count as part of a click.
    if (dragging || event.getDistanceFromDragStart() < 4)
        return;

    // Set before the callback, so a drag event arriving while it runs is ignored, and set even
    // without a callback, so the release is not taken for a click.
    dragging = true;
    if (onDragOut != nullptr)
        onDragOut();
}

void LastHitView::mouseUp (const juce::MouseEvent& event)
{
    if (! dragging && event.mouseWasClicked() && onClick != nullptr)
        onClick();
    dragging = false;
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

    // An opaque component must cover its whole area, and the rounded panel leaves the corners
    // bare, so they are filled first.
    g.fillAll (theme.background);
    g.setColour (theme.panel);
    g.fillRoundedRectangle (bounds, 4.0f);

    auto inner = bounds.reduced (8.0f, 4.0f);
    auto captionRow = inner.removeFromTop (14.0f);

    g.setFont (monoFont (theme.fontXS, true));
    g.setColour (theme.textDim);
    g.drawText ("LAST HIT", captionRow, juce::Justification::centredLeft, false);

    auto peak = 0.0f;
    // The larger side counts whatever its sign: a low of -0.8 with a high of 0.5 gives a peak of
    // 0.8.
    for (auto i = 0; i < picture.filledBins; ++i)
        peak = std::max ({ peak,
                           std::abs (picture.low[static_cast<size_t> (i)]),
                           std::abs (picture.high[static_cast<size_t> (i)]) });

    const auto centre = inner.getCentreY();
    g.setColour (theme.track);
    g.drawHorizontalLine (juce::roundToInt (centre), inner.getX(), inner.getRight());

    // An empty or silent picture ends with the caption and the zero line. The code below takes the
    // logarithm of the peak and divides by it, so it needs a peak above zero.
    if (picture.filledBins == 0 || ! (peak > 0.0f))
        return;

    // The note and its pitch beside the hit's peak.
    juce::String facts;
    // A negative note leaves out the name and pitch, and the peak stands alone.
    if (picture.note >= 0)
        facts << (describePitch != nullptr
                      ? describePitch (picture)
                      : juce::MidiMessage::getMidiNoteName (picture.note, true, true, 3) + "  " +
                            juce::String (juce::MidiMessage::getMidiNoteInHertz (picture.note), 1) + " Hz")
              << "    ";
    facts << juce::String (20.0f * std::log10 (peak), 1) << " dBFS";
    g.setColour (theme.textDim);
    g.drawText (facts, captionRow, juce::Justification::centredRight, false);

    // The wave fills the height whatever the level, symmetric about the zero
    // line, drawn as a waveform overview: from the zero line out to each bin's
    // highest and lowest samples.
    const auto halfHeight = inner.getHeight() / 2.0f / peak;
    // Divided by the full number of bins, not the filled ones, so a partly filled picture covers
    // only the left part of the width.
    const auto binWidth = inner.getWidth() / static_cast<float> (LastHit::numBins);
    const auto xOf = [&] (int bin) { return inner.getX() + (static_cast<float> (bin) + 0.5f) * binWidth; };

    juce::Path wave;
    // With 40 units of height and a peak of 0.5 the scale is 40 units per 1.0, so a sample of 0.5
    // lands 20 above the centre, on the top edge.
    const auto yOf = [&] (float sample) { return centre - sample * halfHeight; };
    // Clamping at zero keeps the upper edge from dipping below the zero line when all of a bin's
    // samples are negative.
    wave.startNewSubPath (xOf (0), yOf (std::max (picture.high[0], 0.0f)));
    for (auto i = 1; i < picture.filledBins; ++i)
        wave.lineTo (xOf (i), yOf (std::max (picture.high[static_cast<size_t> (i)], 0.0f)));
    // The lower edge runs back from right to left, so that closing the path yields one outline
    // around the wave.
    for (auto i = picture.filledBins; --i >= 0;)
        wave.lineTo (xOf (i), yOf (std::min (picture.low[static_cast<size_t> (i)], 0.0f)));
    wave.closeSubPath();

    g.setColour (theme.accent);
    g.fillPath (wave);

    // Past full scale: the full-scale lines, and a mark over every stretch that crosses them.
    if (peak <= 1.0f)
        return;

    g.setColour (theme.danger.withAlpha (0.6f));
    // The peak is above 1 here, so both lines fall inside the drawing area: at a peak of 2 they
    // lie halfway between the centre and the edges.
    for (const auto fullScale : { -1.0f, 1.0f })
        g.drawHorizontalLine (juce::roundToInt (yOf (fullScale)), inner.getX(), inner.getRight());

    g.setColour (theme.danger);
    for (auto i = 0; i < picture.filledBins; ++i)
    {
        const auto x = inner.getX() + static_cast<float> (i) * binWidth;
        // Bins can be narrower than a pixel; a mark is at least one unit wide so that a single
        // clipped bin still shows.
        const auto width = std::max (binWidth, 1.0f);
        if (picture.high[static_cast<size_t> (i)] > 1.0f)
            g.fillRect (x, inner.getY(), width, 3.0f);
        if (picture.low[static_cast<size_t> (i)] < -1.0f)
            g.fillRect (x, inner.getBottom() - 3.0f, width, 3.0f);
    }
}
} // namespace peln::ui
