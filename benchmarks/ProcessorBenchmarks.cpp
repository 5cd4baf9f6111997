#include "dsp/VectorMath.h"
#include "helpers/TestHelpers.h"
#include "state/Params.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
constexpr double sampleRate = 48000.0;

juce::MidiBuffer notes (int count)
{
    juce::MidiBuffer midi;
    for (const auto note : { 33, 36, 40, 43 })
        if (count-- > 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 110), 0);
    return midi;
}

// Runs a benchmark on one vector-math path, and puts the widest back after it.
struct OnPath
{
    explicit OnPath (VectorMath::Path path, benchmark::State& state)
    {
        if (! VectorMath::setPath (path))
            state.SkipWithError ("this processor cannot run the path");
    }
    ~OnPath() { VectorMath::setPath (VectorMath::widestAvailable()); }
};

// Block sizes are the benchmarks' argument: the report turns them into time per
// sample frame and a real-time factor.

// The whole block, stereo, at the default parameters but a long decay so the
// voices never run out during the measurement, with a number of voices held
// (four unless given) on a vector-math path (the widest unless given), at the
// given settings.
void processBlock (benchmark::State& state,
                   VectorMath::Path path,
                   int voices,
                   const Settings::Values& settings = Settings::Values{})
{
    const OnPath onPath (path, state);
    // Hosts run their audio threads with denormals flushed to zero.
    const juce::ScopedNoDenormals asHostsRunAudioThreads;
    const auto blockSize = static_cast<int> (state.range (0));

    auto prepared = testing_helpers::makePreparedProcessor (sampleRate, blockSize);
    auto& processor = *prepared;
    testing_helpers::setPlainValue (processor, Params::decay, 4.0f);
    processor.state.setSettings (settings, juce::dontSendNotification);

    juce::AudioBuffer<float> buffer (2, blockSize);
    auto midi = notes (voices);
    processor.processBlock (buffer, midi);

    const int blocksPerRetrigger = static_cast<int> (sampleRate * 10.0) / blockSize;
    int blocks = 0;

    for (auto _ : state)
    {
        juce::MidiBuffer events;
        if (++blocks % blocksPerRetrigger == 0)
            events = notes (voices);

        processor.processBlock (buffer, events);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
}

void BM_ProcessBlock (benchmark::State& state) { processBlock (state, VectorMath::widestAvailable(), 4); }
void BM_ProcessBlockAvx (benchmark::State& state) { processBlock (state, VectorMath::Path::avx, 4); }
void BM_ProcessBlockSse2 (benchmark::State& state) { processBlock (state, VectorMath::Path::sse2, 4); }
void BM_ProcessBlockScalar (benchmark::State& state) { processBlock (state, VectorMath::Path::scalar, 4); }
void BM_ProcessBlockOneVoice (benchmark::State& state) { processBlock (state, VectorMath::widestAvailable(), 1); }
void BM_ProcessBlockSilence (benchmark::State& state) { processBlock (state, VectorMath::widestAvailable(), 0); }

// Every sound-design setting away from its default: what they cost beside BM_ProcessBlock.
void BM_ProcessBlockSoundDesign (benchmark::State& state)
{
    processBlock (state, VectorMath::widestAvailable(), 4, testing_helpers::soundDesignAwayFromDefaults());
}

// The output stage's character beside BM_ProcessBlock: each drive type at the
// base rate, the default type at each factor, and every control on at 4x (the
// stage runs once per block on the summed voices, the channels copied).
Settings::Values withCharacter (Settings::DriveType type, int factor)
{
    Settings::Values settings;
    settings.driveType = type;
    settings.oversampling = factor;
    return settings;
}

Settings::Values everyCharacterControlOn (int factor)
{
    auto settings = withCharacter (Settings::DriveType::tube, factor);
    settings.cleanSub = 120;
    settings.eqLow = 4;
    settings.eqMid = -3;
    settings.eqHigh = 5;
    settings.ceiling = -1;
    return settings;
}

#define PELN_CHARACTER_BENCHMARK(name, settings)                                                                       \
    void BM_Character##name (benchmark::State& state)                                                                  \
    {                                                                                                                  \
        processBlock (state, VectorMath::widestAvailable(), 4, settings);                                              \
    }
PELN_CHARACTER_BENCHMARK (Tube, withCharacter (Settings::DriveType::tube, 1))
PELN_CHARACTER_BENCHMARK (HardClip, withCharacter (Settings::DriveType::hardClip, 1))
PELN_CHARACTER_BENCHMARK (Fold, withCharacter (Settings::DriveType::fold, 1))
PELN_CHARACTER_BENCHMARK (Tape, withCharacter (Settings::DriveType::tape, 1))
PELN_CHARACTER_BENCHMARK (Crush, withCharacter (Settings::DriveType::crush, 1))
PELN_CHARACTER_BENCHMARK (Tanh2x, withCharacter (Settings::DriveType::tanh, 2))
PELN_CHARACTER_BENCHMARK (Tanh4x, withCharacter (Settings::DriveType::tanh, 4))
PELN_CHARACTER_BENCHMARK (Tanh8x, withCharacter (Settings::DriveType::tanh, 8))
PELN_CHARACTER_BENCHMARK (Tube4x, withCharacter (Settings::DriveType::tube, 4))
PELN_CHARACTER_BENCHMARK (HardClip4x, withCharacter (Settings::DriveType::hardClip, 4))
PELN_CHARACTER_BENCHMARK (Fold4x, withCharacter (Settings::DriveType::fold, 4))
PELN_CHARACTER_BENCHMARK (Tape4x, withCharacter (Settings::DriveType::tape, 4))
PELN_CHARACTER_BENCHMARK (Crush4x, withCharacter (Settings::DriveType::crush, 4))
PELN_CHARACTER_BENCHMARK (EveryControl4x, everyCharacterControlOn (4))
#undef PELN_CHARACTER_BENCHMARK

// The transcendental calls that block makes and cannot avoid, and nothing else:
// one sine per voice and sample, a cosh and a log per channel and sample.
void BM_Floor (benchmark::State& state)
{
    const auto blockSize = static_cast<int> (state.range (0));
    double phases[4]{ 0.1, 0.2, 0.3, 0.4 };
    const double increments[4]{ 55.0 / sampleRate, 65.4 / sampleRate, 82.4 / sampleRate, 98.0 / sampleRate };
    std::vector<float> out (static_cast<size_t> (blockSize) * 2);

    for (auto _ : state)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            float sum = 0.0f;
            for (int v = 0; v < 4; ++v)
            {
                phases[v] += increments[v];
                if (phases[v] >= 1.0)
                    phases[v] -= 1.0;
                sum += static_cast<float> (std::sin (phases[v] * VoiceConstants::oscillatorTwoPi));
            }

            for (int c = 0; c < 2; ++c)
            {
                const auto u = static_cast<double> (sum) * 11.35 + 0.3;
                out[static_cast<size_t> (c * blockSize + i)] = static_cast<float> (std::log (std::cosh (u)));
            }
        }

        benchmark::DoNotOptimize (out.data());
    }
}
// The same calls as the floor above, over the block at once on a vector-math path,
// as the instrument makes them: the phases of four voices, all their sines, then
// per channel the shaper's inputs and their ln(cosh()).
void vectorFloor (benchmark::State& state, VectorMath::Path path)
{
    const OnPath onPath (path, state);
    const auto blockSize = static_cast<int> (state.range (0));
    double phases[4]{ 0.1, 0.2, 0.3, 0.4 };
    const double increments[4]{ 55.0 / sampleRate, 65.4 / sampleRate, 82.4 / sampleRate, 98.0 / sampleRate };
    std::vector<double> angles (static_cast<size_t> (blockSize) * 4), inputs (static_cast<size_t> (blockSize)),
        integrals (static_cast<size_t> (blockSize));
    std::vector<float> out (static_cast<size_t> (blockSize) * 2);

    for (auto _ : state)
    {
        for (int i = 0; i < blockSize; ++i)
            for (int v = 0; v < 4; ++v)
            {
                phases[v] += increments[v];
                if (phases[v] >= 1.0)
                    phases[v] -= 1.0;
                angles[static_cast<size_t> (i * 4 + v)] = phases[v] * VoiceConstants::oscillatorTwoPi;
            }

        VectorMath::sin (angles.data(), angles.data(), blockSize * 4);

        for (int c = 0; c < 2; ++c)
        {
            for (int i = 0; i < blockSize; ++i)
            {
                float sum = 0.0f;
                for (int v = 0; v < 4; ++v)
                    sum += static_cast<float> (angles[static_cast<size_t> (i * 4 + v)]);
                inputs[static_cast<size_t> (i)] = static_cast<double> (sum) * 11.35 + 0.3;
            }

            VectorMath::lnCosh (inputs.data(), integrals.data(), blockSize);

            for (int i = 0; i < blockSize; ++i)
                out[static_cast<size_t> (c * blockSize + i)] = static_cast<float> (integrals[static_cast<size_t> (i)]);
        }

        benchmark::DoNotOptimize (out.data());
    }
}

