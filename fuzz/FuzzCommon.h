#pragma once

#include "helpers/AssertionsFail.h"
#include "helpers/TestHelpers.h"

#include <cmath>
#include <cstdlib>

// The entry points libFuzzer calls; each target defines them.
extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

// What every fuzz target needs: the framework running once per process, a
// framework assertion that stops the fuzzer as a crash (its file and line
// printed, the input kept), and a check that does the same the moment the
// audio goes bad.
namespace fuzz
{
inline void initialiseOnce()
{
    // Made first, so it outlives everything the framework reports at exit.
    static const testing_helpers::AssertionsFail assertionsFail;

    // The framework shuts down when the fuzzer exits, before the leak detector
    // counts what is left: the counters of the framework's own objects were made
    // with it, so they are destroyed after this handler runs.
    static juce::ScopedJuceInitialiser_GUI* juce = nullptr;
    if (juce != nullptr)
        return;

    juce = new juce::ScopedJuceInitialiser_GUI();

    // The framework's timer thread starts with the first timer; started here,
    // its counter is made before the handler below is registered, as the rest are.
    struct NeverFires final : juce::Timer
    {
        void timerCallback() override {}
    } timer;
    timer.startTimer (1000);
    timer.stopTimer();

    std::atexit (
        []
        {
            delete juce;
            juce = nullptr;
        });
}

inline void require (bool condition, const char* what)
{
    if (! condition)
    {
        fprintf (stderr, "fuzz check failed: %s\n", what);
        std::abort();
    }
}

// Finite, normal (or zero) samples within what the output stage can produce.
inline void requireSaneAudio (const juce::AudioBuffer<float>& buffer)
{
    const auto bound = OutputStage::maxAbsOutput();

    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto x = buffer.getSample (c, i);
            require (std::isfinite (x), "finite sample");
            require (std::fpclassify (x) != FP_SUBNORMAL, "no subnormal sample");
            require (std::abs (x) <= bound, "sample within the output stage's bound");
        }
}

inline std::unique_ptr<RumoProcessor> preparedProcessor (double sampleRate = 48000.0, int blockSize = 256)
{
    return testing_helpers::makePreparedProcessor (sampleRate, blockSize);
}
} // namespace fuzz
