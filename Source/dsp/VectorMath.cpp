#include "dsp/VectorMath.h"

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
std::atomic<Path> currentPath{ widestAvailable() };
} // namespace

bool isAvailable (Path path) noexcept
{
    switch (path)
    {
        case Path::scalar:
            return true;
#if PELN_VECTOR_MATH
        case Path::sse2:
            return true;
        case Path::avx:
            return __builtin_cpu_supports ("avx");
#else
        default:
            return false;
#endif
    }
    return false;
}

Path widestAvailable() noexcept
{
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

namespace
{
// One path's functions; the scalar path has the C library's and renders each voice by itself.
struct Kernels
{
    void (*renderVoices) (VoiceLanes&, const VoiceBlock&, int, float*, float*, int) noexcept;
    void (*sin) (const double*, double*, int) noexcept;
    void (*lnCosh) (const double*, double*, int) noexcept;
};

void scalarRenderVoices (VoiceLanes&, const VoiceBlock&, int, float*, float*, int) noexcept {}

void scalarSin (const double* x, double* y, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        y[i] = std::sin (x[i]);
}

void scalarLnCosh (const double* x, double* y, int n) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        const auto a = std::abs (x[i]);
        y[i] = a + std::log1p (std::exp (-2.0 * a)) - 0.69314718055994530942;
    }
}

const Kernels& kernelsFor ([[maybe_unused]] Path path) noexcept
{
    static constexpr Kernels scalarKernels{ scalarRenderVoices, scalarSin, scalarLnCosh };
#if PELN_VECTOR_MATH
    static constexpr Kernels sse2Kernels{ sse2::renderVoices, sse2::sin, sse2::lnCosh };
    static constexpr Kernels avxKernels{ avx::renderVoices, avx::sin, avx::lnCosh };

    switch (path)
    {
        case Path::sse2:
            return sse2Kernels;
        case Path::avx:
            return avxKernels;
        case Path::scalar:
            break;
    }
#endif
    return scalarKernels;
}
} // namespace

void renderVoices (VoiceLanes& lanes, const VoiceBlock& block, int count, float* left, float* right, int n) noexcept
{
    kernelsFor (getPath()).renderVoices (lanes, block, count, left, right, n);
}

void sin (const double* x, double* y, int n) noexcept { kernelsFor (getPath()).sin (x, y, n); }

void lnCosh (const double* x, double* y, int n) noexcept { kernelsFor (getPath()).lnCosh (x, y, n); }
} // namespace VectorMath
