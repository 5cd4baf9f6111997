#pragma once

// Sines and ln(cosh) over arrays of doubles, and the voices' recursions four
// lanes at a time, on the widest vector unit the processor has: SSE2, which
// every x86-64 has, or AVX, chosen at run time so one binary runs on any of them.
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

// Four voices side by side: each lane one voice's state.
struct VoiceLanes
{
    static constexpr int size = 4;

    double freq[size]{}, target[size]{}, glide[size]{}, bend[size]{}, phase[size]{};
    float pitch[size]{}, pitchCoef[size]{}, amp[size]{}, ampCoef[size]{}, release[size]{};
    float punch[size]{}, gain[size]{};
    float ic1[size]{}, ic2[size]{}, a1[size]{}, a2[size]{}, a3[size]{};
};

// What every lane of a block shares.
struct VoiceBlock
{
    double depth = 0.0;            // sweep depth: the pitch starts at (1 + depth) times the note's
    double secondsPerSample = 0.0; // 1 / the sample rate
    bool gliding = true;           // false when every lane's glide has settled and changes nothing
    float punchDecay = 0.0f;
    double twoPi = 0.0;
};

// Steps the first `count` lanes through n samples and adds each lane's output,
// in lane order, to left and, when there is one, right. Not for the scalar path.
void renderVoices (VoiceLanes& lanes, const VoiceBlock& block, int count, float* left, float* right, int n) noexcept;

// y[i] = sin(x[i]).
void sin (const double* x, double* y, int n) noexcept;

// y[i] = ln(cosh(x[i])), as |x| + log1p(exp(-2|x|)) - ln 2, which stays finite
// for every finite x where cosh itself overflows (|x| > 710).
void lnCosh (const double* x, double* y, int n) noexcept;
} // namespace VectorMath
