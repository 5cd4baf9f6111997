#include "PluginProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

const juce::StringArray expectedParameterNames{ "Sweep", "Punch", "Decay", "Tone", "Glide", "Drive", "Volume" };

// Loads the built VST3 bundle through the framework's VST3 hosting.
struct HostedPlugin : ::testing::Test
{
    juce::VST3PluginFormat format;
    juce::PluginDescription description;

    void SetUp() override
    {
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, PELN_VST3_BUNDLE);
        ASSERT_EQ (found.size(), 1) << "bundle: " << PELN_VST3_BUNDLE;
        description = *found[0];
    }

    std::unique_ptr<juce::AudioPluginInstance> load()
    {
        juce::String error;
        auto instance = format.createInstanceFromDescription (description, sampleRate, blockSize, error);
        EXPECT_NE (instance, nullptr) << error;
        if (instance != nullptr)
        {
            instance->enableAllBuses();
            instance->prepareToPlay (sampleRate, blockSize);
        }
        return instance;
    }

    static juce::AudioProcessorParameter* parameterNamed (juce::AudioProcessor& processor, const juce::String& name)
    {
        for (auto* param : processor.getParameters())
            if (param->getName (100) == name)
                return param;
        return nullptr;
    }
};

// Renders numBlocks blocks with a note at the start of the first.
juce::AudioBuffer<float> renderNote (juce::AudioProcessor& processor, int note, juce::uint8 velocity, int numBlocks)
{
    juce::AudioBuffer<float> out (2, numBlocks * blockSize);
    juce::AudioBuffer<float> block (2, blockSize);

    for (int b = 0; b < numBlocks; ++b)
    {
        juce::MidiBuffer midi;
        if (b == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, note, velocity), 10);

        block.clear();
        processor.processBlock (block, midi);
        for (int c = 0; c < 2; ++c)
            out.copyFrom (c, b * blockSize, block, c, 0, blockSize);
    }

    return out;
}

bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (!std::isfinite (buffer.getSample (c, i)))
                return false;
    return true;
}
} // namespace

TEST_F (HostedPlugin, DescribesItselfAsTheInstrument)
{
    EXPECT_EQ (description.name, "PELN RUMO");
    EXPECT_EQ (description.manufacturerName, "PELN Audio");
    EXPECT_EQ (description.version, "0.1.0");
    EXPECT_EQ (description.category, "Instrument|Synth");
    EXPECT_TRUE (description.isInstrument);
    EXPECT_EQ (description.numInputChannels, 0);
    EXPECT_EQ (description.numOutputChannels, 2);
    EXPECT_EQ (description.pluginFormatName, "VST3");
}

TEST_F (HostedPlugin, HostSeesTheSevenParametersBypassAndProgramWithTheirTexts)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);

    juce::StringArray names;
    for (auto* param : plugin->getParameters())
        names.add (param->getName (100));

    juce::StringArray expected = expectedParameterNames;
    expected.addArray ({ "Bypass", "Program" });
    EXPECT_EQ (names, expected);

    const struct
    {
        const char* name;
        const char* defaultText;
    } texts[] = { { "Sweep", "50 %" }, { "Punch", "40 %" }, { "Decay", "1.20 s" },  { "Tone", "2.00 kHz" },
                  { "Glide", "30 %" }, { "Drive", "45 %" }, { "Volume", "-5.0 dB" } };

    for (const auto& t : texts)
    {
        auto* param = parameterNamed (*plugin, t.name);
        ASSERT_NE (param, nullptr) << t.name;
        EXPECT_EQ (param->getCurrentValueAsText(), t.defaultText) << t.name;
        EXPECT_TRUE (param->isAutomatable()) << t.name;
    }

    auto* tone = parameterNamed (*plugin, "Tone");
    EXPECT_EQ (tone->getText (0.0f, 100), "200 Hz");
    EXPECT_EQ (tone->getText (1.0f, 100), "8.00 kHz");
    EXPECT_EQ (parameterNamed (*plugin, "Volume")->getText (1.0f, 100), "6.0 dB");
    EXPECT_EQ (parameterNamed (*plugin, "Glide")->getText (0.3f, 100), "30 %");
}

