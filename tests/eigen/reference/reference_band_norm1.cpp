/* 1-norm of a symmetric band matrix, one column at a time: its largest
 * column sum of magnitudes, each sum the entries above the diagonal from
 * the top of the band down, then the diagonal and the row to the right; a
 * column whose sum is not at most the largest so far (NaN included)
 * becomes the largest. */
#include "eigen/reference/reference.h"

#include <cmath>

double reference_band_norm1(const double *a, int32_t n, int32_t hbw)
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
