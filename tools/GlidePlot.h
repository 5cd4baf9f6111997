#pragma once

#include <juce_core/juce_core.h>

// The glide laws, modes and the glissando, each as the pitch of a phrase against time, into a PNG.
int drawGlides (const juce::File& output);