TEST_F (HostedPlugin, MidiNoteRendersFiniteNonSilentAudio)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);

    const auto out = renderNote (*plugin, 36, 100, 40);
    EXPECT_TRUE (allFinite (out));
    EXPECT_GT (out.getMagnitude (0, out.getNumSamples()), 0.05f);
}

TEST_F (HostedPlugin, StateSavedFromOneInstanceRestoresIntoAnother)
{
    auto first = load();
    auto second = load();
    ASSERT_TRUE (first != nullptr && second != nullptr);

    parameterNamed (*first, "Sweep")->setValueNotifyingHost (0.9f);
    parameterNamed (*first, "Tone")->setValueNotifyingHost (0.25f);
    parameterNamed (*first, "Drive")->setValueNotifyingHost (0.8f);

    juce::MemoryBlock state;
    first->getStateInformation (state);
    second->setStateInformation (state.getData(), (int)state.getSize());

    for (const auto& name : expectedParameterNames)
        EXPECT_NEAR (parameterNamed (*second, name)->getValue(), parameterNamed (*first, name)->getValue(), 1.0e-6f)
            << name;

    const auto a = renderNote (*first, 40, 90, 20);
    const auto b = renderNote (*second, 40, 90, 20);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            ASSERT_EQ (a.getSample (c, i), b.getSample (c, i)) << c << ":" << i;
}

TEST_F (HostedPlugin, ListsTheFactoryPresetsAsPrograms)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);

    const juce::StringArray expected{
        "Classic 808", "Long Boom", "Hard Knock", "Smooth Slide", "Distorted", "Soft Sub"
    };
    ASSERT_EQ (plugin->getNumPrograms(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ (plugin->getProgramName (i), expected[i]);
}

TEST_F (HostedPlugin, SelectingAProgramMovesTheHostsParameterValues)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);

    plugin->setCurrentProgram (2); // "Hard Knock", through the host's program-change parameter
    EXPECT_EQ (plugin->getCurrentProgram(), 2);

    RumoProcessor reference;
    reference.setPlayConfigDetails (0, 2, sampleRate, blockSize);
    reference.prepareToPlay (sampleRate, blockSize);
    reference.setCurrentProgram (2);

    // The plug-in reports the preset's values to the host with the next block it
    // processes; the note it plays already has the preset's sound.
    const auto hosted = renderNote (*plugin, 36, 100, 20);
    const auto direct = renderNote (reference, 36, 100, 20);
    for (int i = 0; i < direct.getNumSamples(); ++i)
        ASSERT_EQ (hosted.getSample (0, i), direct.getSample (0, i)) << i;

    // JUCE 7's VST3 host forwards those reports to the plug-in's controller
    // without refreshing its own cache, so read the values the way a host does
    // when it reopens a project: from the saved state, into a fresh instance.
    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    auto reopened = load();
    ASSERT_NE (reopened, nullptr);
    reopened->setStateInformation (state.getData(), (int)state.getSize());

    for (const auto& name : expectedParameterNames)
        EXPECT_NEAR (
            parameterNamed (*reopened, name)->getValue(), parameterNamed (reference, name)->getValue(), 1.0e-5f)
            << name;
    EXPECT_EQ (parameterNamed (*reopened, "Sweep")->getCurrentValueAsText(), "90 %");
    EXPECT_EQ (parameterNamed (*reopened, "Volume")->getCurrentValueAsText(), "-5.0 dB");
}

TEST_F (HostedPlugin, NoteThroughTheBundleEqualsTheProcessorInProcess)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);

    RumoProcessor inProcess;
    inProcess.setPlayConfigDetails (0, 2, sampleRate, blockSize);
    inProcess.prepareToPlay (sampleRate, blockSize);

    const auto hosted = renderNote (*plugin, 36, 100, 40);
    const auto direct = renderNote (inProcess, 36, 100, 40);

    ASSERT_GT (direct.getMagnitude (0, direct.getNumSamples()), 0.05f);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < direct.getNumSamples(); ++i)
            ASSERT_EQ (hosted.getSample (c, i), direct.getSample (c, i)) << c << ":" << i;
}

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
