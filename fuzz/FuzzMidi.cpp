// Any MIDI byte stream, cut into blocks of events of any size at any sample
// rate, malformed events among them: the instrument keeps producing sane audio
// and never hands the framework an event it asserts on.
//
// Input layout: byte 0 picks the sample rate (low 3 bits), the voice mode (bit 3),
// the bend range (bits 4-6) and MPE (bit 7), byte 1 the block size and, with what
// is left of both, the other settings; then
// events of one position byte and up to three message bytes, a block ending
// wherever a position byte is 0xff.

#include "FuzzCommon.h"

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzz::initialiseOnce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;

    const double rates[] = { 8000.0, 22050.0, 44100.0, 48000.0, 96000.0, 192000.0, 384000.0 };
    const auto rate = rates[(data[0] & 7) % 7];
    const auto blockSize = 1 + (data[1] * 33) % 2048;
    auto processor = fuzz::preparedProcessor (rate, blockSize);

    // The rest of byte 0 and byte 1 pick each setting's value, from the lowest bits up.
    Settings::Values settings;
    auto choices = static_cast<unsigned> (data[0] >> 3) | static_cast<unsigned> (data[1]) << 5;
    for (const auto& spec : Settings::specs())
    {
        // Counted from the default, so a run of zero bits leaves the settings as an instance starts.
        const auto numValues = static_cast<unsigned> (spec.numValues());
        const auto fromDefault =
            static_cast<unsigned> (spec.isNumeric() ? spec.defaultValue() - spec.range.minimum : 0);
        spec.set (settings, spec.valueAt (static_cast<int> ((fromDefault + choices) % numValues)));
        choices /= numValues;
    }
    processor->state.setSettings (settings, juce::dontSendNotification);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    size_t i = 2;

    auto processBlock = [&]
    {
        processor->processBlock (buffer, midi);
        fuzz::requireSaneAudio (buffer);
        midi.clear();
    };

    while (i < size)
    {
        const auto position = data[i++];
        if (position == 0xff)
        {
            processBlock();
            continue;
        }

        const auto available = std::min<size_t> (3, size - i);
        if (available == 0)
            break;

        // A status byte first, as the host's MIDI input delivers; the data bytes
        // raw, top bit and all. The framework's buffer keeps at most the status's length.
        uint8_t bytes[3] = { static_cast<uint8_t> (data[i] | 0x80), 0, 0 };
        for (size_t b = 1; b < available; ++b)
            bytes[b] = data[i + b];

        midi.addEvent (bytes, static_cast<int> (available), position % blockSize);
        i += available;
    }

    processBlock();

    // Then half a second with no input: every voice plays out cleanly.
    for (int block = 0; block < (int) (rate / 2) / blockSize; ++block)
        processBlock();

    return 0;
}
