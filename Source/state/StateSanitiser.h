#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Makes a restored parameter tree safe to hand to the framework's replaceState.
//
// The framework turns each value into a float itself. A text value would go
// through its number parser, which overflows on huge exponents and reads words
// as 0, and a value that is not a finite number would pass through the range
// into every sample. Here each value becomes a number within its parameter's
// range, text read as preset files are read, and one that is not a finite number
// (or text that is not one in the parameter's units) keeps the parameter's
// current value. An ID that is not text names no parameter, and the framework
// would turn it into text to compare it, which a NaN does not survive: such
// children go.
namespace StateSanitiser
{
void makeSafe (juce::ValueTree& state, juce::AudioProcessorValueTreeState& parameters);
} // namespace StateSanitiser
