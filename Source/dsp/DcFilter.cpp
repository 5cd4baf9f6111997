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
        const auto move = 1.0 - keep;
        for (int i = 0; i < numSamples; ++i)
        {
            const auto x = static_cast<double> (samples[i]);
            m += (x - m) * move;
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
