#include "state/StateDecoder.h"

#include <gtest/gtest.h>

#include <vector>

// The stream's compressed integer is a size byte (0..4, its top bit the sign)
// followed by that many little-endian magnitude bytes. Every boundary of that
// encoding decodes without signed overflow, as a property count (which must not
// be negative) and as a value's size (where anything not positive means "no value").
TEST (StateDecoder, CompressedIntegersDecodeAtEveryBoundaryWithoutOverflow)
{
    const struct
    {
        std::vector<juce::uint8> encoding;
        bool validAsCount; // a tree "P" with this many properties and no children
        bool validAsSize;  // a tree "P" with one property "v" whose value has this size
    } cases[] = {
        { { 0x00 }, true, true },                                 // no bytes: 0
        { { 0x80 }, true, true },                                 // no bytes, negative: still 0
        { { 0x01, 0x00 }, true, true },                           // 0 in one byte
        { { 0x84, 0x00, 0x00, 0x00, 0x80 }, false, true },        // -2^31: an int, but no count
        { { 0x84, 0xff, 0xff, 0xff, 0x7f }, false, true },        // -(2^31 - 1)
        { { 0x04, 0x00, 0x00, 0x00, 0x80 }, false, false },       // +2^31: not an int
        { { 0x84, 0xff, 0xff, 0xff, 0xff }, false, false },       // -(2^32 - 1): not an int
        { { 0x04, 0xff, 0xff, 0xff, 0xff }, false, false },       // 2^32 - 1: not an int
        { { 0x04, 0xff, 0xff, 0xff, 0x7f }, false, false },       // 2^31 - 1: more than the stream holds
        { { 0x85, 0x00, 0x00, 0x00, 0x00, 0x00 }, false, false }, // five bytes: malformed
        { { 0x04, 0x00, 0x00 }, false, false },                   // cut short
    };

    for (const auto& c : cases)
    {
        std::vector<juce::uint8> asCount{ 'P', 0 };
        asCount.insert (asCount.end(), c.encoding.begin(), c.encoding.end());
        asCount.push_back (0); // no children
        EXPECT_EQ (StateDecoder::readValueTree (asCount.data(), asCount.size()).isValid(), c.validAsCount)
            << "count " << juce::String::toHexString (c.encoding.data(), (int) c.encoding.size());

        std::vector<juce::uint8> asSize{ 'P', 0, 1, 1, 'v', 0 };
        asSize.insert (asSize.end(), c.encoding.begin(), c.encoding.end());
        asSize.push_back (0); // no children
        const auto tree = StateDecoder::readValueTree (asSize.data(), asSize.size());
        EXPECT_EQ (tree.isValid(), c.validAsSize)
            << "size " << juce::String::toHexString (c.encoding.data(), (int) c.encoding.size());
        if (tree.isValid())
        {
            EXPECT_TRUE (tree["v"].isVoid());
        }
    }
}
