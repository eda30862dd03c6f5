/* Fixed test matrices and blocks of the solver benchmarks.
 *   n       order (rows of a block)
 *   hbw     half bandwidth of a band matrix
 *   offdiag magnitude bound of the off-diagonal values
 *   m       vectors of a block
 *   seed    start of the generator: the same seed gives the same values
 * Values come from a 32-bit linear congruential generator, so that every run
 * and every machine benchmarks the same matrices. */
#include "bench.h"

namespace {

/* Next value in [0, 1). */
double next_uniform(uint32_t &state)
{
    state = state * 1664525u + 1013904223u;
    return (state >> 8) * (1.0 / 16777216.0);
}

} // namespace

std::vector<double> test_band(int32_t n, int32_t hbw, double offdiag, uint32_t seed)
{
    const int64_t w = hbw;
    std::vector<double> a(static_cast<size_t>(n) * hbw, 0.0);
    uint32_t state = seed;
    for (int64_t i = 0; i < n; i++) {
        a[i * w] = 1.0 + 2.0 * (hbw - 1) * offdiag;
        for (int64_t d = 1; d < w && i + d < n; d++)
            a[i * w + d] = -offdiag * (1.0 - next_uniform(state));
    }
    return a;
}

std::vector<double> test_block(int32_t n, int32_t m, uint32_t seed)
{
    std::vector<double> x(static_cast<size_t>(n) * m);
    uint32_t state = seed;
    for (double &v : x)
        v = 2.0 * next_uniform(state) - 1.0;
    return x;
}

std::vector<double> column_major(const std::vector<double> &block, int32_t n, int32_t m)
{
    std::vector<double> c(block.size());
    for (int64_t r = 0; r < n; r++)
        for (int64_t k = 0; k < m; k++)
            c[k * n + r] = block[r * m + k];
    return c;
}
