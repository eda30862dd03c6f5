/* 1-norm of a symmetric band matrix: its largest column sum of magnitudes
 * (equal to its largest row sum, the matrix being symmetric).
 *   a    n·hbw band values, read only
 *   n    order; hbw half bandwidth
 * Column j holds the entries above the diagonal stored in the rows above it,
 * then the diagonal and the entries right of it in row j. 0 for n < 1. */
#include "eigen.h"

#include <cmath>

namespace torvak {

namespace {

/* The magnitude sum of column j, in its order: the entries above the
 * diagonal from the top of the band down, then the diagonal and the row
 * to the right. */
double column_sum(const double *a, int64_t n, int64_t w, int64_t j)
{
    double s = 0.0;
    /* Row j − d holds column j at offset d, from the top of the band
     * (d = min(j, w − 1)) down to the row above the diagonal. */
    for (int64_t d = j < w - 1 ? j : w - 1; d >= 1; d--)
        s = s + std::fabs(a[(j - d) * w + d]);
    const int64_t right = n - 1 - j < w - 1 ? n - 1 - j : w - 1;
    for (int64_t e = 0; e <= right; e++)
        s = s + std::fabs(a[j * w + e]);
    return s;
}

/* Columns j … j + 3, whose band lies wholly inside the matrix: the four
 * sums of column_sum side by side, each in its own order. */
void four_columns(const double *a, int64_t w, int64_t j, double *s)
{
    double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
    for (int64_t d = w - 1; d >= 1; d--) {
        const double *ad = a + (j - d) * w + d;
        s0 = s0 + std::fabs(ad[0]);
        s1 = s1 + std::fabs(ad[w]);
        s2 = s2 + std::fabs(ad[2 * w]);
        s3 = s3 + std::fabs(ad[3 * w]);
    }
    const double *aj = a + j * w;
    for (int64_t e = 0; e < w; e++) {
        s0 = s0 + std::fabs(aj[e]);
        s1 = s1 + std::fabs(aj[w + e]);
        s2 = s2 + std::fabs(aj[2 * w + e]);
        s3 = s3 + std::fabs(aj[3 * w + e]);
    }
    s[0] = s0;
    s[1] = s1;
    s[2] = s2;
    s[3] = s3;
}

} // namespace

double band_norm1(const double *a, int32_t n, int32_t hbw)
{
    const int64_t w = hbw;
    double largest = 0.0;
    /* The largest is taken column by column in order, so that a NaN sum
     * counts as it would one column at a time. */
    auto take = [&largest](double s) {
        if (!(s <= largest))
            largest = s;
    };
    /* Columns w − 1 … n − w have their whole band inside the matrix. */
    int64_t j = 0;
    while (j < n) {
        if (j >= w - 1 && j + 4 <= n - w + 1) {
            double s[4];
            four_columns(a, w, j, s);
            for (double v : s)
                take(v);
            j += 4;
        } else {
            take(column_sum(a, n, w, j));
            j += 1;
        }
    }
    return largest;
}

} // namespace torvak
