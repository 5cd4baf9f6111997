// The glibc floor: the block's transcendental calls through glibc's own vector
// library (libmvec, its AVX2 variants), in double, as the yardstick for the
// instrument's own kernels. Compiled with AVX2 and FMA switched on, as glibc
// would pick those variants; run only where the processor has both.
#include "dsp/VoiceConstants.h"

#include <benchmark/benchmark.h>

#include <immintrin.h>

#include <vector>

extern "C"
{
    __m256d _ZGVdN4v_sin (__m256d);
    __m256d _ZGVdN4v_exp (__m256d);
    __m256d _ZGVdN4v_log (__m256d);
}

namespace
{
constexpr double sampleRate = 48000.0;

// Per frame what BM_VectorFloor computes: four voices' phases and their sines
// in one vector, and per channel the shaper's input and ln(cosh()) of it as
// |u| + log(1 + exp(-2|u|)) - ln 2.
void BM_LibmvecFloor (benchmark::State& state)
{
    if (! __builtin_cpu_supports ("avx2") || ! __builtin_cpu_supports ("fma"))
    {
        state.SkipWithError ("this processor has no AVX2 and FMA");
        return;
    }

    const auto blockSize = static_cast<int> (state.range (0));
    auto phases = _mm256_setr_pd (0.1, 0.2, 0.3, 0.4);
    const auto increments = _mm256_setr_pd (55.0 / sampleRate, 65.4 / sampleRate, 82.4 / sampleRate, 98.0 / sampleRate);
    const auto one = _mm256_set1_pd (1.0);
    const auto twoPi = _mm256_set1_pd (VoiceConstants::oscillatorTwoPi);
    std::vector<double> sines (static_cast<size_t> (blockSize) * 4), inputs (static_cast<size_t> (blockSize) + 3);
    std::vector<float> out (static_cast<size_t> (blockSize) * 2 + 3);

    for (auto _ : state)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            phases = _mm256_add_pd (phases, increments);
            phases = _mm256_sub_pd (phases, _mm256_and_pd (_mm256_cmp_pd (phases, one, _CMP_GE_OQ), one));
            _mm256_storeu_pd (sines.data() + i * 4, _ZGVdN4v_sin (_mm256_mul_pd (phases, twoPi)));
        }

        for (int c = 0; c < 2; ++c)
        {
            for (int i = 0; i < blockSize; ++i)
            {
                float sum = 0.0f;
                for (int v = 0; v < 4; ++v)
                    sum += static_cast<float> (sines[static_cast<size_t> (i * 4 + v)]);
                inputs[static_cast<size_t> (i)] = static_cast<double> (sum) * 11.35 + 0.3;
            }

            for (int i = 0; i < blockSize; i += 4)
            {
                const auto u = _mm256_andnot_pd (_mm256_set1_pd (-0.0), _mm256_loadu_pd (inputs.data() + i));
                const auto e = _ZGVdN4v_exp (_mm256_mul_pd (u, _mm256_set1_pd (-2.0)));
                const auto y = _mm256_sub_pd (_mm256_add_pd (u, _ZGVdN4v_log (_mm256_add_pd (one, e))),
                                              _mm256_set1_pd (0.69314718055994530942));
                _mm_storeu_ps (out.data() + c * blockSize + i, _mm256_cvtpd_ps (y));
            }
        }

        benchmark::DoNotOptimize (out.data());
    }
}
} // namespace

BENCHMARK (BM_LibmvecFloor)->Arg (32)->Arg (64)->Arg (256)->Arg (1024);
