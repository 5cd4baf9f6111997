#pragma once

#include "dsp/KeyTable.h"
#include "dsp/NoteStart.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>

// The first moments of the most recent note's output, reduced to one low and one
// high value per bin, handed from the audio thread to the window.
//
// The audio thread fills a picture of its own and publishes a copy as a hit
// starts, every publishEveryBins bins while it is captured and as it ends; the
// window takes the newest one when it wants it. Three slots swapped through one atomic index (a triple buffer) make
// that wait-free on both sides, without locks or allocation, and the window
// always sees a whole picture, never one being written.
class LastHit
{
public:
    static constexpr int numBins = 512;
    static constexpr double captureSeconds = 0.3;

    // What the caller stamps a hit with at its note: the values its sound was
    // made with, in the caller's own order, so the hit can be made again later
    // as it sounded whatever has changed since.
    static constexpr int maxSoundValues = 40;
    using Sound = std::array<float, maxSoundValues>;

    // What a hit was played with: with it, a hit is made again as it sounded.
    struct Played
    {
        int note = -1; // MIDI note and velocity (1..127)
        int velocity = 0;
        Sound sound{};
        NoteStart start; // the phase and pitch its voice carried into it
        KeyTable keys;   // the keys' frequencies as the note took them
    };

    struct Picture : Played
    {
        juce::uint32 hit = 0; // counts the hits captured; 0 before the first
        int filledBins = 0;
        std::array<float, numBins> low{}, high{};
    };

    // Audio thread, before the first block and whenever the rate changes.
    void prepare (double sampleRate) noexcept;

    // Audio thread, once per block with its output. hitStart is the sample at
    // which the block's last note starts, or negative when no note starts in it;
    // played is that note's.
    void capture (const float* samples, int numSamples, int hitStart, const Played& played = nothingPlayed) noexcept
    {
        // Most blocks neither start a hit nor fall within one: a test, not a call.
        if (capturing || (hitStart >= 0 && hitStart < numSamples))
            captureBlock (samples, numSamples, hitStart, played);
    }

    int getSamplesPerBin() const noexcept { return samplesPerBin; }

    // Window thread: takes the newest published picture, if one came since the
    // last call, and says whether it did.
    bool pull() noexcept;

    // Window thread: the picture the last pull() took (or an earlier one).
    const Picture& latest() const noexcept { return slots[static_cast<size_t> (front)]; }

private:
    static const Played nothingPlayed;

    void captureBlock (const float* samples, int numSamples, int hitStart, const Played& played) noexcept;
    void publish() noexcept;

    // Bins between copies: some 20 ms at 44.1 kHz, quicker than the window repaints,
    // and the copy (a few kilobytes) not made once per block of a few samples.
    static constexpr int publishEveryBins = 32;
    int publishedBins = 0;
    static constexpr int freshBit = 4;
    static constexpr int indexMask = 3;

    std::array<Picture, 3> slots;
    std::atomic<int> middle{ 1 };
    int back = 0;  // the audio thread's slot
    int front = 2; // the window's slot

    Picture working;
    int samplesPerBin = 1;
    int samplesInBin = 0;
    bool capturing = false;
};
