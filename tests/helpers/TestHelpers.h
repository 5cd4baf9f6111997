#pragma once

// What the unit tests, the host tests, the tool tests, the fuzzers and the
// benchmarks all need: a processor prepared as a host prepares it, blocks run
// through it, and checks on what comes out.

#include "PluginProcessor.h"
#include "dsp/VectorMath.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testing_helpers
{
// Sets the processor up as a host does before playing: channel layout, then prepare.
inline void
prepare (juce::AudioProcessor& processor, double sampleRate = 48000.0, int blockSize = 512, int numChannels = 2)
{
    processor.setPlayConfigDetails (0, numChannels, sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
}

inline std::unique_ptr<RumoProcessor>
makePreparedProcessor (double sampleRate = 48000.0, int blockSize = 512, int numChannels = 2)
{
    auto processor = std::make_unique<RumoProcessor>();
    prepare (*processor, sampleRate, blockSize, numChannels);
    return processor;
}

inline juce::MidiBuffer noteOn (int note, float velocity = 1.0f, int sample = 0)
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, note, velocity), sample);
    return midi;
}

inline juce::MidiBuffer noteOn (int note, juce::uint8 velocity, int sample = 0)
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, note, velocity), sample);
    return midi;
}

// Runs blocks of blockSize through processBlock, each with the events that fall
// into it (positions count from the first sample), and returns every channel
// concatenated block after block. beforeEachBlock, if given, is called with each
// block's index first, as a host changes parameters between blocks.
template <typename ProcessBlock>
juce::AudioBuffer<float> renderBlocks (int numChannels,
                                       const juce::MidiBuffer& events,
                                       int totalSamples,
                                       int blockSize,
                                       const std::function<void (int block)>& beforeEachBlock,
                                       ProcessBlock&& processBlock)
{
    juce::AudioBuffer<float> out (numChannels, totalSamples);
    juce::AudioBuffer<float> block (numChannels, blockSize);
    juce::MidiBuffer midi;

    for (int start = 0; start < totalSamples; start += blockSize)
    {
        const auto n = std::min (blockSize, totalSamples - start);
        block.setSize (numChannels, n, false, false, true);
        block.clear();
        midi.clear();
        midi.addEvents (events, start, n, -start);

        if (beforeEachBlock)
            beforeEachBlock (start / blockSize);
        processBlock (block, midi);

        for (int c = 0; c < numChannels; ++c)
            out.copyFrom (c, start, block, c, 0, n);
    }

    return out;
}

// The same through a processor.
inline juce::AudioBuffer<float> render (juce::AudioProcessor& processor,
                                        const juce::MidiBuffer& events,
                                        int totalSamples,
                                        int blockSize = 512,
                                        const std::function<void (int block)>& beforeEachBlock = {})
{
    return renderBlocks (processor.getTotalNumOutputChannels(),
                         events,
                         totalSamples,
                         blockSize,
                         beforeEachBlock,
                         [&] (juce::AudioBuffer<float>& block, juce::MidiBuffer& midi)
                         { processor.processBlock (block, midi); });
}

