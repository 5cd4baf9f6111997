#include "dsp/DcFilter.h"

#include "dsp/PortableMath.h"

#include <cmath>
#include <functional>

namespace
{
// Below this a fading mean is gone: a millionth of the quietest 24-bit step.
constexpr double negligibleMean = 1.0e-13;
} // namespace

void DcFilter::reset (double sampleRate) noexcept
{
    keep = PortableMath::exp (-2.0 * 3.141592653589793 * cornerHz / sampleRate);
    mean[0] = mean[1] = 0.0;
}

bool DcFilter::isActive() const noexcept
{
    return on || ! std::equal_to<double>() (mean[0], 0.0) || ! std::equal_to<double>() (mean[1], 0.0);
}

bool DcFilter::slotsAgree() const noexcept { return std::equal_to<double>() (mean[0], mean[1]); }

void DcFilter::process (float* samples, int numSamples, int slot) noexcept
{
    auto m = mean[slot];

    if (on)
    {
        // The mean is m' = keep m + move x. Four samples at a time, the chain from
        // one mean to the next is one multiply and one add (m + 4 from m), and
        // the means between are worked out beside it, not one after another.
        const auto move = 1.0 - keep;
        const auto keep2 = keep * keep, keep3 = keep2 * keep, keep4 = keep2 * keep2;
        int i = 0;
        for (; i + 4 <= numSamples; i += 4)
        {
            const auto x0 = static_cast<double> (samples[i]), x1 = static_cast<double> (samples[i + 1]);
            const auto x2 = static_cast<double> (samples[i + 2]), x3 = static_cast<double> (samples[i + 3]);
            const auto a0 = move * x0;
            const auto a1 = move * x1 + keep * a0;
            const auto a2 = move * x2 + keep * a1;
            const auto a3 = move * x3 + keep * a2;
            samples[i] = static_cast<float> (x0 - (keep * m + a0));
            samples[i + 1] = static_cast<float> (x1 - (keep2 * m + a1));
            samples[i + 2] = static_cast<float> (x2 - (keep3 * m + a2));
            m = keep4 * m + a3;
            samples[i + 3] = static_cast<float> (x3 - m);
        }
        for (; i < numSamples; ++i)
        {
            const auto x = static_cast<double> (samples[i]);
            m = keep * m + move * x;
            samples[i] = static_cast<float> (x - m);
        }
    }
    else
    {
        for (int i = 0; i < numSamples && ! std::equal_to<double>() (m, 0.0); ++i)
        {
            m *= keep;
            if (std::abs (m) < negligibleMean)
                m = 0.0;
            samples[i] = static_cast<float> (static_cast<double> (samples[i]) - m);
        }
    }

    mean[slot] = m;
}
