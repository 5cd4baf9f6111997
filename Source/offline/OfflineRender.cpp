#include "offline/OfflineRender.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace offline
{
namespace
{
juce::Result fail (const juce::String& reason) { return juce::Result::fail (reason); }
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

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (
            stream.get(), sampleRate, static_cast<unsigned int> (audio.getNumChannels()), bitDepth, {}, 0));

        if (writer == nullptr)
            return fail ("cannot write " + target.getFullPathName() + ": unsupported format");

        stream.release(); // the writer owns it now

        if (! writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()))
            return fail ("cannot write " + target.getFullPathName() + ": write failed");
    }

    if (! temporary.overwriteTargetFileWithTemporary())
        return fail ("cannot write " + target.getFullPathName());

    return juce::Result::ok();
}

} // namespace offline
