#pragma once

#include <juce_graphics/juce_graphics.h>

namespace peln::ui
{
// The palette and the few metrics every drawn part of the interface reads. The
// record's layout is fixed (sixteen colours, then eight metrics); a few entries
// complete the palette without being drawn with today.
struct Theme
{
    juce::Colour background;      // window, combo boxes; the glow fades into it
    juce::Colour panel;           // menus and buttons
    juce::Colour surface;         // knob faces
    juce::Colour track;           // knob tracks, the meter's empty bar
    juce::Colour outline;         // knob rims, combo-box outlines
    juce::Colour accent;          // values: knob arcs, the meter, the maker's mark
    juce::Colour accentBright;    // knob pointers
    juce::Colour accentDim;       // the meter's second bar
    juce::Colour accentDeep;      // not drawn with
    juce::Colour secondary;       // the glow behind the knobs
    juce::Colour secondaryBright; // not drawn with
    juce::Colour text;            // labels, values, the product's name
    juce::Colour textMuted;       // knob captions, buttons that are off
    juce::Colour textDim;         // the subtitle, the meter's caption
    juce::Colour danger;          // the meter near full scale
    juce::Colour success;         // not drawn with

    float metricL;        // not drawn with
    float knobTrackRatio; // knob arcs' thickness, as a fraction of the radius
    float metricS;        // not drawn with
    float fontXL;         // the product's name
    float fontL;          // the in-window dialogs' titles
    float fontM;          // knob captions
    float fontS;          // not drawn with
    float fontXS;         // the meter's caption; one larger, the header's small words
};

// The dark palette the instrument ships with.
inline Theme obsidianTheme()
{
    Theme theme;
    theme.background = juce::Colour (0xff0c0c0e);
    theme.panel = juce::Colour (0xff141417);
    theme.surface = juce::Colour (0xff1a1a1e);
    theme.track = juce::Colour (0xff26262b);
    theme.outline = juce::Colour (0xff34343b);
    theme.accent = juce::Colour (0xffe8b24c);
    theme.accentBright = juce::Colour (0xfff3d38a);
    theme.accentDim = juce::Colour (0xffc9922f);
    theme.accentDeep = juce::Colour (0xff8a2f1c);
    theme.secondary = juce::Colour (0xff37b9a8);
    theme.secondaryBright = juce::Colour (0xff7fe6d6);
    theme.text = juce::Colour (0xffeceae6);
    theme.textMuted = juce::Colour (0xffa6988a);
    theme.textDim = juce::Colour (0xff6f6357);
    theme.danger = juce::Colour (0xffff5c4d);
    theme.success = juce::Colour (0xff8fcb6e);

    theme.metricL = 12.0f;
    theme.knobTrackRatio = 0.16f;
    theme.metricS = 6.0f;
    theme.fontXL = 22.0f;
    theme.fontL = 15.0f;
    theme.fontM = 12.0f;
    theme.fontS = 11.0f;
    theme.fontXS = 10.0f;
    return theme;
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

// How wide a text is drawn in a font on one line.
inline float textWidth (const juce::Font& font, const juce::String& text)
{
#if JUCE_MAJOR_VERSION >= 8
    return juce::GlyphArrangement::getStringWidth (font, text);
#else
    return font.getStringWidthFloat (text);
#endif
}
} // namespace peln::ui
