#include "PluginProcessor.h"

#include "Presets.h"
#include "dsp/DenormalsFlushed.h"
#include "dsp/PortableMath.h"
#include "presets/SoundLibrary.h"
#include "state/Params.h"
#include "state/StateDecoder.h"
#include "state/StateSanitiser.h"

#include <cmath>
#include <functional>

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
    NoteOn last;
    const auto at = [numSamples] (int sample) { return juce::jlimit (0, std::max (0, numSamples - 1), sample); };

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
    , history (
          { getParameters(), [this] { return snapshot(); }, [this] (const EditHistory::Snapshot& s) { restore (s); } })
{
    auto rawValue = [this] (const char* id)
    {
        auto* value = parameters.getRawParameterValue (id);
        jassert (value != nullptr && Params::find (id) != nullptr);
        return value;
    };

    voiceParams = { rawValue (Params::sweep),
                    rawValue (Params::punch),
                    rawValue (Params::decay),
                    rawValue (Params::tone),
                    rawValue (Params::glide) };

    for (size_t i = 0; i < Settings::count; ++i)
    {
        settingValues[i].store (Settings::specs()[i].defaultValue(), std::memory_order_relaxed);
        playingValues[i] = Settings::specs()[i].defaultValue(); // as the voices and the output start
    }
    driveParam = rawValue (Params::drive);
    volumeParam = rawValue (Params::volume);
    for (size_t i = 0; i < Params::numParams; ++i)
        soundValues[i] = rawValue (Params::specs()[i].id);

    synth.addSound (new RumoSound());

    synth.addVoices (numVoices);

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
    keyboardState.removeListener (&nobody);
}

RumoProcessor::~RumoProcessor() = default;

const juce::String RumoProcessor::getName() const { return JucePlugin_Name; }

void RumoProcessor::prepareToPlay (double sampleRate, int)
{
    // A host that reports no usable rate keeps the one the voices already run at.
    if (! (std::isfinite (sampleRate) && sampleRate > 0.0))
        return;

    synth.prepare (sampleRate);

    outputStage.reset (sampleRate);
    outputStage.startAt (driveParam->load(), volumeParam->load());
    lastHit.prepare (sampleRate);
}

bool RumoProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto& output = layouts.getMainOutputChannelSet();
    return output == juce::AudioChannelSet::mono() || output == juce::AudioChannelSet::stereo();
}

void RumoProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const DenormalsFlushed denormalsFlushed;

    const auto numOutputChannels = getTotalNumOutputChannels();
    const auto numSamples = buffer.getNumSamples();

    buffer.clear();
    playSettings();
    outputStage.setRendering (isNonRealtime());
    if (const auto keys = sharedKeys.collect (collectedKeys))
        synth.setKeyTable (*keys);
    auto& events = wellFormedMidi.of (midi);
    const auto& notes = clapNoteEvents();
    keyboardState.processNextMidiBuffer (events, 0, numSamples, true);
    if (! notes.isEmpty())
        showOnKeyboard (keyboardState, notes);
    synth.renderNextBlock (buffer, events, notes, 0, numSamples);

    const auto peak = outputStage.process (buffer, numOutputChannels, driveParam->load(), volumeParam->load());
    meterLevels.peak.store (peak, std::memory_order_relaxed);

    if (buffer.getNumChannels() > 0)
    {
        // The block's last note started last in it, so the voices still hold where it started.
        if (const auto noteOn = lastNoteOn (events, notes, numSamples); noteOn.start >= 0)
            lastHit.capture (
                buffer.getReadPointer (0),
                numSamples,
                noteOn.start,
                { noteOn.note, noteOn.velocity, currentSound(), synth.getLastStart(), synth.getKeyTable() });
        else
            lastHit.capture (buffer.getReadPointer (0), numSamples, -1);
    }

    clapNoteEventsPlayed();
}

Settings::Values RumoProcessor::getSettings() const noexcept
{
    Settings::Values values;
    for (size_t i = 0; i < Settings::count; ++i)
        Settings::specs()[i].set (values, settingValues[i].load (std::memory_order_relaxed));
    return values;
}

