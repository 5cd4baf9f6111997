#pragma once

// One render whose every bit is pinned: a chord with a stolen voice, the sustain
// pedal and a pitch wheel the default bend range ignores, under three programs,
// hashed as this instrument renders it with its first note at the first sample
// after preparing (its drive and volume already at their values, not ramping in),
// each voice ending at the sample it falls silent and the stolen voice fading out
// as the stealing note fades in.
// Every vector path and every build (Linux and Windows alike) must give these bits.

#include "helpers/TestHelpers.h"

#include <cstring>
#include <utility>

namespace testing_helpers
{
inline constexpr std::pair<int, juce::uint64> pinnedRenderHashes[] = {
    { 0, 4427462938412548859ull },  // Classic 808
    { 3, 17153120953470228312ull }, // Smooth Slide: glides
    { 4, 6562445488075168320ull },  // Distorted: the shaper hard at work
};

// FNV-1a over the bits of every sample of the pinned render under one program.
inline juce::uint64 pinnedRenderHash (int program)
{
    auto processor = makePreparedProcessor (48000.0, 512);
    processor->setCurrentProgram (program);

    juce::MidiBuffer midi;
    const int notes[] = { 36, 40, 43, 47, 50 };
    for (int i = 0; i < 5; ++i)
        midi.addEvent (juce::MidiMessage::noteOn (1, notes[i], (juce::uint8) (60 + 15 * i)), i * 37);
    midi.addEvent (juce::MidiMessage::pitchWheel (1, 12000), 200);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, 127), 210);
    midi.addEvent (juce::MidiMessage::noteOff (1, 40), 300);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, 0), 400);
    midi.addEvent (juce::MidiMessage::noteOff (1, 43), 450);
    const auto out = render (*processor, midi, 48000);

    juce::uint64 hash = 1469598103934665603ull;
    for (int c = 0; c < out.getNumChannels(); ++c)
        for (int i = 0; i < out.getNumSamples(); ++i)
        {
            juce::uint32 bits;
            const auto sample = out.getSample (c, i);
            std::memcpy (&bits, &sample, sizeof (bits));
            hash = (hash ^ bits) * 1099511628211ull;
        }
    return hash;
}

// Where the pinned render differs, on every vector path this processor runs: each
// program and path whose bits are not the pinned ones.
inline juce::StringArray pinnedRenderMismatches()
{
    juce::StringArray mismatches;
    for (const auto path : availableVectorPaths())
        for (const auto& [program, expectedHash] : pinnedRenderHashes)
        {
            const ScopedVectorPath onPath (path);
            if (const auto hash = pinnedRenderHash (program); hash != expectedHash)
                mismatches.add ("program " + juce::String (program) + " on " + VectorMath::name (path) + ": " +
                                juce::String (hash) + ", not " + juce::String (expectedHash));
        }
    return mismatches;
}
} // namespace testing_helpers
