#pragma once

#include <emmintrin.h>

namespace VectorMath::kernels
{
// The voices' four floats, which the x86 paths share: SSE, which every x86-64 has.
struct SseFloats
{
    using F4 = __m128;

    static F4 loadf (const float* p) noexcept { return _mm_loadu_ps (p); }
    static void storef (float* p, F4 v) noexcept { _mm_storeu_ps (p, v); }
    static F4 set1f (float x) noexcept { return _mm_set1_ps (x); }
    static F4 addf (F4 a, F4 b) noexcept { return _mm_add_ps (a, b); }
    static F4 subf (F4 a, F4 b) noexcept { return _mm_sub_ps (a, b); }
    static F4 mulf (F4 a, F4 b) noexcept { return _mm_mul_ps (a, b); }
};
} // namespace VectorMath::kernels
