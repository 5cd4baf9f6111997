/*
 * Turns the binary form of a ValueTree back into a tree, and gives an invalid tree when the bytes
 * don't fit the format. readValueTree wraps the block in a Reader, and readTree then takes a type
 * name, the properties and the children from it, calling itself for the children. They share that
 * one Reader by reference, so the reads must come in stream order. A failed read ends the whole
 * decode, and the part built so far is dropped. Bytes left after the root are not looked at.
 */
#include "state/StateDecoder.h"

namespace StateDecoder
{
namespace
{
// The type markers of juce::var's binary form.
enum VarMarker : juce::uint8
{
    // These numbers are part of the stored format, so renumbering them would make existing data
    // decode as the wrong types.
    markerInt = 1,
    markerBoolTrue = 2,
    markerBoolFalse = 3,
    markerDouble = 4,
    markerString = 5,
    markerInt64 = 6,
    markerArray = 7,
    markerBinary = 8
};

// The framework's strings trust their bytes to be UTF-8: an invalid sequence makes
// later reads run past the end of the text. Anything else is malformed.
bool toUtf8String (const juce::uint8* bytes, size_t length, juce::String& out)
{
    const auto* text = reinterpret_cast<const char*> (bytes);

    // The size test comes first because a length over the int limit would not survive the casts
    // that follow.
    if (length > static_cast<size_t> (std::numeric_limits<int>::max()) ||
        ! juce::CharPointer_UTF8::isValidString (text, static_cast<int> (length)))
        return false;

    out = juce::String::fromUTF8 (text, static_cast<int> (length));
    return true;
}

// A cursor over memory it doesn't own: data points at the next byte and remaining counts those
// left, so the two must move together, through skip. After a failed read the position may have
// moved already, as when a size byte was taken, so callers give up instead of retrying.
class Reader
{
public:
    Reader (const juce::uint8* start, size_t size) noexcept
        : data (start)
        , remaining (size)
    {
    }

    bool skip (size_t n) noexcept
    {
        if (n > remaining)
            return false;

        data += n;
        remaining -= n;
        return true;
    }

    bool readByte (juce::uint8& out) noexcept
    {
        if (remaining == 0)
            return false;

        out = *data;
        return skip (1);
    }

    bool readInt32 (int& out) noexcept
    {
        if (remaining < 4)
            return false;

        out = static_cast<int> (juce::ByteOrder::littleEndianInt (data));
        return skip (4);
    }

    bool readInt64 (juce::int64& out) noexcept
    {
        if (remaining < 8)
            return false;

        out = static_cast<juce::int64> (juce::ByteOrder::littleEndianInt64 (data));
        return skip (8);
    }

    // The stream's variable-length int: a size byte (its top bit the sign), then
    // up to four little-endian bytes.
    bool readCompressedInt (int& out) noexcept
    {
        juce::uint8 sizeByte = 0;
        if (! readByte (sizeByte))
            return false;

        // The low seven bits give the byte count: 02 2C 01 reads as 44 + 256 = 300, and 81 05 as
        // -5. A count of 0 takes no more bytes and gives 0.
        const auto numBytes = static_cast<size_t> (sizeByte & 0x7f);
        if (numBytes > 4 || numBytes > remaining)
            return false;

        juce::uint32 magnitude = 0;
        for (size_t i = 0; i < numBytes; ++i)
            magnitude |= static_cast<juce::uint32> (data[i]) << (8 * i);

        skip (numBytes);

        // Sign and magnitude, worked out in 64 bits: -2^31 is an int, +2^31 and
        // anything beyond either end is not, and is malformed.
        const auto magnitude64 = static_cast<juce::int64> (magnitude);
        const auto value = (sizeByte & 0x80) != 0 ? -magnitude64 : magnitude64;

        if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
            return false;

        out = static_cast<int> (value);
        return true;
    }

    bool readCount (int& out) noexcept
    {
        // Every element takes at least one byte, which bounds any honest count.
        return readCompressedInt (out) && out >= 0 && static_cast<size_t> (out) <= remaining;
    }

    bool readString (juce::String& out)
    {
        const auto* end = static_cast<const juce::uint8*> (std::memchr (data, 0, remaining));
        if (end == nullptr)
            return false;

        const auto length = static_cast<size_t> (end - data);
        if (! toUtf8String (data, length, out))
            return false;

        return skip (length + 1);
    }

