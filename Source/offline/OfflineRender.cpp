#include "offline/OfflineRender.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <limits>

namespace offline
{
namespace
{
juce::Result fail (const juce::String& reason) { return juce::Result::fail (reason); }

// 32-bit float as the format's rules have it for a format other than integer
// PCM, which every reader takes without a warning: an 18-byte fmt chunk (with
// its extension's size, 0) and a fact chunk holding the length. The framework's
// writer leaves both out. Files past the format's 4 GB are left to it (RF64).
constexpr juce::uint64 headerBytes = 4 + (8 + 18) + (8 + 4) + 8;

bool fitsAFloatWave (const juce::AudioBuffer<float>& audio)
{
    const auto dataBytes = static_cast<juce::uint64> (audio.getNumSamples()) *
                           static_cast<juce::uint64> (audio.getNumChannels()) * sizeof (float);
    return headerBytes + dataBytes <= std::numeric_limits<juce::uint32>::max();
}

bool writeFloatWave (juce::OutputStream& out, const juce::AudioBuffer<float>& audio, double sampleRate)
{
    const auto channels = audio.getNumChannels();
    const auto frames = audio.getNumSamples();
    const auto frameBytes = channels * static_cast<int> (sizeof (float));
    const auto dataBytes = static_cast<juce::uint32> (frames) * static_cast<juce::uint32> (frameBytes);
    const auto rate = juce::roundToInt (sampleRate);
    constexpr short ieeeFloat = 3;

    auto ok =
        out.write ("RIFF", 4) && out.writeInt (static_cast<int> (headerBytes + dataBytes)) && out.write ("WAVE", 4);
    ok = ok && out.write ("fmt ", 4) && out.writeInt (18) && out.writeShort (ieeeFloat) &&
         out.writeShort (static_cast<short> (channels)) && out.writeInt (rate) && out.writeInt (rate * frameBytes) &&
         out.writeShort (static_cast<short> (frameBytes)) && out.writeShort (32) && out.writeShort (0);
    ok = ok && out.write ("fact", 4) && out.writeInt (4) && out.writeInt (frames);
    ok = ok && out.write ("data", 4) && out.writeInt (static_cast<int> (dataBytes));

    // Interleaved a block at a time; the stream writes floats little-endian.
    constexpr int framesPerBlock = 4096;
    for (int start = 0; ok && start < frames; start += framesPerBlock)
        for (int frame = start; ok && frame < std::min (frames, start + framesPerBlock); ++frame)
            for (int channel = 0; ok && channel < channels; ++channel)
                ok = out.writeFloat (audio.getSample (channel, frame));

    return ok;
}

// The file into the stream, which it takes (it has left the stream when it
// returns); a failure names the target.
juce::Result encode (const juce::AudioBuffer<float>& audio,
                     double sampleRate,
                     int bitDepth,
                     std::unique_ptr<juce::OutputStream> stream,
                     const juce::String& target)
{
    if (bitDepth == 32 && fitsAFloatWave (audio))
    {
        const auto written = writeFloatWave (*stream, audio, sampleRate);
        stream->flush();
        const auto* file = dynamic_cast<juce::FileOutputStream*> (stream.get());
        if (! written || (file != nullptr && file->getStatus().failed()))
            return fail ("cannot write " + target + ": write failed");
        return juce::Result::ok();
    }

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (
        stream.get(), sampleRate, static_cast<unsigned int> (audio.getNumChannels()), bitDepth, {}, 0));

    if (writer == nullptr)
        return fail ("cannot write " + target + ": unsupported format");

    stream.release(); // the writer owns it now

    if (! writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()))
        return fail ("cannot write " + target + ": write failed");

    return juce::Result::ok();
}
} // namespace

juce::MidiMessageSequence eventsOf (const std::vector<Note>& notes)
{
    juce::MidiMessageSequence events;
    for (const auto& note : notes)
    {
        events.addEvent (juce::MidiMessage::noteOn (1, note.number, static_cast<juce::uint8> (note.velocity)),
                         note.start);
        events.addEvent (juce::MidiMessage::noteOff (1, note.number), note.start + note.length);
    }

    events.sort();
    events.updateMatchedPairs();
    return events;
}

juce::String Ending::describe (const juce::String& what) const
{
    if (! reachedLimit)
        return {};

    return what + " was still sounding " + juce::String (untilSilentLimit, 0) +
           " s after its last event: it stops there, faded out over its last " +
           juce::String (juce::roundToInt (limitFadeSeconds * 1000.0)) + " ms";
}

