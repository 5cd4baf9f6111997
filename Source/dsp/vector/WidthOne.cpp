// The path for every processor: the same loops one element at a time, with
// SLEEF's portable kernels, which give the bits its vector kernels give.
#include "dsp/vector/Kernels.h"
#include "dsp/vector/VoiceKernel.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <sleef.h>

namespace VectorMath::widthOne
{
namespace
{
// One double; a comparison's mask is a bool.
struct Ops
{
    using Vector = double;
    static constexpr int width = 1;

    static Vector load (const double* p) noexcept { return *p; }
    static void store (double* p, Vector v) noexcept { *p = v; }
    static Vector set1 (double x) noexcept { return x; }
    static Vector abs (Vector v) noexcept { return std::fabs (v); }
    static Vector add (Vector a, Vector b) noexcept { return a + b; }
    static Vector sub (Vector a, Vector b) noexcept { return a - b; }
    static Vector mul (Vector a, Vector b) noexcept { return a * b; }
    static Vector sin (Vector v) noexcept { return Sleef_cinz_sind1_u35purec (v); }
    // As the vector units' max: the first where it is greater, else the second.
    static Vector max (Vector a, Vector b) noexcept { return a > b ? a : b; }
    // 2^n for whole n in the normal exponents' range, from its bits.
    static Vector twoToThe (Vector n) noexcept
    {
        const auto bits = static_cast<std::uint64_t> (static_cast<std::int64_t> (n) + 1023) << 52;
        double value;
        std::memcpy (&value, &bits, sizeof (value));
        return value;
    }
    static Vector div (Vector a, Vector b) noexcept { return a / b; }
    static bool greater (Vector a, Vector b) noexcept { return a > b; }
    static Vector select (bool mask, Vector a, Vector b) noexcept { return mask ? a : b; }
    static Vector copySign (Vector magnitude, Vector sign) noexcept { return std::copysign (magnitude, sign); }
};

// One voice's lane.
struct VoiceOps : Ops
{
    using D4 = double;
    using F4 = float;
    static constexpr int lanes = 1;

    static F4 loadf (const float* p) noexcept { return *p; }
    static void storef (float* p, F4 v) noexcept { *p = v; }
    static F4 set1f (float x) noexcept { return x; }
    static F4 addf (F4 a, F4 b) noexcept { return a + b; }
    static F4 subf (F4 a, F4 b) noexcept { return a - b; }
    static F4 mulf (F4 a, F4 b) noexcept { return a * b; }

    static D4 toDouble (F4 x) noexcept { return static_cast<double> (x); }
    static F4 toFloat (D4 x) noexcept { return static_cast<float> (x); }

    // The vector paths subtract 1 or 0; x - 0 is x.
    static D4 wrapAtOne (D4 x) noexcept { return x >= 1.0 ? x - 1.0 : x; }
};
} // namespace

void renderVoices (
    VoiceLanes& lanes, unsigned active, const VoiceBlock& block, float* left, float* right, int n) noexcept
{
    // One voice after another, in lane order, each adding itself as the vector
    // paths add the lanes.
    for (int lane = 0; lane < VoiceLanes::size; ++lane)
        if ((active >> lane) & 1u)
            kernels::renderVoices<VoiceOps> (lanes, lane, active, block, left, right, n);
}

void sin (const double* x, double* y, int n) noexcept { kernels::sin<Ops> (x, y, n); }
void lnCosh (const double* x, double* y, int n) noexcept { kernels::lnCosh<Ops> (x, y, n); }
} // namespace VectorMath::widthOne
