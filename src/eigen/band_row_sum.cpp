/* Row i of a symmetric band matrix times one vector of a block.
 *   a    band matrix, n·hbw values; the part left of the diagonal is read
 *        from column i above it
 *   x    block of n rows, stride m
 *   i    row, k vector
 * Terms in this order, each added to a sum that starts at 0.0: the column
 * above the diagonal from the top of the band down, the diagonal, the row to
 * the right up to the last column. Positions beyond it are never read. */
#include "eigen.h"

namespace torvak {

double band_row_sum(const double *a, const double *x, int32_t n, int32_t hbw, int32_t m,
                    int32_t i, int32_t k)
{
    const int64_t w = hbw;
    const int64_t s = m;
    const int64_t ii = i;
    int64_t top = ii - w + 1 > 0 ? ii - w + 1 : 0;
    int64_t end = n - 1 < ii + w - 1 ? n - 1 : ii + w - 1;

    double sum = 0.0;
    for (int64_t r = top; r < ii; r++)
        sum = sum + a[r * w + (ii - r)] * x[r * s + k];
    sum = sum + a[ii * w] * x[ii * s + k];
    for (int64_t c = ii + 1; c <= end; c++)
        sum = sum + a[ii * w + (c - ii)] * x[c * s + k];
    return sum;
}

} // namespace torvak