void RumoProcessor::setSettings (const Settings::Values& values, juce::NotificationType notifyHost)
{
    const auto before = getSettings();

    // A value a setting does not offer gives that setting's default.
    for (size_t i = 0; i < Settings::count; ++i)
    {
        const auto& spec = Settings::specs()[i];
        const auto value = spec.get (values);
        settingValues[i].store (spec.offers (value) ? value : spec.defaultValue(), std::memory_order_relaxed);
    }

    if (notifyHost != juce::dontSendNotification && getSettings() != before)
        updateHostDisplay (ChangeDetails().withNonParameterStateChanged (true));
}

void RumoProcessor::playSettings() noexcept
{
    // Most blocks find the settings as they were: a load each and a compare.
    std::array<int, Settings::count> now;
    for (size_t i = 0; i < Settings::count; ++i)
        now[i] = settingValues[i].load (std::memory_order_relaxed);

    if (now == playingValues)
        return;

    playingValues = now;
    Settings::Values settings;
    for (size_t i = 0; i < Settings::count; ++i)
        Settings::specs()[i].set (settings, now[i]);

    synth.setMode (settings.voiceMode == Settings::VoiceMode::mono ? RumoSynth::Mode::mono : RumoSynth::Mode::poly);
    outputStage.setDcFilter (settings.dcFilter);
    outputStage.setCharacter (characterOf (settings));
    synth.setShape (noteShapeOf (settings));
}

static_assert (static_cast<int> (Settings::DriveType::crush) == static_cast<int> (DriveType::crush),
               "a setting's drive type is the stage's");

OutputStage::Character RumoProcessor::characterOf (const Settings::Values& settings) noexcept
{
    OutputStage::Character character;
    character.type = static_cast<DriveType> (settings.driveType);
    character.liveOversampling = settings.oversampling;
    character.renderOversampling = settings.renderOversampling;
    character.cleanSubHz = settings.cleanSub;
    character.eq = { static_cast<double> (settings.eqLow),  static_cast<double> (settings.eqLowFreq),
                     static_cast<double> (settings.eqMid),  static_cast<double> (settings.eqMidFreq),
                     static_cast<double> (settings.eqHigh), static_cast<double> (settings.eqHighFreq) };
    character.ceilingOn = settings.ceiling != Settings::Values::ceilingOff;
    character.ceilingDb = character.ceilingOn ? settings.ceiling : 0.0;
    return character;
}

NoteShape RumoProcessor::noteShapeOf (const Settings::Values& settings) noexcept
{
    // Each at its default gives exactly the numbers the voices use without it:
    // 60 / 100.0f is 0.6f and 40 / 100.0f is 0.4f.
    NoteShape shape;
    shape.bendRange = settings.bendRange;
    const auto cents = settings.tune * 100 + settings.fineTune;
    shape.tuneRatio = cents == 0 ? 1.0 : PortableMath::exp2 (cents / 1200.0);
    shape.velocitySensitivity = static_cast<float> (settings.velocity) / 100.0f;
    shape.velocityFloor = static_cast<float> (100 - settings.velocity) / 100.0f;
    shape.velocityToPunch = static_cast<float> (settings.velocityToPunch) / 100.0f;
    shape.velocityToSweep = static_cast<float> (settings.velocityToSweep) / 100.0f;
    shape.sweepSeconds = settings.sweepTime / 1000.0;
    shape.hold = settings.envelope == Settings::Envelope::hold;
    shape.restartPhase = settings.phase == Settings::Phase::restart;
    return shape;
}

Microtuning RumoProcessor::getMicrotuning() const
{
    const juce::ScopedLock lock (microtuningLock);
    return microtuning;
}

KeyTable RumoProcessor::getKeyTable() const
{
    const juce::ScopedLock lock (microtuningLock);
    return keyTable;
}

void RumoProcessor::playKeys (const KeyTable& keys)
{
    const juce::ScopedLock lock (microtuningLock);
    keyTable = keys;
    sharedKeys.publish (keys);
}

