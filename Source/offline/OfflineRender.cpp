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

juce::AudioBuffer<float>
render (RumoProcessor& processor, const juce::MidiMessageSequence& events, const Spec& spec, const Progress& progress)
{
    const auto rate = spec.sampleRate;
    const auto blockSize = spec.blockSize;
    const auto lastEvent = events.getNumEvents() > 0 ? events.getEndTime() : 0.0;
    const auto endOfEvents = static_cast<juce::int64> (std::ceil (lastEvent * rate));
    const auto maxLength =
        endOfEvents + static_cast<juce::int64> (std::ceil (spec.tail.value_or (RumoProcessor::tailSeconds) * rate));

    processor.setPlayConfigDetails (0, 2, rate, blockSize);
    processor.setNonRealtime (true); // the render oversampling, not the live one
    processor.prepareToPlay (rate, blockSize);

    juce::AudioBuffer<float> out (2, static_cast<int> (maxLength));
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;

    // A fresh processor's drive and volume ramps start from 1. One ramp of silence,
    // not written out, brings them to their targets, so a note at 0 s sounds sample
    // for sample like the same note later in a song.
    for (auto settled = 0; settled < static_cast<int> (std::ceil (OutputStage::rampSeconds * rate));
         settled += blockSize)
        processor.processBlock (block, midi);
    int nextEvent = 0;
    juce::int64 position = 0;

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

        for (int c = 0; c < 2; ++c)
            out.copyFrom (c, static_cast<int> (position), block, c, 0, n);

        position += n;

        if (progress)
            progress (static_cast<double> (position) / static_cast<double> (maxLength));

        // Without a fixed tail, stop once every note has been played out.
        if (! spec.tail && position >= endOfEvents && nextEvent >= events.getNumEvents() && ! processor.isSounding())
            break;
    }

    out.setSize (2, static_cast<int> (position), true);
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

        if (bitDepth == 32 && fitsAFloatWave (audio))
        {
            const auto written = writeFloatWave (*stream, audio, sampleRate);
            stream->flush();
            if (! written || stream->getStatus().failed())
                return fail ("cannot write " + target.getFullPathName() + ": write failed");
        }
        else
        {
            juce::WavAudioFormat wav;
            std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (
                stream.get(), sampleRate, static_cast<unsigned int> (audio.getNumChannels()), bitDepth, {}, 0));

            if (writer == nullptr)
                return fail ("cannot write " + target.getFullPathName() + ": unsupported format");

            stream.release(); // the writer owns it now

            if (! writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()))
                return fail ("cannot write " + target.getFullPathName() + ": write failed");
        }
    }

    if (! temporary.overwriteTargetFileWithTemporary())
        return fail ("cannot write " + target.getFullPathName());

    return juce::Result::ok();
}

} // namespace offline
