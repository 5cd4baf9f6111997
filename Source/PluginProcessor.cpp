/*
 * Renders the plug-in's sound block by block and saves and restores its state. A block first takes
 * over changed settings, then gathers the host's MIDI, its note events and the on-screen
 * keyboard's notes, lets the synth render them, and passes the result through the output stage
 * before the meter and the last hit see it. The audio side reads parameters through pointers
 * fetched once in the constructor, and settings through a count that shows whether they were set
 * again. State travels as one value tree holding the parameters, the instance's own part and the
 * controller bindings.
 */
#include "PluginProcessor.h"

#include "dsp/DenormalsFlushed.h"
#include "dsp/OutputStageNotes.h"
#include "dsp/PortableMath.h"
#include "host/ClapPresets.h"
#include "state/Params.h"
#include "state/StateDecoder.h"
#include "state/StateSanitiser.h"

#include <cmath>

namespace
{
// The block's last note-on: where it starts (-1 without one), its note and
// velocity. Reads the raw bytes, since turning an event into a MidiMessage may allocate.
struct NoteOn
{
    int start = -1, note = -1, velocity = 0;
};

NoteOn lastNoteOn (const juce::MidiBuffer& midi, const NoteEvents& notes, int numSamples) noexcept
{
    // The start of -1 lies below every clamped position, so the first note-on found is taken
    // whatever its sample.
    NoteOn last;
    // Positions outside the block move to its nearest edge: with 64 samples, 70 becomes 63 and -3
    // becomes 0. The inner max keeps the upper limit at 0 for an empty block.
    const auto at = [numSamples] (int sample) { return juce::jlimit (0, std::max (0, numSamples - 1), sample); };

    // A note-on with velocity 0 means note-off in MIDI, so it is passed over. The >= lets a later
    // event on the same sample replace an earlier one.
    for (const auto event : midi)
        if (event.numBytes >= 3 && (event.data[0] & 0xf0) == 0x90 && event.data[2] != 0 &&
            at (event.samplePosition) >= last.start)
            last = { at (event.samplePosition), event.data[1] & 0x7f, event.data[2] & 0x7f };

    // A host's note events play after its MIDI of the same sample.
    for (const auto& event : notes)
        if (event.kind == NoteEvent::Kind::noteOn && at (event.sample) >= last.start)
            last = { at (event.sample),
                     event.key,
                     juce::MidiMessage::floatValueToMidiByte (static_cast<float> (event.value)) };

    return last;
}

// Every controller a binding could take, as the audio thread hears it (any channel).
void hearControllers (const juce::MidiBuffer& midi, ControllerInbox& inbox) noexcept
{
    // The upper four bits of the first byte are the message's kind and the lower four its channel,
    // so the mask accepts 0xb0 to 0xbf alike.
    for (const auto event : midi)
        if (event.numBytes == 3 && (event.data[0] & 0xf0) == 0xb0 && WellFormedMidi::isPlayed (event))
            inbox.hear (event.data[1], event.data[2]);
}

// The host's note events on the on-screen keyboard, as its MIDI notes are.
void showOnKeyboard (juce::MidiKeyboardState& keyboard, const NoteEvents& notes)
{
    for (const auto& event : notes)
    {
        if (event.kind == NoteEvent::Kind::noteOn)
            keyboard.processNextMidiEvent (
                juce::MidiMessage::noteOn (event.channel, event.key, static_cast<float> (event.value)));
        else if (event.kind == NoteEvent::Kind::noteOff)
            keyboard.processNextMidiEvent (juce::MidiMessage::noteOff (event.channel, event.key));
    }
}
} // namespace