juce::Result RumoProcessor::setMicrotuning (const Microtuning& tuning, juce::NotificationType notifyHost)
{
    KeyTable keys;
    if (tuning.isSet())
    {
        if (auto result = tuning.toKeys (keys.hertz); result.failed())
            return result;
        keys.inUse = true;
    }

    {
        const juce::ScopedLock lock (microtuningLock);
        if (tuning == microtuning)
            return juce::Result::ok();

        microtuning = tuning.isSet() ? tuning : Microtuning{};
        keyTable = keys;
        sharedKeys.publish (keys);
    }

    if (notifyHost != juce::dontSendNotification)
        updateHostDisplay (ChangeDetails().withNonParameterStateChanged (true));

    return juce::Result::ok();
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
    juce::Array<int> notes;

    for (int i = 0; i < synth.getNumVoices(); ++i)
        if (const auto* voice = synth.getVoice (i); voice->isVoiceActive())
            notes.add (voice->getCurrentlyPlayingNote());

    return notes;
}

int RumoProcessor::getNumPrograms() { return static_cast<int> (Presets::getFactoryPresets().size()); }

void RumoProcessor::setCurrentProgram (int index)
{
    if (index < 0 || index >= getNumPrograms())
        return;

    // A sound of the library is whole, not a base for a factory preset, which sets
    // only what it lists: what the sound set goes back to its default first, so the
    // program plays as its name says. What the user changed since stays, as under any program.
    const auto* leaving = SoundLibrary::find (getSelectedLibrarySound());

    currentProgram.store (index, std::memory_order_relaxed);
    programLoads.fetch_add (1, std::memory_order_relaxed);

    if (leaving != nullptr)
        apply (defaultsForWhatStillHolds (leaving->preset));
    apply (Presets::getFactoryPresets()[static_cast<size_t> (index)]);
    hostRefresh.valuesChanged();
}

Preset RumoProcessor::defaultsForWhatStillHolds (const Preset& sound) const
{
    Preset defaults{ {}, {}, getSettings() };

    // Compared as the host sees the values, where one set from the preset lands exactly.
    for (const auto& [id, value] : sound.values)
        if (const auto* spec = Params::find (id))
            if (const auto* param = parameters.getParameter (id);
                param != nullptr && std::abs (param->getValue() - param->convertTo0to1 (value)) <= 1.0e-6f)
                defaults.values[id] = spec->defaultValue;

    if (sound.settings)
        for (const auto& spec : Settings::specs())
            if (spec.get (*defaults.settings) == spec.get (*sound.settings))
                spec.set (*defaults.settings, spec.defaultValue());

    return defaults;
}

juce::String RumoProcessor::chosenName (bool fromLibrary) const
{
    const juce::SpinLock::ScopedLockType lock (namedChoiceLock);
    return namedChoice.fromLibrary == fromLibrary &&
                   namedChoice.programLoads == programLoads.load (std::memory_order_relaxed)
               ? namedChoice.name
               : juce::String();
}

void RumoProcessor::choose (const juce::String& name, bool fromLibrary)
{
    const juce::SpinLock::ScopedLockType lock (namedChoiceLock);
    namedChoice = { name, fromLibrary, programLoads.load (std::memory_order_relaxed) };
}

juce::String RumoProcessor::getSelectedUserPreset() const { return chosenName (false); }

juce::String RumoProcessor::getSelectedLibrarySound() const { return chosenName (true); }

void RumoProcessor::setSelectedUserPreset (const juce::String& name) { choose (name, false); }

Preset RumoProcessor::makeUserPreset (const juce::String& name) const
{
    Preset preset{ name, {}, getSettings() };

    for (const auto& spec : Params::specs())
        if (const auto* value = parameters.getRawParameterValue (spec.id))
            preset.values[spec.id] = value->load();

    return preset;
}

// The seven values in the parameters' order, then the settings in theirs.
static_assert (Params::numParams + Settings::count <= LastHit::maxSoundValues, "a hit's stamp holds the whole sound");

LastHit::Sound RumoProcessor::currentSound() const noexcept
{
    LastHit::Sound sound{};
    for (size_t i = 0; i < Params::numParams; ++i)
        sound[i] = soundValues[i]->load (std::memory_order_relaxed);
    for (size_t i = 0; i < Settings::count; ++i) // as the voices play them, whatever was set since the block began
        sound[Params::numParams + i] = static_cast<float> (playingValues[i]);
    return sound;
}

