#include "PluginProcessor.h"

#include "Params.h"
#include "PluginEditor.h"
#include "Presets.h"
#include "StateDecoder.h"

#include <cmath>

RumoProcessor::RumoProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    , parameters (*this, nullptr, "PARAMETERS", Params::createLayout())
{
    voiceParams.sweep = parameters.getRawParameterValue (Params::sweep);
    voiceParams.punch = parameters.getRawParameterValue (Params::punch);
    voiceParams.decay = parameters.getRawParameterValue (Params::decay);
    voiceParams.tone = parameters.getRawParameterValue (Params::tone);
    voiceParams.glide = parameters.getRawParameterValue (Params::glide);
    driveParam = parameters.getRawParameterValue (Params::drive);
    volumeParam = parameters.getRawParameterValue (Params::volume);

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
    keyboardState.processNextMidiBuffer (midi, 0, numSamples, true);
    synth.renderNextBlock (buffer, midi, 0, numSamples);

    const auto peak = outputStage.process (buffer, numOutputChannels, driveParam->load(), volumeParam->load());
    meterLevels.peak.store (peak, std::memory_order_relaxed);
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
    const auto state = parameters.copyState();

    if (! state.isValid())
        return;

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

    // A value that is not a finite number would pass through the range into the
    // raw value and from there into every sample: such an entry keeps the
    // parameter's current value instead.
    static const juce::Identifier idProperty ("id"), valueProperty ("value");

    for (auto child : state)
    {
        if (! child.hasProperty (valueProperty))
            continue;

        if (auto* param = parameters.getParameter (child[idProperty].toString()))
            if (! std::isfinite (static_cast<double> (child[valueProperty])))
                child.setProperty (valueProperty, param->convertFrom0to1 (param->getValue()), nullptr);
    }

    parameters.replaceState (state);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new RumoProcessor(); }