RumoProcessor::RumoProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    , parameters (*this, nullptr, "PARAMETERS", Params::createLayout())
    , state (*this, parameters)
    , instance (*this, state)
{
    // A program sets the parameters from the plug-in's side, so the host has to be told their
    // values again.
    state.onProgramLoaded = [this] { hostRefresh.valuesChanged(); };

    auto rawValue = [this] (const char* id)
    {
        // The pointer stays good as long as the parameters live, which spares the audio thread a
        // lookup by id in every block.
        auto* value = parameters.getRawParameterValue (id);
        jassert (value != nullptr && Params::find (id) != nullptr);
        return value;
    };

    // Filled by position, so the order here has to follow the order of the fields.
    voiceParams = { rawValue (Params::sweep),
                    rawValue (Params::punch),
                    rawValue (Params::decay),
                    rawValue (Params::tone),
                    rawValue (Params::glide) };

    // playSettings hands nothing on while the numbers equal these, so the synth and the output
    // stage must themselves start out at the settings' defaults.
    for (size_t i = 0; i < Settings::count; ++i)
        playingValues[i] = Settings::specs()[i].defaultValue(); // as the voices and the output start
    driveParam = rawValue (Params::drive);
    volumeParam = rawValue (Params::volume);
    for (size_t i = 0; i < Params::numParams; ++i)
        soundValues[i] = rawValue (Params::specs()[i].id);

    synth.addSound (new RumoSound());

    synth.addVoices (numVoices);

    // A note that finds every voice busy then takes one over instead of being dropped.
    synth.setNoteStealingEnabled (true);

    // The framework's listener list (JUCE 8) allocates its bookkeeping the first
    // time it calls its listeners. Here, before any audio thread runs, rather than
    // in the first block that plays a note after the window has opened.
    struct NobodyListening final : juce::MidiKeyboardState::Listener
    {
        void handleNoteOn (juce::MidiKeyboardState*, int, int, float) override {}
        void handleNoteOff (juce::MidiKeyboardState*, int, int, float) override {}
    } nobody;
    keyboardState.addListener (&nobody);
    keyboardState.noteOn (1, 60, 1.0f);
    keyboardState.noteOff (1, 60, 0.0f);
    keyboardState.reset(); // the note never reaches a block
    // The list holds bare pointers, so this listener has to come off before it goes out of scope.
    keyboardState.removeListener (&nobody);
    // Added only after the trial note, which therefore does not count as a touch of the keyboard.
    keyboardState.addListener (&keyboardTouched);
}

RumoProcessor::~RumoProcessor() { keyboardState.removeListener (&keyboardTouched); }

const juce::String RumoProcessor::getName() const { return JucePlugin_Name; }

void RumoProcessor::prepareToPlay (double sampleRate, int)
{
    // A host that reports no usable rate keeps the one the voices already run at.
    if (! (std::isfinite (sampleRate) && sampleRate > 0.0))
        return;

    synth.prepare (sampleRate);

    outputStage.reset (sampleRate);
    outputStage.startAt (driveParam->load(), volumeParam->load());
    instance.getLastHit().prepare (sampleRate);
}

bool RumoProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // The constructor declares no input bus, so the main output alone decides. A disabled output
    // or one with more than two channels is refused.
    const auto& output = layouts.getMainOutputChannelSet();
    return output == juce::AudioChannelSet::mono() || output == juce::AudioChannelSet::stereo();
}

void RumoProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const DenormalsFlushed denormalsFlushed;

    const auto numOutputChannels = getTotalNumOutputChannels();
    const auto numSamples = buffer.getNumSamples();

    // There is no input, so whatever the host left in the buffer is not part of the sound.
    buffer.clear();
    playSettings();
    // Asked before the synth renders, so it tells whether a note was sounding as the block began.
    // Only the block in which velocity starts to act on the drive needs the answer, so the voices
    // are not searched in the others. It follows playSettings, which sets velocityToDrive.
    const auto sounding = velocityToDrive > 0.0f && ! drivingByVelocity && isSounding();
    outputStage.setRendering (isNonRealtime());
    // Done before rendering, so a note that starts in this block already uses the new table. A
    // null result leaves the synth with the one it has.
    if (const auto keys = state.collectKeys (collectedKeys))
        synth.setKeyTable (*keys);
    auto& inbox = instance.getMidiLearn().getInbox();
    // The inbox listens to the host's own MIDI, ahead of the step that makes the list the keyboard
    // and the synth get.
    hearControllers (midi, inbox);
    auto& events = wellFormedMidi.of (midi, { inbox.getTakenLow(), inbox.getTakenHigh() });
    const auto& notes = clapNoteEvents();
    // The exchange clears the flag as it reads it, so a touch that comes later sets it again for
    // the next block. The last argument makes the keyboard add the notes clicked on it to the
    // events, so this has to come before the synth reads them.
    if (keyboardTouched.touched.exchange (false) || ! events.isEmpty())
        keyboardState.processNextMidiBuffer (events, 0, numSamples, true);
    // This only shows the keys as held: processNextMidiEvent does not queue a note for playing,
    // and the synth gets the same list directly, so no note sounds twice.
    if (! notes.isEmpty())
        showOnKeyboard (keyboardState, notes);
    synth.renderNextBlock (buffer, events, notes, 0, numSamples);

    const auto peak = shapeOutput (buffer, events, notes, numOutputChannels, sounding);
    // The meter needs just this one number and no other data ordered with it, so relaxed is
    // enough.
    meterLevels.peak.store (peak, std::memory_order_relaxed);

    // Follows shapeOutput, so the hit is taken from the finished output, and from the first
    // channel alone.
    if (buffer.getNumChannels() > 0)
    {
        // The block's last note started last in it, so the voices still hold where it started.
        if (const auto noteOn = lastNoteOn (events, notes, numSamples); noteOn.start >= 0)
            instance.getLastHit().capture (
                buffer.getReadPointer (0),
                numSamples,
                noteOn.start,
                { noteOn.note, noteOn.velocity, currentSound(), synth.getLastStart(), synth.getKeyTable() });
        else
            instance.getLastHit().capture (buffer.getReadPointer (0), numSamples, -1);
    }

    // Comes last because notes is a reference to the host's events and is read right up to the
    // capture.
    clapNoteEventsPlayed();
}

// While velocity acts on the drive, the block is cut at each note start and every part runs at the
// drive of the latest note. In 512 samples with notes at 100 and 300, the parts are 0 to 99, 100
// to 299 and 300 to 511. The result is the largest peak of the parts.
float RumoProcessor::shapeOutput (juce::AudioBuffer<float>& buffer,
                                  const juce::MidiBuffer& events,
                                  const NoteEvents& notes,
                                  int numOutputChannels,
                                  bool sounding) noexcept
{
    const auto knob = driveParam->load();
    const auto volume = volumeParam->load();
    const auto numSamples = buffer.getNumSamples();
    const auto& keys = synth.getKeyTable();

    if (! (velocityToDrive > 0.0f))
    {
        // The whole block at the knob's drive, as always; the latest note is kept for when the share is set.
        drivingByVelocity = false;
        OutputStageNotes::forEachNoteStart (
            events, notes, keys, numSamples, [this] (int, float velocity) { latestVelocity = velocity; });
        return outputStage.process (buffer, numOutputChannels, knob, volume);
    }

    // The stage has not counted the silence while the share was 0: a note still
    // sounding as it is set is not a rest.
    if (! drivingByVelocity)
        outputStage.startCounting (sounding);
    drivingByVelocity = true;

    // Reads latestVelocity at the time of the call, so it gives the former note's drive until that
    // is changed and the new note's afterwards.
    const auto drive = [&] { return knob * NoteShape::velocityScale (velocityToDrive, latestVelocity); };
    auto peak = 0.0f;
    auto from = 0;
    OutputStageNotes::forEachNoteStart (
        events,
        notes,
        keys,
        numSamples,
        [&] (int at, float velocity)
        {
            // A note on the block's first sample, or a second one on the same sample, has nothing
            // before it to process and only changes the drive.
            if (at > from)
            {
                peak = std::max (peak,
                                 outputStage.processPart (buffer, numOutputChannels, from, at - from, drive(), volume));
                from = at;
            }
            // Changed only after the samples before the note are done, which keeps them at the
            // former note's drive.
            latestVelocity = velocity;
            outputStage.startNote (drive());
        });

    // The rest after the last note start, or the whole block when no note began in it.
    if (from < numSamples)
        peak = std::max (peak,
                         outputStage.processPart (buffer, numOutputChannels, from, numSamples - from, drive(), volume));
    return peak;
}

