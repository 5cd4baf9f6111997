#pragma once

#include "helpers/TestHelpers.h"

#include <cmath>
#include <cstdlib>

// The entry points libFuzzer calls; each target defines them.
extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

// What every fuzz target needs: the framework running once per process, and a
// check that stops the fuzzer with a crash the moment the audio goes bad.
namespace fuzz
{
inline void initialiseOnce()
{
    static auto* juce = new juce::ScopedJuceInitialiser_GUI(); // lives until the fuzzer exits
    juce::ignoreUnused (juce);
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
