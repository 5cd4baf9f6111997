/*
 * Paints the window's lowest layer from back to front: a solid fill, a translucent glow, then
 * three lines of text. Colours and fonts come from the shared theme and positions from the layout
 * constants, so only the glow's centre follows the width given. The order matters, as each step
 * draws over the one before.
 */
#include "window/Backdrop.h"

#include "ui/Theme.h"
#include "window/Layout.h"

void paintBackdrop (juce::Graphics& g, juce::Rectangle<int> bounds)
{
    const auto& theme = peln::ui::mutableTheme();
    const auto width = static_cast<float> (bounds.getWidth());

    g.fillAll (theme.background);

    // A radial gradient: the second point sets the radius, the distance from glowCentreY to
    // glowEdgeY. It goes from about a tenth opaque (0x1a of 255) to fully clear, so no edge shows
    // where it ends.
    g.setGradientFill (juce::ColourGradient (theme.secondary.withAlpha (static_cast<juce::uint8> (0x1a)),
                                             width / 2.0f,
                                             layout::glowCentreY,
                                             theme.background.withAlpha (static_cast<juce::uint8> (0)),
                                             width / 2.0f,
                                             layout::glowEdgeY,
                                             true));
    g.fillRect (bounds);

    // The words are the build's identity: the maker's mark is the first word of
    // the company's name, the product's own name what follows it in the plug-in's.
    const juce::String company (JucePlugin_Manufacturer);
    const auto makerMark = company.upToFirstOccurrenceOf (" ", false, false);
    // A company "Foo Audio" and a plug-in "Foo Bar" give "Foo" and "Bar". The plug-in's name must
    // contain the mark and a space, or nothing is left to draw here.
    const auto productName = juce::String (JucePlugin_Name).fromFirstOccurrenceOf (makerMark + " ", false, false);

    g.setColour (theme.accent);
    g.setFont (peln::ui::monoFont (theme.fontXS + 1.0f, true));
    g.drawText (makerMark,
                juce::Rectangle<float> (
                    layout::textLeft, layout::makerMarkTop, layout::makerMarkWidth, layout::makerMarkHeight),
                juce::Justification::left,
                true);

    g.setColour (theme.text);
    g.setFont (peln::ui::sansFont (theme.fontXL, true));
    g.drawText (
        productName,
        juce::Rectangle<float> (layout::textLeft, layout::productNameTop, layout::textWidth, layout::productNameHeight),
        juce::Justification::left,
        true);

    g.setColour (theme.textDim);
    g.setFont (peln::ui::sansFont (theme.fontXS + 1.0f, false));
    g.drawText (
        JucePlugin_Desc,
        juce::Rectangle<float> (layout::textLeft, layout::descriptionTop, layout::textWidth, layout::descriptionHeight),
        juce::Justification::left,
        true);
}
