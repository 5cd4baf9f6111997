#include "PluginProcessor.h"

#include "NumberText.h"
#include "Params.h"
#include "PluginEditor.h"
#include "Presets.h"
#include "StateDecoder.h"

#include <cmath>

RumoProcessor::RumoProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    , parameters (*this, nullptr, "PARAMETERS", Params::createLayout())
{
    auto rawValue = [this] (const char* id)
    {
        auto* value = parameters.getRawParameterValue (id);
        jassert (value != nullptr && Params::find (id) != nullptr);
        return value;
    };

    voiceParams = { rawValue (Params::sweep), rawValue (Params::punch), rawValue (Params::decay),
                    rawValue (Params::tone),  rawValue (Params::glide), &bendRange };
    driveParam = rawValue (Params::drive);
    volumeParam = rawValue (Params::volume);

    synth.addSound (new RumoSound());

    for (int i = 0; i < numVoices; ++i)
        synth.addVoice (new RumoVoice (voiceParams));

    synth.setNoteStealingEnabled (true);
}

RumoProcessor::~RumoProcessor() = default;

void RumoProcessor::prepareToPlay (double sampleRate, int)
{
    // A host that reports no usable rate keeps the one the voices already run at.
    if (! (std::isfinite (sampleRate) && sampleRate > 0.0))
        return;

    synth.setCurrentPlaybackSampleRate (sampleRate);

    for (int i = 0; i < synth.getNumVoices(); ++i)
        if (auto* voice = dynamic_cast<RumoVoice*> (synth.getVoice (i)))
            voice->prepare (sampleRate);

    outputStage.reset (sampleRate);
}

bool RumoProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto& output = layouts.getMainOutputChannelSet();
    return output == juce::AudioChannelSet::mono() || output == juce::AudioChannelSet::stereo();
}

void RumoProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const juce::ScopedNoDenormals noDenormals;

    const auto numOutputChannels = getTotalNumOutputChannels();
    const auto numSamples = buffer.getNumSamples();

    buffer.clear();
    synth.setMode (static_cast<RumoSynth::Mode> (voiceMode.load (std::memory_order_relaxed)));
    keyboardState.processNextMidiBuffer (midi, 0, numSamples, true);
    synth.renderNextBlock (buffer, midi, 0, numSamples);

    const auto peak = outputStage.process (buffer, numOutputChannels, driveParam->load(), volumeParam->load());
    meterLevels.peak.store (peak, std::memory_order_relaxed);
}

Settings::Values RumoProcessor::getSettings() const noexcept
{
    return { static_cast<Settings::VoiceMode> (voiceMode.load (std::memory_order_relaxed)),
             bendRange.load (std::memory_order_relaxed) };
}

void RumoProcessor::setSettings (const Settings::Values& values, juce::NotificationType notifyHost)
{
    const auto before = getSettings();
    voiceMode.store (static_cast<int> (values.voiceMode), std::memory_order_relaxed);
    bendRange.store (Settings::isBendRange (values.bendRange) ? values.bendRange : Settings::defaultBendRange,
                     std::memory_order_relaxed);

    if (notifyHost != juce::dontSendNotification && getSettings() != before)
        updateHostDisplay (ChangeDetails().withNonParameterStateChanged (true));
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

juce::AudioProcessorEditor* RumoProcessor::createEditor() { return new RumoEditor (*this); }

int RumoProcessor::getNumPrograms() { return static_cast<int> (Presets::getFactoryPresets().size()); }

void RumoProcessor::setCurrentProgram (int index)
{
    if (index < 0 || index >= getNumPrograms())
        return;

    currentProgram.store (index, std::memory_order_relaxed);

    for (const auto& [id, value] : Presets::getFactoryPresets()[static_cast<size_t> (index)].values)
        if (auto* param = parameters.getParameter (id))
            param->setValueNotifyingHost (param->convertTo0to1 (value));
}

const juce::String RumoProcessor::getProgramName (int index)
{
    if (index < 0 || index >= getNumPrograms())
        return {};

    return Presets::getFactoryPresets()[static_cast<size_t> (index)].name;
}

void RumoProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = parameters.copyState();

    if (! state.isValid())
        return;

    Settings::writeToState (getSettings(), state);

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

    // The framework turns each value into a float itself. A text value would go
    // through its number parser, which overflows on huge exponents, and a value
    // that is not a finite number would pass through the range into every sample:
    // each value becomes a number within its parameter's range here, and one that
    // is not a finite number keeps the parameter's current value.
    // An ID that is not text names no parameter, and the framework would turn it
    // into text to compare it, which a NaN does not survive: such children go.
    static const juce::Identifier idProperty ("id"), valueProperty ("value");

    for (int i = state.getNumChildren(); --i >= 0;)
    {
        auto child = state.getChild (i);

        if (! child[idProperty].isString())
        {
            state.removeChild (i, nullptr);
            continue;
        }

        auto* param = parameters.getParameter (child[idProperty].toString());
        if (param == nullptr || ! child.hasProperty (valueProperty))
            continue;

        const auto& stored = child[valueProperty];
        auto value = stored.isString() ? NumberText::leadingNumber (stored.toString()) : static_cast<double> (stored);
        const auto& range = param->getNormalisableRange();

        if (std::isfinite (value))
            value = juce::jlimit (static_cast<double> (range.start), static_cast<double> (range.end), value);
        else
            value = param->convertFrom0to1 (param->getValue());

        child.setProperty (valueProperty, value, nullptr);
    }

    // The settings are the processor's, not the parameter tree's.
    const auto settings = Settings::fromState (state);
    Settings::writeToState ({}, state);

    parameters.replaceState (state);
    setSettings (settings, juce::dontSendNotification);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new RumoProcessor(); }
