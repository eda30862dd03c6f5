/* Band Cholesky factorisation A = Uᵀ·U in place.
 *   a      n·hbw band values (row i at i·hbw, diagonal first); in: A, out: U.
 *          On refusal the rows before the refused one hold U, the rest A.
 *   n      order, at least 1
 *   hbw    half bandwidth, at least 1
 *   ratio  a pivot below ratio times the smallest pivot of rows 1 … i − 1
 *          refuses the matrix (checked from row 2 on)
 * Returns 1 when the factor is complete, 0 when the matrix is refused: a pivot
 * not above zero (NaN included) on any row, or one that collapsed relative to
 * the earlier ones. Positions beyond the last column are never read. */
#include "eigen/reference/reference.h"

#include <cmath>

#include "base/base.h"

using namespace torvak;

static int32_t refuse(void)
{
    notify(1000, 0);
    return 0;
}

int32_t reference_band_cholesky(double *a, int32_t n, int32_t hbw, double ratio)
{
    const int64_t w = hbw;
    notify(1, 0);

    /* First row: positivity alone. */
    if (!(a[0] > 0.0))
        return refuse();
    a[0] = std::sqrt(a[0]);

    if (hbw == 1) {
        /* Diagonal matrix: each row is its own pivot, no relative test. */
        for (int64_t i = 1; i < n; i++) {
            if (!(a[i] > 0.0))
                return refuse();
            a[i] = std::sqrt(a[i]);
            notify(50, static_cast<int32_t>(i));
        }
        notify(1000, 0);
        return 1;
    }

    /* Rest of the first row: divided by the stored diagonal. */
    int64_t last = n - 1 < w - 1 ? n - 1 : w - 1;
    for (int64_t j = 1; j <= last; j++)
        a[j] = a[j] / a[0];
    notify(50, 1);

    double smallest = 0.0; /* smallest pivot of rows 1 … i − 1 */
    for (int64_t i = 1; i < n; i++) {
        double *row = a + i * w;
        int64_t top = i - w + 1 > 0 ? i - w + 1 : 0;

        double g = row[0];
        for (int64_t k = top; k < i; k++)
            g = g - a[k * w + (i - k)] * a[k * w + (i - k)];

        if (!(g > 0.0))
            return refuse();
        if (i == 1) {
            smallest = g;
        } else {
            if (g < ratio * smallest)
                return refuse();
            if (g < smallest)
                smallest = g;
        }

        double root = std::sqrt(g);
        row[0] = root;
        double h = 1.0 / root;

        int64_t end = n - 1 < i + w - 1 ? n - 1 : i + w - 1;
        for (int64_t j = i + 1; j <= end; j++) {
            double t = row[j - i];
            int64_t first = j - w + 1 > 0 ? j - w + 1 : 0;
            for (int64_t k = first; k < i; k++)
                t = t - a[k * w + (i - k)] * a[k * w + (j - k)];
            row[j - i] = t * h;
        }
        notify(50, static_cast<int32_t>(i + 1));
    }
    notify(1000, 0);
    return 1;
}
