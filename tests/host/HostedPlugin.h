#pragma once

// What every host test shares: the bundles of one format loaded through the
// framework's own hosting, exactly as a DAW would, the state in the form the
// format's host keeps it, and blocks run through the hosted instance.

#include "Bundles.h"
#include "helpers/TestHelpers.h"
#include "state/StateDecoder.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

namespace host_tests
{
using namespace testing_helpers;
using host_bundles::lv2Bundle;
using host_bundles::vst3Bundle;

inline constexpr double sampleRate = 48000.0;
inline constexpr int blockSize = 256;

inline const juce::StringArray expectedParameterNames{ "Sweep", "Punch", "Decay", "Tone", "Glide", "Drive", "Volume" };

// Whether the VST3 under test was built with MIDI-mapped parameters.
inline bool vst3MidiControllers()
{
    return juce::SystemStats::getEnvironmentVariable ("PELN_VST3_MIDI_CONTROLLERS", {}) == "1";
}

// One format's bundle and what its hosting shows of the plug-in.
struct Bundle
{
    const char* formatName;
    const char* lv2Uri;               // for LV2, which finds plug-ins by URI; null for VST3
    const char* category;             // in the format's own words
    juce::StringArray hostParameters; // what the format adds after the seven
    bool showsValueTexts;             // LV2 hosts format plain numbers themselves
};

// Loads a built bundle through the framework's own hosting of its format.
struct HostedPlugin : ::testing::TestWithParam<Bundle>
{
    std::unique_ptr<juce::AudioPluginFormat> format;
    juce::PluginDescription description;

    void SetUp() override
    {
        // LV2 hosts find plug-ins by URI: another bundle with the same URI where
        // every host looks would be loaded instead of the named one.
        if (! isVst3())
        {
            const auto others = host_bundles::otherBundlesWithUri (GetParam().lv2Uri, juce::File (lv2Bundle()));
            ASSERT_TRUE (others.isEmpty()) << "the URI is also visible in " << others.joinIntoString (", ")
                                           << ": the host would not load " << lv2Bundle();
        }
        format = host_bundles::makeFormat (isVst3());

        const auto identifier = isVst3() ? host_bundles::vst3Identifier() : juce::String (GetParam().lv2Uri);
        juce::OwnedArray<juce::PluginDescription> found;
        format->findAllTypesForFile (found, identifier);
        ASSERT_EQ (found.size(), 1) << "bundle: " << identifier;
        description = *found[0];
    }

    bool isVst3() const { return juce::String (GetParam().formatName) == "VST3"; }

    // Hosts order programs as their format lists them: find one by name.
    static int programNamed (juce::AudioProcessor& processor, const juce::String& name)
    {
        for (int i = 0; i < processor.getNumPrograms(); ++i)
            if (processor.getProgramName (i) == name)
                return i;
        return -1;
    }

    std::unique_ptr<juce::AudioPluginInstance> load()
    {
        juce::String error;
        auto instance = format->createInstanceFromDescription (description, sampleRate, blockSize, error);
        EXPECT_NE (instance, nullptr) << error;
        if (instance != nullptr)
        {
            instance->enableAllBuses();
            instance->prepareToPlay (sampleRate, blockSize);
        }
        return instance;
    }

    // The instrument's own state in the form the format's host keeps it: JUCE's
    // VST3 host wraps the component's state in XML, its LV2 host keeps a preset in
    // Turtle whose state string is the instrument's state in the framework's base64.
    juce::MemoryBlock toHostState (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& instrumentState) const
    {
        if (isVst3())
        {
            juce::XmlElement xml ("VST3PluginState");
            xml.createNewChildElement ("IComponent")->addTextElement (instrumentState.toBase64Encoding());
            juce::MemoryBlock wrapped;
            juce::AudioProcessor::copyXmlToBinary (xml, wrapped);
            return wrapped;
        }

        const auto turtle = stateOf (plugin).toString();
        const auto [start, end] = lv2StateString (turtle);
        const auto replaced = turtle.replaceSection (start, end - start, instrumentState.toBase64Encoding());
        return { replaced.toRawUTF8(), replaced.getNumBytesAsUTF8() };
    }