void RumoProcessor::playSettings() noexcept
{
    // Most blocks find the settings as they were set last: a load and a compare.
    const auto setCount = state.settingsSetCount();
    if (setCount == playingSetCount)
        return;
    // The count was loaded before the numbers are read, so a change that raises it in between is
    // seen again by the next block.
    playingSetCount = setCount;

    const auto now = state.settingNumbers();
    // When the count has moved but the numbers are the same, the synth and the output stage are
    // left alone.
    if (now == playingValues)
        return;

    playingValues = now;
    Settings::Values settings;
    for (size_t i = 0; i < Settings::count; ++i)
        Settings::specs()[i].set (settings, now[i]);

    synth.setMode (settings.voiceMode == Settings::VoiceMode::mono ? RumoSynth::Mode::mono : RumoSynth::Mode::poly);
    synth.setMpe (settings.mpe);
    outputStage.setDcFilter (settings.dcFilter);
    // From percent to a share: 50 becomes 0.5. At 0, shapeOutput processes the block in one piece.
    velocityToDrive = static_cast<float> (settings.velocityToDrive) / 100.0f;
    outputStage.setCharacter (characterOf (settings));
    synth.setShape (noteShapeOf (settings));
}

// noteShapeOf casts one enum to the other by number, so a shift between them would silently choose
// another mode. The remaining values have to stay in step as well.
static_assert (static_cast<int> (Settings::GlideMode::always) == static_cast<int> (NoteShape::GlideFrom::always),
               "a setting's glide mode is the voices'");

// The same holds for the cast of the drive type in characterOf.
static_assert (static_cast<int> (Settings::DriveType::crush) == static_cast<int> (DriveType::crush),
               "a setting's drive type is the stage's");

OutputStage::Character RumoProcessor::characterOf (const Settings::Values& settings) noexcept
{
    OutputStage::Character character;
    character.type = static_cast<DriveType> (settings.driveType);
    character.liveOversampling = settings.oversampling;
    character.renderOversampling = settings.renderOversampling;
    character.cleanSubHz = settings.cleanSub;
    // Filled by position: each band's amount and then its frequency, from low to high.
    character.eq = { static_cast<double> (settings.eqLow),  static_cast<double> (settings.eqLowFreq),
                     static_cast<double> (settings.eqMid),  static_cast<double> (settings.eqMidFreq),
                     static_cast<double> (settings.eqHigh), static_cast<double> (settings.eqHighFreq) };
    character.ceilingOn = settings.ceiling != Settings::Values::ceilingOff;
    // ceilingOff is a mark and not a level, so it is never passed on as decibels.
    character.ceilingDb = character.ceilingOn ? settings.ceiling : 0.0;
    return character;
}

NoteShape RumoProcessor::noteShapeOf (const Settings::Values& settings) noexcept
{
    // Each at its default gives exactly the numbers the voices use without it:
    // 60 / 100.0f is 0.6f and 40 / 100.0f is 0.4f.
    NoteShape shape;
    shape.bendRange = settings.bendRange;
    // One step of tune is 100 cents and an octave is 1200: a tune of 12 with no fine tune gives
    // 1200 cents and a ratio of 2. At 0 cents the power is skipped and the ratio is exactly 1.
    const auto cents = settings.tune * 100 + settings.fineTune;
    shape.tuneRatio = cents == 0 ? 1.0 : PortableMath::exp2 (cents / 1200.0);
    shape.velocitySensitivity = static_cast<float> (settings.velocity) / 100.0f;
    // Subtracted before the division on purpose: 40 / 100.0f is exactly 0.4f, while 1.0f - 0.6f
    // comes out slightly below it.
    shape.velocityFloor = static_cast<float> (100 - settings.velocity) / 100.0f;
    shape.velocityToPunch = static_cast<float> (settings.velocityToPunch) / 100.0f;
    shape.velocityToSweep = static_cast<float> (settings.velocityToSweep) / 100.0f;
    // Milliseconds to seconds: 50 becomes 0.05.
    shape.sweepSeconds = settings.sweepTime / 1000.0;
    shape.hold = settings.envelope == Settings::Envelope::hold;
    shape.restartPhase = settings.phase == Settings::Phase::restart;
    shape.velocityToTone = static_cast<float> (settings.velocityToTone) / 100.0f;
    shape.velocityToDecay = static_cast<float> (settings.velocityToDecay) / 100.0f;
    shape.glideFrom = static_cast<NoteShape::GlideFrom> (settings.glideMode);
    shape.glidePerOctave = settings.glideLaw == Settings::GlideLaw::rate;
    shape.glissando = settings.glissando;
    return shape;
}