juce::AudioBuffer<float> render (RumoProcessor& processor,
                                 const juce::MidiMessageSequence& events,
                                 const Spec& spec,
                                 const Progress& progress,
                                 Ending* ending,
                                 const std::optional<NoteStart>& start)
{
    const auto rate = spec.sampleRate;
    const auto blockSize = spec.blockSize;
    const auto lastEvent = events.getNumEvents() > 0 ? events.getEndTime() : 0.0;
    const auto endOfEvents = static_cast<juce::int64> (std::ceil (lastEvent * rate));
    const auto maxLength =
        endOfEvents + static_cast<juce::int64> (std::ceil (spec.tail.value_or (untilSilentLimit) * rate));

    processor.setPlayConfigDetails (0, 2, rate, blockSize);
    processor.setNonRealtime (true); // the render oversampling, not the live one
    processor.prepareToPlay (rate, blockSize);

    // A render that stops at silence mostly stops long before its limit: the
    // buffer grows as the sound goes on rather than holding the limit from the start.
    const auto firstGuess =
        spec.tail ? maxLength
                  : std::min (maxLength,
                              endOfEvents + static_cast<juce::int64> (std::ceil (RumoProcessor::tailSeconds * rate)));
    juce::AudioBuffer<float> out (2, static_cast<int> (firstGuess));
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;

    // After the preparation, which may put the voices at rest.
    if (start)
        processor.startNextNotesFrom (*start);

    int nextEvent = 0;
    juce::int64 position = 0;
    auto silent = false;

    while (position < maxLength)
    {
        const auto n = static_cast<int> (std::min<juce::int64> (blockSize, maxLength - position));
        block.setSize (2, n, false, false, true);
        midi.clear();

        for (; nextEvent < events.getNumEvents(); ++nextEvent)
        {
            const auto* event = events.getEventPointer (nextEvent);
            const auto sample = static_cast<juce::int64> (std::llround (event->message.getTimeStamp() * rate));
            if (sample >= position + n)
                break;
            midi.addEvent (event->message, static_cast<int> (sample - position));
        }

        processor.processBlock (block, midi);

        if (position + n > out.getNumSamples())
            out.setSize (2, static_cast<int> (std::min (maxLength, 2 * (position + n))), true, false);

        for (int c = 0; c < 2; ++c)
            out.copyFrom (c, static_cast<int> (position), block, c, 0, n);

        position += n;

        // Until silent, the end is known only when it comes: done is said then.
        if (progress)
            progress (std::min (0.99, static_cast<double> (position) / static_cast<double> (firstGuess)));

        // Without a fixed tail, stop once every note has been played out.
        silent = position >= endOfEvents && nextEvent >= events.getNumEvents() && ! processor.isSounding();
        if (! spec.tail && silent)
            break;
    }

    out.setSize (2, static_cast<int> (position), true);

    if (! spec.tail && ! silent)
    {
        // Half a cosine down to 0 at the last sample.
        const auto fade = static_cast<int> (std::min (position, static_cast<juce::int64> (limitFadeSeconds * rate)));
        const auto fadeStart = static_cast<int> (position) - fade;
        for (int i = 0; i < fade; ++i)
        {
            const auto gain = static_cast<float> (
                0.5 * (1.0 + std::cos (juce::MathConstants<double>::pi * (i + 1) / static_cast<double> (fade))));
            for (int c = 0; c < 2; ++c)
                out.setSample (c, fadeStart + i, out.getSample (c, fadeStart + i) * gain);
        }
    }
    else if (! spec.tail)
    {
        // It stopped in the block in which the last voice fell silent: the file ends
        // with the sound, not with the block, so its length is the same at any block
        // size. Silence after the voices is exactly 0 once the drive is at rest.
        auto length = out.getNumSamples();
        const auto isZero = [&] (int i) {
            return std::equal_to<float>() (out.getSample (0, i), 0.0f) &&
                   std::equal_to<float>() (out.getSample (1, i), 0.0f);
        };
        while (length > endOfEvents && isZero (length - 1))
            --length;
        out.setSize (2, length, true);
    }

    if (ending != nullptr)
        ending->reachedLimit = ! spec.tail && ! silent;

    if (progress)
        progress (1.0);

    return out;
}

juce::Result writeWav (const juce::AudioBuffer<float>& audio, double sampleRate, int bitDepth, const juce::File& target)
{
    if (target.isDirectory())
        return fail ("cannot write " + target.getFullPathName() + ": it is a folder");

    if (! target.getParentDirectory().isDirectory())
        return fail ("cannot write " + target.getFullPathName() + ": no such folder");

    // Written beside the target and moved over it only when complete.
    juce::TemporaryFile temporary (target);
    {
        auto stream = std::make_unique<juce::FileOutputStream> (temporary.getFile());
        if (! stream->openedOk())
            return fail ("cannot write " + target.getFullPathName() + ": " + stream->getStatus().getErrorMessage());

        if (const auto r = encode (audio, sampleRate, bitDepth, std::move (stream), target.getFullPathName());
            r.failed())
            return r;
    }

    if (! temporary.overwriteTargetFileWithTemporary())
        return fail ("cannot write " + target.getFullPathName());

    return juce::Result::ok();
}

juce::Result writeWav (const juce::AudioBuffer<float>& audio, double sampleRate, int bitDepth, juce::MemoryBlock& bytes)
{
    bytes.reset();
    return encode (
        audio, sampleRate, bitDepth, std::make_unique<juce::MemoryOutputStream> (bytes, false), "the WAV file");
}

} // namespace offline