    // The instrument's state tree inside what the host saved.
    juce::ValueTree instrumentTreeOf (const juce::MemoryBlock& hostState) const
    {
        juce::MemoryBlock bytes;
        if (isVst3())
        {
            const auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
            if (xml == nullptr || ! bytes.fromBase64Encoding (xml->getChildElementAllSubText ("IComponent", {})))
                return {};
        }
        else
        {
            const auto turtle = hostState.toString();
            const auto [start, end] = lv2StateString (turtle);
            if (start < 0 || ! bytes.fromBase64Encoding (turtle.substring (start, end)))
                return {};
        }
        return StateDecoder::readValueTree (bytes.getData(), bytes.getSize()); // a format's own trailer is ignored
    }

    // Where the state string's text stands in an LV2 preset.
    static std::pair<int, int> lv2StateString (const juce::String& turtle)
    {
        const juce::String key (":StateString> \"");
        const auto start = turtle.indexOf (key);
        if (start < 0)
            return { -1, -1 };
        return { start + key.length(), turtle.indexOfChar (start + key.length(), '"') };
    }

    static juce::AudioProcessorParameter* parameterNamed (juce::AudioProcessor& processor, const juce::String& name)
    {
        for (auto* param : processor.getParameters())
            if (param->getName (100) == name)
                return param;
        return nullptr;
    }

    // Every value the host shows for the seven is the in-process processor's.
    void expectHostShows (juce::AudioProcessor& hosted, RumoProcessor& reference, const juce::String& what = {}) const
    {
        for (const auto& name : expectedParameterNames)
        {
            auto* shown = parameterNamed (hosted, name);
            auto* expected = dynamic_cast<juce::RangedAudioParameter*> (parameterNamed (reference, name));

            if (GetParam().showsValueTexts)
                EXPECT_NEAR (shown->getValue(), expected->getValue(), 1.0e-5f) << name << " " << what;
            else // an LV2 host normalises linearly over the plain range: compare plain values
                EXPECT_NEAR (shown->getCurrentValueAsText().getFloatValue(),
                             expected->convertFrom0to1 (expected->getValue()),
                             std::abs (expected->convertFrom0to1 (expected->getValue())) * 1.0e-5f + 1.0e-4f)
                    << name << " " << what;
        }
    }
};

// Lets the message thread deliver what the plug-in and the host queued for it
// (the host's parameter dispatch runs on a 60 Hz timer), with blocks in between
// for formats that report values with the audio.
inline void deliverMessages (juce::AudioProcessor& processor)
{
    for (int i = 0; i < 4; ++i)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (60);
        processSilence (processor, 4, blockSize);
    }
}

// Renders numBlocks blocks with a note early in the first.
inline juce::AudioBuffer<float>
renderNote (juce::AudioProcessor& processor, int note, juce::uint8 velocity, int numBlocks)
{
    return render (processor, noteOn (note, velocity, 10), numBlocks * blockSize, blockSize);
}

// A tenth of a second without notes: LV2 hosts pass parameter changes to the
// plug-in with the audio, so they arrive only with a processed block, and the
// output stage's 20 ms ramps settle, so two instances start a note alike.
inline void settle (juce::AudioProcessor& processor) { processSilence (processor, 20, blockSize); }
// The formats every host test runs on: VST3 and LV2, or on Windows, where there
// is no LV2 build, the VST3.
inline auto bothFormats()
{
    const Bundle vst3{ "VST3", nullptr, "Instrument|Synth", { "Bypass", "Program" }, true };
#if JUCE_PLUGINHOST_LV2
    return ::testing::Values (vst3, Bundle{ "LV2", PELN_LV2_URI, "Instrument Plugin", { "Bypass" }, false });
#else
    return ::testing::Values (vst3);
#endif
}

inline void PrintTo (const Bundle& bundle, std::ostream* out) { *out << bundle.formatName; }

inline std::string formatName (const ::testing::TestParamInfo<Bundle>& info) { return info.param.formatName; }
} // namespace host_tests
