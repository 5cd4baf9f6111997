/*
 * Packs a note message into a fixed-size system exclusive message and unpacks it again. Both
 * directions go through the fields in the same order, each put() or get() moving the pointer on,
 * so a change to one needs the same change in the other.
 */
#include "dsp/NoteMessages.h"

#include <algorithm>
#include <cstring>

namespace NoteMessages
{
namespace
{
constexpr juce::uint8 header[] = { 0xf0, 0x7d, 'P', 'R' };

// A number as seven-bit bytes, lowest first: MIDI data bytes keep their top bit clear.
void put (juce::uint64 value, int count, juce::uint8*& out) noexcept
{
    for (int i = 0; i < count; ++i, value >>= 7)
        *out++ = static_cast<juce::uint8> (value & 0x7f);
}

juce::uint64 get (int count, const juce::uint8*& in) noexcept
{
    juce::uint64 value = 0;
    for (int i = 0; i < count; ++i)
        value |= static_cast<juce::uint64> (*in++ & 0x7f) << (7 * i);
    return value;
}

constexpr int idBytes = 5;     // an id from -1 up, plus one: 35 bits
constexpr int valueBytes = 10; // a double's 64 bits
// 4 + 1 + 5 + 1 + 2 + 10 + 1 = 24 bytes, which fills maxSize exactly; a wider field needs a larger
// maxSize.
constexpr int size = static_cast<int> (sizeof (header)) + 1 + idBytes + 1 + 2 + valueBytes + 1;
static_assert (size <= maxSize);
} // namespace

int write (const Message& message, juce::uint8* bytes) noexcept
{
    auto* out = bytes;
    std::memcpy (out, header, sizeof (header));
    out += sizeof (header);
    *out++ = static_cast<juce::uint8> (message.kind);
    // Widened before the one is added, so the largest int does not overflow; -1 and anything below
    // travel as 0.
    put (static_cast<juce::uint64> (static_cast<juce::int64> (std::max (-1, message.noteId)) + 1), idBytes, out);
    put (static_cast<juce::uint64> (juce::jlimit (-1, 16, message.channel) + 1), 1, out);
    // Two bytes, because key 127 travels as 128, one more than seven bits hold: 0x00, then 0x01.
    put (static_cast<juce::uint64> (juce::jlimit (-1, 127, message.key) + 1), 2, out);
    juce::uint64 bits;
    std::memcpy (&bits, &message.value, sizeof (bits));
    put (bits, valueBytes, out);
    *out++ = 0xf7;
    return static_cast<int> (out - bytes);
}

std::optional<Message> read (const juce::MidiMessage& midi) noexcept
{
    if (midi.getRawDataSize() != size || std::memcmp (midi.getRawData(), header, sizeof (header)) != 0)
        return std::nullopt;

    const auto* in = midi.getRawData() + sizeof (header);
    Message message;
    const auto kind = *in++;
    // Checked before the cast, so a message with an unknown kind is refused and never becomes an
    // enum value without a name.
    if (kind < static_cast<juce::uint8> (Kind::noteId) || kind > static_cast<juce::uint8> (Kind::volume))
        return std::nullopt;

    message.kind = static_cast<Kind> (kind);
    message.noteId = static_cast<int> (static_cast<juce::int64> (get (idBytes, in)) - 1);
    message.channel = static_cast<int> (get (1, in)) - 1;
    message.key = static_cast<int> (get (2, in)) - 1;
    const auto bits = get (valueBytes, in);
    std::memcpy (&message.value, &bits, sizeof (bits));
    return message;
}
} // namespace NoteMessages
