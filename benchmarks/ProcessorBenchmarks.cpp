#include "Params.h"
#include "helpers/TestHelpers.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
constexpr double sampleRate = 48000.0;

juce::MidiBuffer fourNotes()
{
    juce::MidiBuffer midi;
    for (const auto note : { 33, 36, 40, 43 })
        midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 110), 0);
    return midi;
}

// Block sizes are the benchmarks' argument: the report turns them into time per
// sample frame and a real-time factor.

// The whole block, four voices held, stereo, at the default parameters but a
// long decay so the voices never run out during the measurement.
void BM_ProcessBlock (benchmark::State& state)
{
    const auto blockSize = static_cast<int> (state.range (0));

    auto prepared = testing_helpers::makePreparedProcessor (sampleRate, blockSize);
    auto& processor = *prepared;
    testing_helpers::setPlainValue (processor, Params::decay, 4.0f);

    juce::AudioBuffer<float> buffer (2, blockSize);
    auto midi = fourNotes();
    processor.processBlock (buffer, midi);

    const int blocksPerRetrigger = static_cast<int> (sampleRate * 10.0) / blockSize;
    int blocks = 0;

    for (auto _ : state)
    {
        juce::MidiBuffer events;
        if (++blocks % blocksPerRetrigger == 0)
            events = fourNotes();

        processor.processBlock (buffer, events);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
}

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
                sum += static_cast<float> (std::sin (phases[v] * RumoVoice::oscillatorTwoPi));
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
} // namespace

BENCHMARK (BM_ProcessBlock)->Arg (64)->Arg (256)->Arg (1024);
BENCHMARK (BM_Floor)->Arg (64)->Arg (256)->Arg (1024);
