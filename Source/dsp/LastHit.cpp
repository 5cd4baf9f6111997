/*
 * Reduces the output after a note start to one low and one high per bin and hands the picture to
 * another thread through three slots. Capturing fills a working picture; publishing brings the
 * back slot up to date and swaps it into the middle, and pulling swaps the middle with the front.
 * Each side touches just the slot whose index it holds, so neither waits.
 */
#include "dsp/LastHit.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

const LastHit::Played LastHit::nothingPlayed{};

void LastHit::prepare (double sampleRate) noexcept
{
    // At 44.1 kHz a bin is 44100 x 0.3 / 512 = 25.8, so 26 samples; a rate that is zero, negative
    // or not finite leaves the length as it was.
    if (std::isfinite (sampleRate) && sampleRate > 0.0)
        samplesPerBin = std::max (1, juce::roundToInt (sampleRate * captureSeconds / numBins));

    capturing = false;
}

void LastHit::captureBlock (const float* samples, int numSamples, int hitStart, const Played& played) noexcept
{
    auto i = 0;
    auto started = false;

    if (hitStart >= 0 && hitStart < numSamples)
    {
        started = true;
        // Carried over the reset, so that publish() finds another number in the slot and copies
        // the whole picture.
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

    // A bin's samples at a time: its low and high over the stretch of the block it covers.
    while (i < numSamples)
    {
        const auto bin = static_cast<size_t> (working.filledBins);
        const auto span = std::min (samplesPerBin - samplesInBin, numSamples - i);
        const auto range = juce::FloatVectorOperations::findMinAndMax (samples + i, span);

        working.low[bin] = samplesInBin == 0 ? range.getStart() : std::min (working.low[bin], range.getStart());
        working.high[bin] = samplesInBin == 0 ? range.getEnd() : std::max (working.high[bin], range.getEnd());
        samplesInBin += span;
        i += span;

        if (samplesInBin == samplesPerBin)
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
        // The slot can be several publications behind, so its own count decides, not
        // publishedBins: from 32 filled to 64, bins 31 to 64 are copied, the last still filling.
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

    // The test can be relaxed because this exchange acquires the slot's contents; the old front
    // goes back without the fresh bit.
    front = middle.exchange (front, std::memory_order_acq_rel) & indexMask;
    return true;
}