    // The size covers the marker and the payload: the int 5 is 01 05 01 05 00 00 00, a size of 5,
    // marker 1 and four bytes. A size of zero or less means a void value.
    bool readVar (juce::var& out, int depth)
    {
        int numBytes = 0;
        if (! readCompressedInt (numBytes))
            return false;

        if (numBytes <= 0)
        {
            out = juce::var();
            return true;
        }

        if (static_cast<size_t> (numBytes) > remaining)
            return false;

        // The payload gets its own Reader, so a value can't read into the next one. The outer
        // cursor moves past the full size, so unread payload bytes are skipped too.
        Reader payload (data + 1, static_cast<size_t> (numBytes) - 1);
        const auto marker = *data;
        skip (static_cast<size_t> (numBytes));

        return payload.readVarPayload (marker, out, depth);
    }

private:
    bool readVarPayload (juce::uint8 marker, juce::var& out, int depth)
    {
        switch (marker)
        {
            case markerInt:
            {
                int value = 0;
                if (! readInt32 (value))
                    return false;
                out = value;
                return true;
            }

            case markerInt64:
            {
                juce::int64 value = 0;
                if (! readInt64 (value))
                    return false;
                out = value;
                return true;
            }

            case markerDouble:
            {
                juce::int64 bits = 0;
                if (! readInt64 (bits))
                    return false;
                double value = 0;
                std::memcpy (&value, &bits, sizeof (value));
                out = value;
                return true;
            }

            case markerBoolTrue:
                out = true;
                return true;

            case markerBoolFalse:
                out = false;
                return true;

            case markerString:
            {
                // Unlike in readString, the terminator may be missing, since the payload's size
                // already ends the text.
                const auto* terminator = static_cast<const juce::uint8*> (std::memchr (data, 0, remaining));
                const auto length = terminator != nullptr ? static_cast<size_t> (terminator - data) : remaining;
                juce::String text;
                if (! toUtf8String (data, length, text))
                    return false;

                out = text;
                return true;
            }

            case markerBinary:
                out = juce::MemoryBlock (data, remaining);
                return true;

            case markerArray:
            {
                int count = 0;
                // Items are read one level deeper, so maxDepth limits the recursion. Counting
                // starts from the depth of the tree that holds the property.
                if (depth >= maxDepth || ! readCount (count))
                    return false;

                juce::Array<juce::var> items;
                // readCount has held the count to the bytes left in the payload, which bounds this
                // allocation.
                items.ensureStorageAllocated (count);

                for (int i = 0; i < count; ++i)
                {
                    juce::var item;
                    if (! readVar (item, depth + 1))
                        return false;
                    items.add (std::move (item));
                }

                out = std::move (items);
                return true;
            }

            default:
                out = juce::var(); // a type this stream format does not know: skipped, as the framework does
                return true;
        }
    }

    const juce::uint8* data;
    size_t remaining;
};

juce::ValueTree readTree (Reader& in, int depth)
{
    juce::String type;
    // An empty type name counts as a failure, like running out of bytes.
    if (depth >= maxDepth || ! in.readString (type) || type.isEmpty())
        return {};

    juce::ValueTree tree (type);

    int numProperties = 0;
    if (! in.readCount (numProperties))
        return {};

    for (int i = 0; i < numProperties; ++i)
    {
        juce::String name;
        juce::var value;

        if (! in.readString (name) || name.isEmpty() || ! in.readVar (value, depth))
            return {};

        // A name that comes twice keeps its last value.
        tree.setProperty (name, value, nullptr);
    }

    int numChildren = 0;
    if (! in.readCount (numChildren))
        return {};

    for (int i = 0; i < numChildren; ++i)
    {
        auto child = readTree (in, depth + 1);
        // One bad child fails its parent, and so the whole tree up to the root.
        if (! child.isValid())
            return {};

        tree.appendChild (child, nullptr);
    }

    return tree;
}
} // namespace

juce::ValueTree readValueTree (const void* data, size_t numBytes)
{
    if (data == nullptr || numBytes == 0)
        return {};

    Reader in (static_cast<const juce::uint8*> (data), numBytes);
    return readTree (in, 0);
}
} // namespace StateDecoder
