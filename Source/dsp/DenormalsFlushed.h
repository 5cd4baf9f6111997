#pragma once

#if defined(__SSE__) || defined(_M_X64)
#include <xmmintrin.h>
#endif

// Denormal numbers flushed to zero for a scope, as juce::ScopedNoDenormals does,
// but the control register is only written when the flags are not already set.
// Hosts mostly run their audio threads with them set, and a write to the
// register stalls the processor: twice per block it is a visible share of a
// short block.
class DenormalsFlushed
{
public:
    DenormalsFlushed() noexcept
    {
        if ((previous & flushBits) != flushBits)
        {
            write (previous | flushBits);
            changed = true;
        }
    }

    ~DenormalsFlushed()
    {
        if (changed)
            write (previous);
    }

    DenormalsFlushed (const DenormalsFlushed&) = delete;
    DenormalsFlushed& operator= (const DenormalsFlushed&) = delete;

private:
#if defined(__SSE__) || defined(_M_X64)
    static constexpr unsigned flushBits = 0x8040; // flush-to-zero and denormals-are-zero
    static unsigned read() noexcept { return _mm_getcsr(); }
    static void write (unsigned value) noexcept { _mm_setcsr (value); }
#elif defined(__aarch64__)
    static constexpr unsigned flushBits = 1u << 24; // flush-to-zero
    static unsigned read() noexcept { return static_cast<unsigned> (__builtin_aarch64_get_fpcr()); }
    static void write (unsigned value) noexcept { __builtin_aarch64_set_fpcr (value); }
#else
    static constexpr unsigned flushBits = 0;
    static unsigned read() noexcept { return 0; }
    static void write (unsigned) noexcept {}
#endif

    const unsigned previous = read();
    bool changed = false;
};
