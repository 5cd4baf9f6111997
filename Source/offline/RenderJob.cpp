/*
 * Turns a Job into audio and then into WAV data, either in a file or in memory. Both run overloads
 * share renderInto, which renders on a fresh processor, measures what integer samples would clip,
 * and then hands the audio to writeWav. The remaining functions read the job without rendering it:
 * one lists notes the scale leaves silent, the other derives a file name.
 */
#include "offline/RenderJob.h"

#include "offline/NoteNames.h"
#include "presets/UserPresets.h"

#include <algorithm>
#include <cmath>

namespace offline
{
// A sample at exactly 1.0 counts as fitting: magnitudes 0.5, 1.0 and 1.2 give a peak of 1.2 and
// one clipped sample. An empty buffer gives zeros.
Clipping clippingIn (const juce::AudioBuffer<float>& audio)
{
    Clipping clipping;
    for (int c = 0; c < audio.getNumChannels(); ++c)
        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            const auto magnitude = std::abs (audio.getSample (c, i));
            clipping.peak = std::max (clipping.peak, magnitude);
            clipping.samples += magnitude > 1.0f ? 1 : 0;
        }
    return clipping;
}

namespace
{
// Captured keys win over the microtuning. A microtuning that fails to convert leaves inUse false.
KeyTable keysOf (const Job& job)
{
    if (job.keys)
        return *job.keys;

    KeyTable keys;
    keys.inUse = job.microtuning.toKeys (keys.hertz).wasOk();
    return keys;
}
} // namespace

juce::AudioBuffer<float> render (const Job& job, const Progress& progress, Ending* ending)
{
    RumoProcessor processor;
    processor.state.apply (job.sound);
    // The state gets its pitches from one source, the captured keys or the microtuning, with the
    // same precedence as keysOf.
    if (job.keys)
        processor.state.playKeys (*job.keys);
    else
        processor.state.setMicrotuning (job.microtuning, juce::dontSendNotification);
    return render (processor, job.events, job.spec, progress, ending, job.start);
}

namespace
{
// The target's type picks the writeWav overload. The outcome is filled before writing, so a caller
// gets it even when the write fails.
template <typename Target>
juce::Result renderInto (const Job& job, Target& target, const Progress& progress, Outcome* outcome)
{
    Ending ending;
    const auto audio = render (job, progress, &ending);

    // Integer samples stop at full scale; a float file keeps what passes it.
    if (outcome != nullptr)
        *outcome = { job.bitDepth == 32 ? Clipping{} : clippingIn (audio), ending };

    return writeWav (audio, job.spec.sampleRate, job.bitDepth, target);
}
} // namespace

juce::Result run (const Job& job, const juce::File& target, const Progress& progress, Outcome* outcome)
{
    return renderInto (job, target, progress, outcome);
}

juce::Result run (const Job& job, juce::MemoryBlock& bytes, const Progress& progress, Outcome* outcome)
{
    return renderInto (job, bytes, progress, outcome);
}

std::vector<int> unmappedNotes (const Job& job)
{
    KeyTable keys;
    keys.inUse = job.microtuning.isSet() && job.microtuning.toKeys (keys.hertz).wasOk();

    // Kept in order of first playing: unmapped notes 40, 38, 40 give 40, 38.
    std::vector<int> unmapped;
    for (const auto* event : job.events)
        if (const auto& message = event->message; message.isNoteOn() && ! keys.sounds (message.getNoteNumber()))
            if (std::find (unmapped.begin(), unmapped.end(), message.getNoteNumber()) == unmapped.end())
                unmapped.push_back (message.getNoteNumber());
    return unmapped;
}

juce::String fileName (const Job& job)
{
    std::optional<int> onlyNote;
    int notes = 0;
    for (const auto* event : job.events)
        if (event->message.isNoteOn())
        {
            // This ends up holding the last note-on, so it is used below only when the count is
            // one. The same key struck twice counts as two notes.
            onlyNote = event->message.getNoteNumber();
            ++notes;
        }

    const auto settings = job.sound.settings.value_or (Settings::Values{});
    const auto keys = keysOf (job);
    // Tune is turned into cents before the fine tune is added: a tune of 7 and a fine tune of -20
    // give 680.
    const auto name = notes == 1
                          ? job.sound.name + " " + pitchName (*onlyNote, settings.tune * 100 + settings.fineTune, keys)
                          : job.sound.name;
    const auto safe = UserPresets::sanitiseName (name);
    // A name made wholly of characters that cannot stand in a file name is empty by now.
    return (safe.isNotEmpty() ? safe : juce::String ("Untitled")) + ".wav";
}
} // namespace offline
