/* 1-norm of a symmetric band matrix: its largest column sum of magnitudes
 * (equal to its largest row sum, the matrix being symmetric).
 *   a    n·hbw band values, read only
 *   n    order; hbw half bandwidth
 * Column j holds the entries above the diagonal stored in the rows above it,
 * then the diagonal and the entries right of it in row j. 0 for n < 1. */
#include "eigen.h"

#include <cmath>

namespace torvak {

double band_norm1(const double *a, int32_t n, int32_t hbw)
{
    const int64_t w = hbw;
    double largest = 0.0;
    for (int64_t j = 0; j < n; j++) {
        double s = 0.0;
        const int64_t top = j - w + 1 > 0 ? j - w + 1 : 0;
        for (int64_t i = top; i < j; i++)
            s = s + std::fabs(a[i * w + (j - i)]);
        const int64_t right = n - 1 - j < w - 1 ? n - 1 - j : w - 1;
        for (int64_t e = 0; e <= right; e++)
            s = s + std::fabs(a[j * w + e]);
        if (!(s <= largest))
            largest = s;
    }
    return largest;
}

} // namespace torvak
