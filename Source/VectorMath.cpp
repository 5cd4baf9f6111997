/*
 * Sends each array call to the SSE2, AVX or scalar code according to one process-wide path, which
 * starts at the widest the processor can run. The setter refuses a path that isAvailable rejects,
 * so the array functions need no processor test of their own. Without PELN_VECTOR_MATH only the
 * scalar code is built in.
 */
#include "VectorMath.h"

#include <atomic>
#include <cmath>
#include <initializer_list>

#if PELN_VECTOR_MATH
// Each in its own file, compiled for its instruction set.
namespace VectorMath::sse2
{
void renderVoices (VoiceLanes& lanes, const VoiceBlock& block, int count, float* left, float* right, int n) noexcept;
void sin (const double* x, double* y, int n) noexcept;
void lnCosh (const double* x, double* y, int n) noexcept;
} // namespace VectorMath::sse2

namespace VectorMath::avx
{
void renderVoices (VoiceLanes& lanes, const VoiceBlock& block, int count, float* left, float* right, int n) noexcept;
void sin (const double* x, double* y, int n) noexcept;
void lnCosh (const double* x, double* y, int n) noexcept;
} // namespace VectorMath::avx
#endif

namespace VectorMath
{
namespace
{
// Relaxed order is enough, as no other data is published through this value.
std::atomic<Path> currentPath{ widestAvailable() };
} // namespace

bool isAvailable (Path path) noexcept
{
    switch (path)
    {
        case Path::scalar:
            return true;
#if PELN_VECTOR_MATH
        // SSE2 belongs to the x86-64 baseline, so there is nothing to ask the processor.
        case Path::sse2:
            return true;
        case Path::avx:
            return __builtin_cpu_supports ("avx");
#else
        default:
            return false;
#endif
    }
    // In a vector build avx512 has no case and ends up here, so setPath refuses it.
    return false;
}

Path widestAvailable() noexcept
{
    // Widest first, since the first path that can run wins.
    for (const auto path : { Path::avx, Path::sse2 })
        if (isAvailable (path))
            return path;

    return Path::scalar;
}

Path getPath() noexcept { return currentPath.load (std::memory_order_relaxed); }

bool setPath (Path path) noexcept
{
    if (! isAvailable (path))
        return false;

    currentPath.store (path, std::memory_order_relaxed);
    return true;
}

const char* name (Path path) noexcept
{
    switch (path)
    {
        case Path::scalar:
            return "scalar";
        case Path::sse2:
            return "SSE2";
        case Path::avx:
            return "AVX";
    }
    return "";
}

void renderVoices ([[maybe_unused]] VoiceLanes& lanes,
                   [[maybe_unused]] const VoiceBlock& block,
                   [[maybe_unused]] int count,
                   [[maybe_unused]] float* left,
                   [[maybe_unused]] float* right,
                   [[maybe_unused]] int n) noexcept
{
    // On the scalar path the lanes and outputs stay untouched, so the caller has to render the
    // voices itself.
    switch (getPath())
    {
#if PELN_VECTOR_MATH
        case Path::sse2:
            return sse2::renderVoices (lanes, block, count, left, right, n);
        case Path::avx:
            return avx::renderVoices (lanes, block, count, left, right, n);
#endif
        default:
            break; // the scalar path renders each voice by itself
    }
}

void sin (const double* x, double* y, int n) noexcept
{
    switch (getPath())
    {
#if PELN_VECTOR_MATH
        case Path::sse2:
            return sse2::sin (x, y, n);
        case Path::avx:
            return avx::sin (x, y, n);
#endif
        default:
            // Each element is read before its slot is written, so x and y may be the same array.
            for (int i = 0; i < n; ++i)
                y[i] = std::sin (x[i]);
    }
}

void lnCosh (const double* x, double* y, int n) noexcept
{
    switch (getPath())
    {
#if PELN_VECTOR_MATH
        case Path::sse2:
            return sse2::lnCosh (x, y, n);
        case Path::avx:
            return avx::lnCosh (x, y, n);
#endif
        default:
            for (int i = 0; i < n; ++i)
            {
                // The function is even, so |x| serves both signs. At 800 the exponential
                // underflows to 0, leaving 800 - 0.693 = 799.307.
                const auto a = std::abs (x[i]);
                y[i] = a + std::log1p (std::exp (-2.0 * a)) - 0.69314718055994530942;
            }
    }
}
} // namespace VectorMath
