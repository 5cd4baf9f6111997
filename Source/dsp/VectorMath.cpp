/*
 * Sends each array or voice call to one of up to three builds of the same loops, picked at run
 * time. The choice is a single process-wide atomic, which starts at the widest path the processor
 * can run and which setPath changes only to another it can run. Each public call reads it once,
 * looks up that path's table of function pointers and calls through it, so a call stays on one
 * path from its first element to its last.
 */
#include "dsp/VectorMath.h"

#include <atomic>
#include <initializer_list>

// Each in its own file, the vector paths compiled for their instruction sets.
#define PELN_DECLARE_PATH(path)                                                                                        \
    namespace VectorMath::path                                                                                         \
    {                                                                                                                  \
    void renderVoices (                                                                                                \
        VoiceLanes& lanes, unsigned active, const VoiceBlock& block, float* left, float* right, int n) noexcept;       \
    void sin (const double* x, double* y, int n) noexcept;                                                             \
    void lnCosh (const double* x, double* y, int n) noexcept;                                                          \
    }

PELN_DECLARE_PATH (widthOne)
#if PELN_VECTOR_MATH
PELN_DECLARE_PATH (sse2)
PELN_DECLARE_PATH (avx)
#endif
#undef PELN_DECLARE_PATH

namespace VectorMath
{
namespace
{
// Relaxed order is enough here: no other data is published along with the path, and a thread that
// still sees the old one computes the same results.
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
        // Without the vector math both sse2 and avx end here, so widestAvailable falls through to
        // scalar and setPath refuses them.
        default:
            return false;
#endif
    }
    return false;
}

Path widestAvailable() noexcept
{
    // Widest first, as the first available path wins.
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
// One path's functions.
struct Kernels
{
    void (*renderVoices) (VoiceLanes&, unsigned, const VoiceBlock&, float*, float*, int) noexcept;
    void (*sin) (const double*, double*, int) noexcept;
    void (*lnCosh) (const double*, double*, int) noexcept;
};

// The tables are static constants, so the returned reference stays valid for good. A build without
// the vector paths has only the scalar table and ignores the argument.
const Kernels& kernelsFor ([[maybe_unused]] Path path) noexcept
{
    static constexpr Kernels scalarKernels{ widthOne::renderVoices, widthOne::sin, widthOne::lnCosh };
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

void renderVoices (
    VoiceLanes& lanes, unsigned active, const VoiceBlock& block, float* left, float* right, int n) noexcept
{
    kernelsFor (getPath()).renderVoices (lanes, active, block, left, right, n);
}

void sin (const double* x, double* y, int n) noexcept { kernelsFor (getPath()).sin (x, y, n); }

void lnCosh (const double* x, double* y, int n) noexcept { kernelsFor (getPath()).lnCosh (x, y, n); }
} // namespace VectorMath