// An MPE controller's stream: notes on the member channels, more at once than
// there are voices, each channel's bend, pressure and CC 74 on the way, the
// manager's bend and pedal, and now and then the zone configured again (RPN 6)
// and its members' bend range set (RPN 0). At positions from the song's start.
inline juce::MidiBuffer mpeSong (int numSamples)
{
    juce::MidiBuffer song;
    juce::Random random (9);
    const auto rpn = [&] (int at, int channel, int parameter, int value)
    {
        song.addEvent (juce::MidiMessage::controllerEvent (channel, 101, 0), at);
        song.addEvent (juce::MidiMessage::controllerEvent (channel, 100, parameter), at);
        song.addEvent (juce::MidiMessage::controllerEvent (channel, 6, value), at);
    };
    for (int at = 0, step = 0; at < numSamples; at += 1 + random.nextInt (700), ++step)
    {
        const auto channel = 2 + random.nextInt (15);
        switch (step % 8)
        {
            case 0:
                song.addEvent (juce::MidiMessage::noteOn (channel, 28 + random.nextInt (36), 0.8f), at);
                break;
            case 1:
                song.addEvent (juce::MidiMessage::pitchWheel (channel, random.nextInt (16384)), at);
                break;
            case 2:
                song.addEvent (juce::MidiMessage::channelPressureChange (channel, random.nextInt (128)), at);
                break;
            case 3:
                song.addEvent (juce::MidiMessage::controllerEvent (channel, 74, random.nextInt (128)), at);
                break;
            case 4:
                song.addEvent (juce::MidiMessage::pitchWheel (1, random.nextInt (16384)), at);
                break;
            case 5:
                song.addEvent (juce::MidiMessage::controllerEvent (1, 64, random.nextBool() ? 127 : 0), at);
                break;
            case 6:
                song.addEvent (juce::MidiMessage::noteOff (channel, 28 + random.nextInt (36)), at);
                break;
            default:
                step % 24 == 7 ? rpn (at, 1, 6, random.nextInt (16)) : rpn (at, channel, 0, random.nextInt (97));
        }
    }
    return song;
}

// Blocks with no MIDI: parameter changes reach formats that deliver them with the
// audio, and the output stage's ramps settle.
inline void processSilence (juce::AudioProcessor& processor, int numBlocks, int blockSize = 256)
{
    juce::AudioBuffer<float> block (processor.getTotalNumOutputChannels(), blockSize);

    for (int i = 0; i < numBlocks; ++i)
    {
        juce::MidiBuffer none;
        processor.processBlock (block, none);
    }
}

inline bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (c, i)))
                return false;
    return true;
}

// The same channels and samples, bit for bit.
inline bool identical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;

    for (int c = 0; c < a.getNumChannels(); ++c)
        if (! std::equal (a.getReadPointer (c), a.getReadPointer (c) + a.getNumSamples(), b.getReadPointer (c)))
            return false;
    return true;
}

inline float plainValue (RumoProcessor& processor, const char* id)
{
    return processor.parameters.getRawParameterValue (id)->load();
}

