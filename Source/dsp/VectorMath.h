#pragma once

// Sines and ln(cosh) over arrays of doubles, and the voices' recursions, on the
// widest vector unit the processor has: SSE2, which every x86-64 has, or AVX,
// chosen at run time so one binary runs on any of them. The scalar path runs the
// same loops one element at a time; it is the only path on other processors, and
// in builds with the vector math switched off.
//
// Every path computes each element with the same operations: SLEEF's
// deterministic kernels for the arrays, the voices' own sine polynomial, and no
// fused multiply-adds. Which path runs, and how an array is split into vectors,
// never changes a result.

#include "dsp/VoiceLanes.h"

namespace VectorMath
{
enum class Path
{
    scalar,
    sse2,
    avx
};

// The widest path this processor and build can run.
Path widestAvailable() noexcept;

// The path every instance uses; starts at widestAvailable().
Path getPath() noexcept;

// Chooses the path for the whole process (tests and benchmarks compare them);
// false, and nothing changes, when this processor cannot run it.
bool setPath (Path path) noexcept;

bool isAvailable (Path path) noexcept;
const char* name (Path path) noexcept;

// Steps the lanes whose bits are set in `active` through n samples and adds each
// one's output, in lane order, to left and, when there is one, right. The other
// lanes keep their state.
void renderVoices (
    VoiceLanes& lanes, unsigned active, const VoiceBlock& block, float* left, float* right, int n) noexcept;

// y[i] = sin(x[i]).
void sin (const double* x, double* y, int n) noexcept;

// y[i] = ln(cosh(x[i])), as |x| + log1p(exp(-2|x|)) - ln 2, which stays finite
// for every finite x where cosh itself overflows (|x| > 710).
void lnCosh (const double* x, double* y, int n) noexcept;
} // namespace VectorMath
