#include "dsp/RumoSynth.h"

#include <limits>

void HeldKeys::press (int note) noexcept
{
    if (note < 0 || note > 127)
        return;

    release (note);
    keys[static_cast<size_t> (count++)] = static_cast<juce::uint8> (note);
}

void HeldKeys::release (int note) noexcept
{
    if (note < 0 || note > 127)
        return; // no key held can match; as a byte it would look like one

    const auto end = keys.begin() + count;
    const auto found = std::find (keys.begin(), end, static_cast<juce::uint8> (note));

    if (found != end)
    {
        std::copy (found + 1, end, found);
        --count;
    }
}

RumoSynth::RumoSynth (const VoiceParams& voiceParams)
    : bank (voiceParams)
{
    // Every event at its own sample, whatever the block's size: the framework
    // would otherwise play an event up to 31 samples early when another came just
    // before it in the same block.
    setMinimumRenderingSubdivisionSize (1, true);
    stretchMidi.ensureSize (stretchBytes);
}

void RumoSynth::addVoices (int count)
{
    for (int i = 0; i < count; ++i)
        if (const auto lane = bank.claimLane(); lane >= 0)
            addVoice (new RumoVoice (bank, lane));
}

void RumoSynth::prepare (double newSampleRate)
{
    setCurrentPlaybackSampleRate (newSampleRate);
    bank.prepare (newSampleRate);
}

void RumoSynth::setMode (Mode newMode)
{
    if (newMode == mode)
        return;

    mode = newMode;
    releaseEverything();
}

void RumoSynth::releaseEverything()
{
    heldKeys.clear();
    monoNote = -1;

    for (auto* voice : voices)
    {
        if (voice->isVoiceActive())
        {
            voice->setKeyDown (false);
            stopVoice (voice, 0.0f, true);
        }
    }
}

SlidingVoice* RumoSynth::monoVoice() const { return dynamic_cast<SlidingVoice*> (voices.getFirst()); }

namespace
{
bool isSystemExclusiveOrMeta (juce::uint8 status) noexcept
{
    return status == 0xf0 || status == 0xf7 || status == 0xff;
}

// What an event takes in a MidiBuffer beside its bytes: its position and its size.
constexpr int eventHeaderBytes = static_cast<int> (sizeof (juce::int32) + sizeof (juce::uint16));
} // namespace

void RumoSynth::renderNextBlock (juce::AudioBuffer<float>& buffer,
                                 const juce::MidiBuffer& midi,
                                 const NoteEvents& notes,
                                 int startSample,
                                 int numSamples)
{
    if (notes.isEmpty())
    {
        // With no MIDI in the range the framework would only render the voices, under
        // its lock. Every call that plays them or changes them comes from this thread
        // (the processor's blocks and their events; its preparing never overlaps a
        // block), so there the lock guards nothing and costs a short block its share.
        if (midi.findNextSamplePosition (startSample) == midi.cend())
        {
            if (numSamples > 0 && buffer.getNumChannels() > 0)
                renderVoices (buffer, startSample, numSamples);
            return;
        }

        juce::Synthesiser::renderNextBlock (buffer, midi, startSample, numSamples);
        return;
    }

    // The framework plays the MIDI up to and at each sample that has note events,
    // then the note events of that sample play; then on to the next.
    const auto end = startSample + std::max (0, numSamples);
    auto from = startSample;
    auto nextMidi = midi.findNextSamplePosition (startSample);
    const auto playUpTo = [&] (int to, int midiTo)
    {
        stretchMidi.clear();
        auto used = 0;
        for (; nextMidi != midi.cend() && (*nextMidi).samplePosition <= midiTo; ++nextMidi)
        {
            const auto event = *nextMidi;
            used += event.numBytes + eventHeaderBytes;
            if (used <= stretchBytes && event.numBytes > 0 && ! isSystemExclusiveOrMeta (event.data[0]))
                stretchMidi.addEvent (event.data, event.numBytes, event.samplePosition);
        }
        juce::Synthesiser::renderNextBlock (buffer, stretchMidi, from, to - from);
        from = to;
    };

    for (auto note = notes.begin(); note != notes.end();)
    {
        const auto at = juce::jlimit (from, end, note->sample);
        playUpTo (at, at);
        for (; note != notes.end() && juce::jlimit (from, end, note->sample) == at; ++note)
            play (*note);
    }

    playUpTo (end, std::numeric_limits<int>::max());
}

void RumoSynth::play (const NoteEvent& event)
{
    switch (event.kind)
    {
        case NoteEvent::Kind::noteOn:
            startingNoteId = event.noteId;
            noteOn (event.channel, event.key, static_cast<float> (event.value));
            startingNoteId = -1;
            return;
        case NoteEvent::Kind::noteOff:
            noteOff (event.channel, event.key, static_cast<float> (event.value), true);
            return;
        case NoteEvent::Kind::tuning:
        case NoteEvent::Kind::volume:
            break;
    }

    // By id when the event names one, else by key and channel, either of them any.
    for (auto* voice : voices)
    {
        auto* rumoVoice = dynamic_cast<RumoVoice*> (voice);
        if (rumoVoice == nullptr || ! voice->isVoiceActive())
            continue;

        const auto named = event.noteId >= 0 ? rumoVoice->getNoteId() == event.noteId
                                             : (event.key < 0 || voice->getCurrentlyPlayingNote() == event.key) &&
                                                   (event.channel < 0 || voice->isPlayingChannel (event.channel));
        if (! named)
            continue;

        if (event.kind == NoteEvent::Kind::tuning)
            rumoVoice->setTuning (event.value);
        else
            rumoVoice->setVolume (event.value);
    }
}

