/* Solves Uᵀ·U·X = B for a block of right-hand sides, vector after vector.
 *   u    factor of band_cholesky, n·hbw band values, read only
 *   b    right-hand sides, n rows of stride m, read only
 *   x    solutions, n rows of stride m, written (distinct from b)
 *   n    order, at least 1
 *   hbw  half bandwidth of the factor
 *   m    number of vectors
 * Each vector is solved forward with Uᵀ (nearest row first) and then back
 * with U (nearest column first), dividing by the diagonal. A diagonal factor
 * (hbw 1) divides once by the square of its stored diagonal. */
#include "eigen/reference/reference.h"

#include "base/base.h"

using namespace torvak;

void reference_band_substitute(const double *u, const double *b, double *x, int32_t n, int32_t hbw,
                     int32_t m)
{
    const int64_t w = hbw;
    const int64_t s = m;
    notify(1, 0);
    for (int64_t k = 0; k < m; k++) {
        if (hbw == 1) {
            for (int64_t r = 0; r < n; r++) {
                x[r * s + k] = b[r * s + k] / (u[r] * u[r]);
                notify(60, static_cast<int32_t>(r + 1));
                notify(70, static_cast<int32_t>(r + 1));
            }
            continue;
        }

        /* Forward: y = U⁻ᵀ·b into x. */
        x[k] = b[k] / u[0];
        notify(60, 1);
        for (int64_t r = 1; r < n; r++) {
            double t = b[r * s + k];
            int64_t reach = w - 1 < r ? w - 1 : r;
            for (int64_t d = 1; d <= reach; d++)
                t = t - u[(r - d) * w + d] * x[(r - d) * s + k];
            x[r * s + k] = t / u[r * w];
            notify(60, static_cast<int32_t>(r + 1));
        }

        /* Back: x = U⁻¹·y over y. */
        int64_t last = n - 1;
        x[last * s + k] = x[last * s + k] / u[last * w];
        notify(70, n);
        for (int64_t r = last - 1; r >= 0; r--) {
            double t = x[r * s + k];
            int64_t reach = w - 1 < last - r ? w - 1 : last - r;
            for (int64_t d = 1; d <= reach; d++)
                t = t - u[r * w + d] * x[(r + d) * s + k];
            x[r * s + k] = t / u[r * w];
            notify(70, static_cast<int32_t>(r + 1));
        }
    }
    notify(1000, 0);
}
