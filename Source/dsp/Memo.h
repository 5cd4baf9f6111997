#pragma once

#include <functional>

// The last result of a costly function of one value, computed again only when
// the value changes, bit for bit. Blocks mostly see the same parameter values,
// and an exponential or a tangent per block is a visible share of a short block.
template <typename Input, typename Output>
class Memo
{
public:
    template <typename Compute>
    Output get (Input input, Compute&& costly) noexcept
    {
        if (! valid || ! std::equal_to<Input>() (input, lastInput))
        {
            lastInput = input;
            lastOutput = costly (input);
            valid = true;
        }
        return lastOutput;
    }

    // The next get() computes afresh, as after a change of sample rate.
    void reset() noexcept { valid = false; }

private:
    Input lastInput{};
    Output lastOutput{};
    bool valid = false;
};