void RumoSynth::noteOn (int midiChannel, int midiNoteNumber, float velocity)
{
    // A key the scale's keyboard mapping leaves out plays nothing.
    if (! bank.getKeyTable().sounds (midiNoteNumber))
        return;

    bank.setStartingNoteId (startingNoteId);
    bank.setStartingExpression (expressionFor (midiChannel));
    startNote (midiChannel, midiNoteNumber, velocity);
    bank.setStartingExpression ({});
    bank.setStartingNoteId (-1);
}

void RumoSynth::startNote (int midiChannel, int midiNoteNumber, float velocity)
{
    if (mode == Mode::poly)
    {
        auto held = false;
        for (const auto* other : voices)
            held = held || (other->isVoiceActive() && other->isKeyDown());
        bank.setLegato (held);
        juce::Synthesiser::noteOn (midiChannel, midiNoteNumber, velocity);
        return;
    }

    auto* voice = monoVoice();
    auto* sound = getSound (0).get();

    if (voice == nullptr || sound == nullptr || ! sound->appliesToNote (midiNoteNumber))
        return;

    // A key pressed while another is held slides; with none held it is a new note.
    const auto slide = ! heldKeys.isEmpty() && voice->isVoiceActive();
    bank.setLegato (! heldKeys.isEmpty());
    heldKeys.press (midiNoteNumber);
    monoNote = midiNoteNumber;
    keyChannels[static_cast<size_t> (midiNoteNumber & 0x7f)] = static_cast<juce::uint8> (midiChannel);

    if (slide)
    {
        voice->slideTo (midiNoteNumber);
        follow (voice, midiChannel);
    }
    else
        startVoice (voice, sound, midiChannel, midiNoteNumber, velocity);
}

void RumoSynth::noteOff (int midiChannel, int midiNoteNumber, float velocity, bool allowTailOff)
{
    if (mode == Mode::poly)
    {
        juce::Synthesiser::noteOff (midiChannel, midiNoteNumber, velocity, allowTailOff);
        return;
    }

    heldKeys.release (midiNoteNumber);

    if (midiNoteNumber != monoNote)
        return; // an older key let go: the sounding one carries on

    auto* voice = monoVoice();
    if (voice == nullptr || ! voice->isVoiceActive())
        return;

    if (! heldKeys.isEmpty())
    {
        monoNote = heldKeys.mostRecent();
        voice->slideTo (monoNote);
        follow (voice, keyChannels[static_cast<size_t> (monoNote)]);
        return;
    }

    // The last key let go: the note ends as a poly note does, unless the pedal holds it.
    voice->setKeyDown (false);
    if (! voice->isSustainPedalDown())
        stopVoice (voice, velocity, allowTailOff);
}

juce::SynthesiserVoice* RumoSynth::findVoiceToSteal (juce::SynthesiserSound* soundToPlay, int, int midiNoteNumber) const
{
    // Oldest first; the lowest and the highest note still held are protected
    // while anything else can go. The same heuristics, in the same order, as the
    // framework's.
    std::array<juce::SynthesiserVoice*, VoiceBank::capacity> byAge{};
    size_t count = 0;
    juce::SynthesiserVoice* low = nullptr;
    juce::SynthesiserVoice* top = nullptr;

    for (auto* voice : voices)
    {
        if (count == byAge.size() || ! voice->canPlaySound (soundToPlay))
            continue;

        auto at = count++;
        for (; at > 0 && voice->wasStartedBefore (*byAge[at - 1]); --at)
            byAge[at] = byAge[at - 1];
        byAge[at] = voice;

        if (! voice->isPlayingButReleased())
        {
            const auto note = voice->getCurrentlyPlayingNote();
            if (low == nullptr || note < low->getCurrentlyPlayingNote())
                low = voice;
            if (top == nullptr || note > top->getCurrentlyPlayingNote())
                top = voice;
        }
    }

    if (top == low)
        top = nullptr; // one note held: the lowest keeps its priority

    const auto oldest = [&] (auto&& suits) -> juce::SynthesiserVoice*
    {
        for (size_t i = 0; i < count; ++i)
            if (suits (*byAge[i]))
                return byAge[i];
        return nullptr;
    };
    const auto unprotected = [&] (const juce::SynthesiserVoice& v) { return &v != low && &v != top; };

    if (auto* samePitch = oldest ([&] (const auto& v) { return v.getCurrentlyPlayingNote() == midiNoteNumber; }))
        return samePitch;
    if (auto* released = oldest ([&] (const auto& v) { return unprotected (v) && v.isPlayingButReleased(); }))
        return released;
    if (auto* keyUp = oldest ([&] (const auto& v) { return unprotected (v) && ! v.isKeyDown(); }))
        return keyUp;
    if (auto* any = oldest (unprotected))
        return any;

    return top != nullptr ? top : low;
}

void RumoSynth::renderVoices (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    // The bank's voices sit in the synthesiser in lane order.
    if (bank.size() == voices.size())
    {
        const auto silenced = bank.render (VoiceLanes::allLanes, buffer, startSample, numSamples);
        for (int lane = 0; silenced >> lane != 0; ++lane)
            if (((silenced >> lane) & 1u) != 0)
                static_cast<RumoVoice*> (voices.getUnchecked (lane))->fellSilent();
    }
    else
        juce::Synthesiser::renderVoices (buffer, startSample, numSamples);

    bank.renderTails (buffer, startSample, numSamples);
}
