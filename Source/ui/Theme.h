#pragma once

#include <juce_graphics/juce_graphics.h>

namespace peln::ui
{
// The palette and the few metrics every drawn part of the interface reads.
struct Theme
{
    juce::Colour background, panel, surface, track, outline;
    juce::Colour accent, accentBright, accentDim, accentDeep;
    juce::Colour secondary, secondaryBright;
    juce::Colour text, textMuted, textDim;
    juce::Colour danger, success;

    float metricL, knobTrackRatio, metricS;
    float fontXL, fontL, fontM, fontS, fontXS;
};

// The dark palette the instrument ships with.
inline Theme obsidianTheme()
{
    return {
        juce::Colour (0xff0c0c0e),
        juce::Colour (0xff141417),
        juce::Colour (0xff1a1a1e),
        juce::Colour (0xff26262b),
        juce::Colour (0xff34343b),
        juce::Colour (0xffe8b24c),
        juce::Colour (0xfff3d38a),
        juce::Colour (0xffc9922f),
        juce::Colour (0xff8a2f1c),
        juce::Colour (0xff37b9a8),
        juce::Colour (0xff7fe6d6),
        juce::Colour (0xffeceae6),
        juce::Colour (0xffa6988a),
        juce::Colour (0xff6f6357),
        juce::Colour (0xffff5c4d),
        juce::Colour (0xff8fcb6e),
        12.0f,
        0.16f,
        6.0f,
        22.0f,
        15.0f,
        12.0f,
        11.0f,
        10.0f,
    };
}

// The one theme of the process, shared by every instance and editor.
inline Theme& mutableTheme()
{
    static Theme theme = obsidianTheme();
    return theme;
}

// The framework's monospaced typeface; every caller asks for bold.
inline juce::Font monoFont (float height, bool bold)
{
    const auto style = bold ? "Bold" : "Regular";
#if JUCE_MAJOR_VERSION >= 8
    return juce::Font (juce::FontOptions()
                           .withName (juce::Font::getDefaultMonospacedFontName())
                           .withHeight (height)
                           .withStyle (style));
#else
    return juce::Font (juce::Font::getDefaultMonospacedFontName(), style, height);
#endif
}

// The framework's default sans-serif typeface.
inline juce::Font sansFont (float height, bool bold)
{
    const auto style = bold ? juce::Font::bold : juce::Font::plain;
#if JUCE_MAJOR_VERSION >= 8
    return juce::Font (juce::FontOptions (height, style));
#else
    return juce::Font (height, style);
#endif
}
} // namespace peln::ui
