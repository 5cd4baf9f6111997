#include "offline/MidiFile.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace offline
{
namespace
{
juce::Result fail (const juce::String& reason) { return juce::Result::fail (reason); }

// Big-endian fields and chunks of a standard MIDI file, read from memory. The
// file is tokenised here rather than by the framework's reader, which hands
// malformed events to MidiMessage as they are (an event opening with 0xf7, a
// note above 127) and asserts on them.
class Bytes
{
public:
    Bytes (const juce::uint8* start, size_t size)
        : data (start)
        , remaining (size)
    {
    }

    size_t left() const noexcept { return remaining; }
    const juce::uint8* position() const noexcept { return data; }

    std::optional<juce::uint32> read (int numBytes) noexcept
    {
        if (remaining < static_cast<size_t> (numBytes))
            return {};

        juce::uint32 value = 0;
        for (int i = 0; i < numBytes; ++i)
            value = (value << 8) | *data++;

        remaining -= static_cast<size_t> (numBytes);
        return value;
    }

    // A variable-length quantity of at most four bytes, as the format allows.
    std::optional<juce::uint32> readVariableLength() noexcept
    {
        juce::uint32 value = 0;
        for (int i = 0; i < 4 && remaining > 0; ++i)
        {
            const auto byte = *data++;
            --remaining;
            value = (value << 7) | (byte & 0x7fu);
            if ((byte & 0x80) == 0)
                return value;
        }
        return {};
    }

    bool skip (size_t numBytes) noexcept
    {
        if (numBytes > remaining)
            return false;

        data += numBytes;
        remaining -= numBytes;
        return true;
    }

private:
    const juce::uint8* data;
    size_t remaining;
};

constexpr juce::uint32 chunkName (const char (&name)[5])
{
    return (juce::uint32 (juce::uint8 (name[0])) << 24) | (juce::uint32 (juce::uint8 (name[1])) << 16) |
           (juce::uint32 (juce::uint8 (name[2])) << 8) | juce::uint32 (juce::uint8 (name[3]));
}

struct Header
{
    int numTracks = 0;
    short timeFormat = 0;
};

// The header chunk, also inside a RIFF (.rmi) wrapper.
std::optional<Header> readHeader (Bytes& bytes)
{
    auto name = bytes.read (4);
    if (name == chunkName ("RIFF"))
        for (int i = 0; i < 8 && name.has_value() && name != chunkName ("MThd"); ++i)
            name = bytes.read (4);

    if (name != chunkName ("MThd"))
        return {};

    const auto length = bytes.read (4);
    if (! length.has_value() || *length < 6 || *length > bytes.left())
        return {};

    const auto afterHeader = bytes.left() - *length;
    const auto fileType = bytes.read (2);
    const auto numTracks = bytes.read (2);
    const auto timeFormat = bytes.read (2);
    if (*fileType > 2 || (*fileType == 0 && *numTracks != 1))
        return {};

    bytes.skip (bytes.left() - afterHeader);
    return Header{ static_cast<int> (*numTracks), static_cast<short> (*timeFormat) };
}

struct Track
{
    juce::MidiMessageSequence events; // timed in ticks
    bool damaged = false;
};

// One track's events. System-exclusive and system messages are skipped (nothing
// plays them); the track ends early at a chunk cut short or a data byte where a
// status byte belongs with no status before it. A data byte above 127 inside a
// message means the bytes are not MIDI: the track is damaged.
Track readTrack (Bytes bytes)
{
    Track track;
    std::vector<juce::MidiMessage> messages;
    double ticks = 0.0;
    juce::uint8 runningStatus = 0;

    while (bytes.left() > 0)
    {
        const auto delay = bytes.readVariableLength();
        if (! delay.has_value() || bytes.left() == 0)
            break;

        ticks += *delay;
        const auto* start = bytes.position();
        auto status = *start;

        if (status < 0x80)
            status = runningStatus;
        else
            bytes.skip (1);

        if (status < 0x80)
            break;

        if (status == 0xf0 || status == 0xf7)
        {
            const auto length = bytes.readVariableLength();
            if (! length.has_value() || ! bytes.skip (*length))
                break;
            continue;
        }

        if (status == 0xff)
        {
            const auto type = bytes.read (1);
            const auto length = type.has_value() ? bytes.readVariableLength() : std::nullopt;
            if (! length.has_value() || ! bytes.skip (*length))
                break;

            messages.emplace_back (start, static_cast<int> (bytes.position() - start), ticks);
            continue;
        }

        const auto numDataBytes = juce::MidiMessage::getMessageLengthFromFirstByte (status) - 1;
        const auto* dataBytes = bytes.position();
        if (! bytes.skip (static_cast<size_t> (numDataBytes)))
            break;

        if (std::any_of (dataBytes, dataBytes + numDataBytes, [] (auto byte) { return byte >= 0x80; }))
        {
            track.damaged = true;
            break;
        }

        if (status >= 0xf0)
            continue;

        runningStatus = status;
        messages.push_back (numDataBytes == 1 ? juce::MidiMessage (status, dataBytes[0], ticks)
                                              : juce::MidiMessage (status, dataBytes[0], dataBytes[1], ticks));
    }

    // Note-offs before note-ons at the same time, so a note struck again
    // on the tick its last one ends is paired with its own off.
    std::stable_sort (messages.begin(),
                      messages.end(),
                      [] (const juce::MidiMessage& a, const juce::MidiMessage& b)
                      {
                          if (a.getTimeStamp() < b.getTimeStamp())
                              return true;
                          if (b.getTimeStamp() < a.getTimeStamp())
                              return false;
                          return a.isNoteOff() && b.isNoteOn();
                      });

    for (const auto& message : messages)
        track.events.addEvent (message);

    track.events.updateMatchedPairs();
    return track;
}
} // namespace

juce::Result readMidiFile (juce::InputStream& stream, juce::MidiMessageSequence& events)
{
    events.clear();

    // MIDI files are small: a larger one is not a song.
    constexpr int largestFile = 200 * 1024 * 1024;
    juce::MemoryBlock data;
    if (stream.readIntoMemoryBlock (data, largestFile) == 0)
        return fail ("not a standard MIDI file");

    Bytes bytes (static_cast<const juce::uint8*> (data.getData()), data.getSize());
    const auto header = readHeader (bytes);
    if (! header.has_value() || header->timeFormat == 0)
        return fail ("not a standard MIDI file");

    // Timecode-based files give the frames per second in the high byte and the
    // ticks per frame in the low one; with either 0 every time is undefined.
    const auto format = static_cast<int> (header->timeFormat);
    if (format < 0 && (format & 0xff) == 0)
        return fail ("its timecode has no frames or no ticks");

    juce::MidiFile midi;
    if (format > 0)
        midi.setTicksPerQuarterNote (format);

    // Exactly the chunks the header counts, and nothing after them.
    for (int track = 0; track < header->numTracks; ++track)
    {
        const auto name = bytes.read (4);
        const auto size = bytes.read (4);
        if (! size.has_value() || *size > bytes.left())
            return fail ("not a standard MIDI file");

        if (name == chunkName ("MTrk"))
        {
            const auto read = readTrack ({ bytes.position(), *size });
            if (read.damaged)
                return fail ("its track " + juce::String (track + 1) + " holds bytes that are not MIDI");

            midi.addTrack (read.events);
        }

        bytes.skip (*size);
    }

    if (bytes.left() != 0)
        return fail ("not a standard MIDI file");

    // A timecode's ticks are a fixed length; ticks per quarter note follow the tempo map.
    const auto ticksPerSecond = format < 0 ? -static_cast<juce::int8> (format >> 8) * (format & 0xff) : 0;
    if (format > 0)
        midi.convertTimestampTicksToSeconds();

    for (int track = 0; track < midi.getNumTracks(); ++track)
    {
        for (const auto* event : *midi.getTrack (track))
        {
            const auto& message = event->message;
            if (message.isMetaEvent())
                continue;

            const auto time = format > 0 ? message.getTimeStamp() : message.getTimeStamp() / ticksPerSecond;
            if (! (time >= 0.0 && time <= longestSong))
            {
                events.clear();
                return fail ("it plays longer than " + juce::String (longestSong / 60.0) + " minutes");
            }

            events.addEvent (message.withTimeStamp (time));
        }
    }

    events.sort();
    events.updateMatchedPairs();
    return juce::Result::ok();
}
juce::Result readMidiFile (const juce::File& file, juce::MidiMessageSequence& events)
{
    events.clear();

    const auto cannotRead = "cannot read MIDI file " + file.getFullPathName() + ": ";
    if (! file.exists())
        return fail (cannotRead + "there is no such file");
    if (file.isDirectory())
        return fail (cannotRead + "it is a folder");

    juce::FileInputStream stream (file);
    if (! stream.openedOk())
        return fail (cannotRead + stream.getStatus().getErrorMessage());

    if (const auto r = readMidiFile (stream, events); r.failed())
        return fail (cannotRead + r.getErrorMessage());

    return juce::Result::ok();
}
} // namespace offline