Preset RumoProcessor::soundOf (const LastHit::Picture& hit, const juce::String& name) const
{
    Preset preset{ name, {}, Settings::Values{} };
    for (size_t i = 0; i < Params::numParams; ++i)
        preset.values[Params::specs()[i].id] = hit.sound[i];
    for (size_t i = 0; i < Settings::count; ++i)
        Settings::specs()[i].set (*preset.settings, static_cast<int> (hit.sound[Params::numParams + i]));
    return preset;
}

void RumoProcessor::loadUserPreset (const Preset& preset)
{
    apply (preset);
    choose (preset.name, false);
}

void RumoProcessor::loadLibrarySound (const Preset& sound)
{
    apply (sound);
    choose (sound.name, true);
}

void RumoProcessor::apply (const Preset& preset)
{
    // In the parameters' order, whatever order the preset lists them in.
    for (const auto& spec : Params::specs())
        if (const auto found = preset.values.find (spec.id); found != preset.values.end())
            if (auto* param = parameters.getParameter (spec.id))
                param->setValueNotifyingHost (param->convertTo0to1 (found->second));

    if (preset.settings)
        setSettings (*preset.settings, juce::sendNotification);
}

EditHistory::Snapshot RumoProcessor::snapshot() const
{
    EditHistory::Snapshot snapshot{ {}, getSettings(), getSelection(), getMicrotuning() };

    for (const auto* param : getParameters())
        snapshot.values.push_back (param->getValue());

    return snapshot;
}

void RumoProcessor::restore (const EditHistory::Snapshot& snapshot)
{
    const auto& params = getParameters();

    for (int i = 0; i < std::min (params.size(), static_cast<int> (snapshot.values.size())); ++i)
        if (! std::equal_to<float>() (params[i]->getValue(), snapshot.values[static_cast<size_t> (i)]))
            params[i]->setValueNotifyingHost (snapshot.values[static_cast<size_t> (i)]);

    setSettings (snapshot.settings, juce::sendNotification);
    setMicrotuning (snapshot.microtuning, juce::sendNotification); // it mapped when it was taken

    // The chooser shows what it showed then, without loading anything again.
    showSelection (snapshot.selection);
}

PresetSelection::Values RumoProcessor::getSelection() const
{
    return { currentProgram.load (std::memory_order_relaxed), getSelectedUserPreset(), getSelectedLibrarySound() };
}

void RumoProcessor::showSelection (const PresetSelection::Values& selection)
{
    if (selection.librarySound.isNotEmpty())
        choose (selection.librarySound, true);
    else
        choose (selection.userPreset, false);
    if (currentProgram.exchange (selection.program, std::memory_order_relaxed) != selection.program)
        updateHostDisplay (ChangeDetails().withProgramChanged (true));
}

const juce::String RumoProcessor::getProgramName (int index)
{
    if (index < 0 || index >= getNumPrograms())
        return {};

    return Presets::getFactoryPresets()[static_cast<size_t> (index)].name;
}

void RumoProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    hostRefresh.tellBeforeReading();
    auto state = parameters.copyState();

    if (! state.isValid())
        return;

    Settings::writeToState (getSettings(), state);
    PresetSelection::writeToState (getSelection(), state);
    Microtuning::writeToState (getMicrotuning(), state);

    juce::MemoryOutputStream stream (destData, false);
    state.writeToStream (stream);
}

void RumoProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (sizeInBytes <= 0)
        return;

    auto state = StateDecoder::readValueTree (data, static_cast<size_t> (sizeInBytes));

    if (! state.isValid())
        return;

    StateSanitiser::makeSafe (state, parameters);

    // The settings and the preset selection are the processor's, not the parameter tree's.
    const auto settings = Settings::fromState (state);
    Settings::writeToState ({}, state);
    const auto selection = PresetSelection::fromState (state, getNumPrograms());
    PresetSelection::writeToState ({}, state);
    const auto tuning = Microtuning::fromState (state);
    Microtuning::writeToState ({}, state);

    hostRefresh.restoreState ([&] { parameters.replaceState (state); });
    setSettings (settings, juce::dontSendNotification);

    // A saved scale that no longer maps (a damaged state) leaves equal temperament.
    if (setMicrotuning (tuning, juce::dontSendNotification).failed())
        setMicrotuning ({}, juce::dontSendNotification);

    // The restored values are the sound: the program is shown as chosen, not applied.
    showSelection (selection);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new RumoProcessor(); }
