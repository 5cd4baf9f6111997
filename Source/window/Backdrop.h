#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// What the window paints under its parts, in the unscaled layout's pixels: the
// background, its glow, and the header's words (the maker's mark, the product's
// name and what it is). It changes only with the window's size.
void paintBackdrop (juce::Graphics& g, juce::Rectangle<int> bounds);
