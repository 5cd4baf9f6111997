#pragma once

// Sines and ln(cosh) over arrays of doubles, on the widest vector unit the
// processor has, chosen at run time so one binary runs on any x86-64.
//
// Every vector path computes each element with the same operations: SLEEF's
// deterministic kernels without fused multiply-adds. Which path runs, and how an
// array is split into vectors, never changes a result. The scalar path is the
// instrument's original code, kept as the reference the others are held to, and
// the only path on other processors.
namespace VectorMath
{
enum class Path
{
    scalar,
    sse2,
    avx,
    avx512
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

// y[i] = sin(x[i]).
void sin (const double* x, double* y, int n) noexcept;

// y[i] = ln(cosh(x[i])), as |x| + log1p(exp(-2|x|)) - ln 2, which stays finite
// for every finite x where cosh itself overflows (|x| > 710).
void lnCosh (const double* x, double* y, int n) noexcept;
} // namespace VectorMath
