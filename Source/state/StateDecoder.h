#pragma once

#include <juce_data_structures/juce_data_structures.h>

// Reads the framework's binary value-tree stream from untrusted bytes.
//
// juce::ValueTree::readFromData trusts the counts inside the stream: a few
// hostile bytes make it reserve gigabytes, loop for billions of steps or
// recurse until the stack runs out. This reader accepts exactly the streams
// juce::ValueTree::writeToStream produces (trailing bytes are ignored) and gives
// an invalid tree for anything malformed, truncated or nested absurdly deep.
namespace StateDecoder
{
inline constexpr int maxDepth = 32;

juce::ValueTree readValueTree (const void* data, size_t numBytes);
} // namespace StateDecoder