bool RumoProcessor::isSounding() const noexcept
{
    for (int i = 0; i < synth.getNumVoices(); ++i)
        if (synth.getVoice (i)->isVoiceActive())
            return true;

    return false;
}

juce::Array<int> RumoProcessor::getSoundingNotes() const
{
    // One entry for each active voice, so a note held by two voices appears twice. The array
    // allocates as it grows, which makes this unfit for the audio thread.
    juce::Array<int> notes;

    for (int i = 0; i < synth.getNumVoices(); ++i)
        if (const auto* voice = synth.getVoice (i); voice->isVoiceActive())
            notes.add (voice->getCurrentlyPlayingNote());

    return notes;
}

int RumoProcessor::getNumPrograms() { return InstanceState::numPrograms(); }

void RumoProcessor::setCurrentProgram (int index) { state.loadProgram (index); }

const juce::String RumoProcessor::getProgramName (int index) { return InstanceState::nameOfProgram (index); }

#if PELN_CLAP
bool RumoProcessor::presetLoadFromLocation (uint32_t kind, const char* location, const char* loadKey) noexcept
{
    const auto result = ClapPresets::load (instance, kind, location, loadKey);
    // The host gets the reason through the report as well as the false result. The 0 fills the
    // place of a system error code, as only the message is given.
    if (result.failed())
        reportPresetLoadError (kind, location, loadKey, 0, result.getErrorMessage());
    return result.wasOk();
}
#endif

// The seven values in the parameters' order, then the settings in theirs.
static_assert (Params::numParams + Settings::count <= LastHit::maxSoundValues, "a hit's stamp holds the whole sound");

LastHit::Sound RumoProcessor::currentSound() const noexcept
{
    // The braces set every slot to zero, so those beyond the last setting hold 0 and not leftover
    // memory. With seven parameters, the first setting lands at index 7.
    LastHit::Sound sound{};
    for (size_t i = 0; i < Params::numParams; ++i)
        sound[i] = soundValues[i]->load (std::memory_order_relaxed);
    for (size_t i = 0; i < Settings::count; ++i) // as the voices play them, whatever was set since the block began
        sound[Params::numParams + i] = static_cast<float> (playingValues[i]);
    return sound;
}

void RumoProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    hostRefresh.tellBeforeReading();
    // A copy, so what is added below does not end up in the live parameter tree.
    auto tree = parameters.copyState();

    if (! tree.isValid())
        return;

    state.writeTo (tree);
    ControllerBindings::writeToState (instance.getMidiLearn().getBindings(), tree);

    // With false the stream replaces what destData held instead of appending to it. The block is
    // trimmed to its final size when the stream goes out of scope.
    juce::MemoryOutputStream stream (destData, false);
    tree.writeToStream (stream);
}

void RumoProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (sizeInBytes <= 0)
        return;

    auto tree = StateDecoder::readValueTree (data, static_cast<size_t> (sizeInBytes));

    // Data that is empty or cannot be decoded leaves the parameters, the program and the bindings
    // as they were.
    if (! tree.isValid())
        return;

    // Done before any part of the tree is read, so everything below works on the sanitised values.
    StateSanitiser::makeSafe (tree, parameters);
    const auto saved = InstanceState::takeFrom (tree);
    const auto bindings = ControllerBindings::fromState (tree);
    // The bindings are already read, and an empty set takes their place so that the live parameter
    // tree does not carry an old copy of them.
    ControllerBindings::writeToState ({}, tree);

    // The values are replaced inside the callback, so hostRefresh has control both before and
    // after the change.
    hostRefresh.restoreState ([&] { parameters.replaceState (tree); });
    state.restoreSaved (saved);
    instance.getMidiLearn().restore (bindings);
}

// The plug-in wrapper calls this for each instance and owns the object it gets.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new RumoProcessor(); }
