#pragma once

#include <juce_graphics/juce_graphics.h>

// Where the editor puts its parts and header words, in the pixels of the 720 x 400
// window before scaling.
namespace layout
{
constexpr int margin = 18;
constexpr int headerHeight = 56;
constexpr int titleWidth = 250;
constexpr int chooserWidth = 160;
constexpr juce::Point<int> chooserInset{ 4, 14 };
constexpr int meterWidth = 60;
constexpr juce::Point<int> meterInset{ 4, 6 };
constexpr int keyboardHeight = 74;
constexpr int keyboardInset = 6;
constexpr int gapBelowHeader = 6;

// Under the chooser: the scale at the left, the arrows at the right.
constexpr int toolsHeight = 16;
constexpr int arrowWidth = 22;
constexpr int arrowGap = 4;
constexpr int scaleWidth = 54;

// The settings at the bottom of the band between the knobs and the keyboard.
constexpr int settingsHeight = 28;
constexpr int settingWidth = 150;
constexpr int settingGap = 14;
constexpr int soundButtonWidth = 70;
constexpr int soundButtonInset = 2;
constexpr int characterButtonGap = 6;
constexpr int characterButtonWidth = 90;

// The last hit between the knobs and the settings.
constexpr int lastHitTop = 4;
constexpr int lastHitGap = 6;

// The header's words, at the left, and the glow behind the knobs.
constexpr float textLeft = 20.0f;
constexpr float textWidth = 380.0f;
constexpr float makerMarkTop = 16.0f, makerMarkWidth = 60.0f, makerMarkHeight = 14.0f;
constexpr float productNameTop = 28.0f, productNameHeight = 30.0f;
constexpr float descriptionTop = 58.0f, descriptionHeight = 16.0f;
constexpr float glowCentreY = 110.0f, glowEdgeY = 380.0f;
} // namespace layout
