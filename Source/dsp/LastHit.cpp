#include "dsp/LastHit.h"

#include <algorithm>
#include <cmath>

const LastHit::Played LastHit::nothingPlayed{};

void LastHit::prepare (double sampleRate) noexcept
{
    if (std::isfinite (sampleRate) && sampleRate > 0.0)
        samplesPerBin = std::max (1, juce::roundToInt (sampleRate * captureSeconds / numBins));

    capturing = false;
}

void LastHit::capture (const float* samples, int numSamples, int hitStart, const Played& played) noexcept
{
    auto i = 0;
    auto started = false;

    if (hitStart >= 0 && hitStart < numSamples)
    {
        started = true;
        const auto hit = working.hit + 1;
        working = {};
        working.hit = hit;
        static_cast<Played&> (working) = played;
        samplesInBin = 0;
        publishedBins = 0;
        capturing = true;
        i = hitStart;
    }

    if (! capturing)
        return;

    for (; i < numSamples; ++i)
    {
        const auto bin = static_cast<size_t> (working.filledBins);
        const auto sample = samples[i];

        if (samplesInBin == 0)
        {
            working.low[bin] = sample;
            working.high[bin] = sample;
        }
        else
        {
            working.low[bin] = std::min (working.low[bin], sample);
            working.high[bin] = std::max (working.high[bin], sample);
        }

        if (++samplesInBin == samplesPerBin)
        {
            samplesInBin = 0;

            if (++working.filledBins == numBins)
            {
                capturing = false;
                break;
            }
        }
    }

    if (started || ! capturing || working.filledBins >= publishedBins + publishEveryBins)
        publish();
}

void LastHit::publish() noexcept
{
    // A slot that already holds this hit needs only the bins filled since: the
    // others are final once filled.
    auto& slot = slots[static_cast<size_t> (back)];
    if (slot.hit != working.hit)
        slot = working;
    else
    {
        const auto from = static_cast<size_t> (std::max (0, slot.filledBins - 1));
        const auto to = static_cast<size_t> (std::min (numBins, working.filledBins + 1));
        std::copy (working.low.begin() + from, working.low.begin() + to, slot.low.begin() + from);
        std::copy (working.high.begin() + from, working.high.begin() + to, slot.high.begin() + from);
        slot.filledBins = working.filledBins;
    }
    publishedBins = working.filledBins;
    back = middle.exchange (back | freshBit, std::memory_order_acq_rel) & indexMask;
}

bool LastHit::pull() noexcept
{
    if ((middle.load (std::memory_order_relaxed) & freshBit) == 0)
        return false;

    front = middle.exchange (front, std::memory_order_acq_rel) & indexMask;
    return true;
}
