#pragma once

// Takes the DC out of a signal: subtracts its running mean, a one-pole low-pass
// at the corner frequency (so the whole is a first-order high-pass there). On a
// 30 Hz sine at 48 kHz it costs 0.12 dB of level and turns the phase 9.4 degrees.
//
// Switched off, the mean it was taking out fades away at the same rate rather
// than dropping back at once, so neither switch clicks; once it has faded the
// filter does nothing at all.
class DcFilter
{
public:
    static constexpr double cornerHz = 5.0;
    static constexpr int numSlots = 2; // the first channel, and every other

    // The rate it runs at, with no mean taken yet.
    void reset (double sampleRate) noexcept;

    void setOn (bool shouldBeOn) noexcept { on = shouldBeOn; }

    // Whether a block would change anything: on, or a mean still fading.
    bool isActive() const noexcept;

    void process (float* samples, int numSamples, int slot) noexcept;

    // After a channel was copied from the first rather than filtered.
    void copyFirstSlot() noexcept { mean[1] = mean[0]; }
    bool slotsAgree() const noexcept;

private:
    double keep = 1.0; // per sample: the share of the mean that stays
    double mean[numSlots]{};
    bool on = false;
};