inline void setPlainValue (RumoProcessor& processor, const char* id, float value)
{
    auto* param = processor.parameters.getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

// Every sound-design setting away from its default, the voice mode and bend range left as they are.
inline Settings::Values soundDesignAwayFromDefaults()
{
    Settings::Values settings;
    settings.tune = -5;
    settings.fineTune = 37;
    settings.velocity = 100;
    settings.velocityToPunch = 70;
    settings.velocityToSweep = 50;
    settings.sweepTime = 90;
    settings.envelope = Settings::Envelope::hold;
    settings.phase = Settings::Phase::restart;
    settings.dcFilter = true;
    return settings;
}

// Where the signal rises through zero, between samples by linear interpolation.
inline std::vector<double> risingCrossings (const float* x, int from, int to)
{
    std::vector<double> at;
    for (int i = std::max (1, from); i < to; ++i)
        if (x[i - 1] < 0.0f && x[i] >= 0.0f)
            at.push_back (i - 1 + static_cast<double> (x[i - 1] / (x[i - 1] - x[i])));
    return at;
}

// The fundamental of a note held for two seconds at 48 kHz with the settings and
// the scale given: no sweep, punch or glide and the level held, so every cycle is
// the same through the drive; counted from its rising zero crossings after half a
// second. 0 when the note made no steady sound.
inline double heldFundamental (Settings::Values settings, const Microtuning& scale, int note)
{
    constexpr double rate = 48000.0;
    auto processor = makePreparedProcessor (rate, 512);
    for (const auto* id : { Params::sweep, Params::punch, Params::glide })
        setPlainValue (*processor, id, 0.0f);
    settings.envelope = Settings::Envelope::hold;
    processor->state.setSettings (settings, juce::dontSendNotification);
    if (processor->state.setMicrotuning (scale, juce::dontSendNotification).failed())
        return 0.0;
    processSilence (*processor, 8);

    const auto out = render (*processor, noteOn (note), static_cast<int> (rate * 2));
    const auto ups = risingCrossings (out.getReadPointer (0), static_cast<int> (rate / 2), out.getNumSamples());
    return ups.size() > 20 ? rate * static_cast<double> (ups.size() - 1) / (ups.back() - ups.front()) : 0.0;
}

// A just-intonation major scale (seven ratios) mapped onto the white keys, its
// first note on middle C at 261.6255653 Hz and repeating by octaves; the black
// keys and the A (69 and its octaves, the scale's sixth) are left unmapped.
inline Microtuning justScaleWithoutItsSixth()
{
    return { "just major",
             "! just.scl\nJust major\n 7\n!\n 9/8\n 5/4\n 4/3\n 3/2\n 5/3\n 15/8\n 2/1\n",
             "! sixthless.kbm\n12\n0\n127\n60\n60\n261.6255653\n7\n"
             "0\nx\n1\nx\n2\n3\nx\n4\nx\nx\nx\n6\n" };
}

// A folder of its own for a test's files, removed with everything in it afterwards.
struct ScratchFolder
{
    ScratchFolder() { folder.createDirectory(); }
    ~ScratchFolder() { folder.deleteRecursively(); }

    juce::TemporaryFile uniqueName;
    juce::File folder = uniqueName.getFile();
};

// Runs a scope on one vector-math path, and puts back the one before.
struct ScopedVectorPath
{
    explicit ScopedVectorPath (VectorMath::Path path)
        : available (VectorMath::setPath (path))
    {
    }
    ~ScopedVectorPath() { VectorMath::setPath (before); }

    VectorMath::Path before = VectorMath::getPath();
    bool available;
};

// Every path this processor can run, the scalar reference first.
inline std::vector<VectorMath::Path> availableVectorPaths()
{
    std::vector<VectorMath::Path> paths;
    for (const auto path : { VectorMath::Path::scalar, VectorMath::Path::sse2, VectorMath::Path::avx })
        if (VectorMath::isAvailable (path))
            paths.push_back (path);
    return paths;
}

// Sets (or, given no value, unsets) an environment variable for a scope, and
// puts back what it was.
struct ScopedEnvironment
{
    ScopedEnvironment (const char* variableName, const std::optional<juce::String>& value)
        : name (variableName)
        , before (std::getenv (variableName) != nullptr ? std::optional<std::string> (std::getenv (variableName))
                                                        : std::nullopt)
    {
        set (value ? std::optional<std::string> (value->toStdString()) : std::nullopt);
    }

    ~ScopedEnvironment() { set (before); }

    void set (const std::optional<std::string>& value) const
    {
#if JUCE_WINDOWS
        _putenv_s (name, value ? value->c_str() : ""); // an empty value removes it
#else
        value ? setenv (name, value->c_str(), 1) : unsetenv (name);
#endif
    }

    const char* name;
    std::optional<std::string> before;
};

inline juce::MemoryBlock stateOf (juce::AudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

inline void restore (juce::AudioProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
}

// A value tree in the framework's binary stream form, as a host hands it back.
inline juce::MemoryBlock bytesOf (const juce::ValueTree& tree)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream stream (block, false);
    tree.writeToStream (stream);
    return block;
}

// A state tree like the framework writes, with the given values by ID.
inline juce::ValueTree stateTree (std::initializer_list<std::pair<const char*, juce::var>> values,
                                  const juce::String& rootType = "PARAMETERS")
{
    juce::ValueTree root (rootType);
    for (const auto& [id, value] : values)
        root.appendChild (juce::ValueTree ("PARAM", { { "id", id }, { "value", value } }), nullptr);
    return root;
}
} // namespace testing_helpers