void BM_VectorFloor (benchmark::State& state) { vectorFloor (state, VectorMath::widestAvailable()); }
void BM_VectorFloorAvx (benchmark::State& state) { vectorFloor (state, VectorMath::Path::avx); }
void BM_VectorFloorSse2 (benchmark::State& state) { vectorFloor (state, VectorMath::Path::sse2); }
} // namespace

#define PELN_BLOCK_SIZES Arg (32)->Arg (64)->Arg (256)->Arg (1024)
BENCHMARK (BM_ProcessBlock)->PELN_BLOCK_SIZES;
BENCHMARK (BM_ProcessBlockAvx)->Arg (256);
BENCHMARK (BM_ProcessBlockSse2)->Arg (256);
BENCHMARK (BM_ProcessBlockScalar)->Arg (256);
BENCHMARK (BM_ProcessBlockOneVoice)->Arg (256);
BENCHMARK (BM_ProcessBlockSilence)->Arg (256);
BENCHMARK (BM_ProcessBlockSoundDesign)->Arg (256);
BENCHMARK (BM_CharacterTube)->Arg (256);
BENCHMARK (BM_CharacterHardClip)->Arg (256);
BENCHMARK (BM_CharacterFold)->Arg (256);
BENCHMARK (BM_CharacterTape)->Arg (256);
BENCHMARK (BM_CharacterCrush)->Arg (256);
BENCHMARK (BM_CharacterTanh2x)->Arg (256);
BENCHMARK (BM_CharacterTanh4x)->Arg (256);
BENCHMARK (BM_CharacterTanh8x)->Arg (256);
BENCHMARK (BM_CharacterTube4x)->Arg (256);
BENCHMARK (BM_CharacterHardClip4x)->Arg (256);
BENCHMARK (BM_CharacterFold4x)->Arg (256);
BENCHMARK (BM_CharacterTape4x)->Arg (256);
BENCHMARK (BM_CharacterCrush4x)->Arg (256);
BENCHMARK (BM_CharacterEveryControl4x)->Arg (32)->Arg (256);
BENCHMARK (BM_Floor)->PELN_BLOCK_SIZES;
BENCHMARK (BM_VectorFloor)->PELN_BLOCK_SIZES;
BENCHMARK (BM_VectorFloorAvx)->Arg (256);
BENCHMARK (BM_VectorFloorSse2)->Arg (256);
