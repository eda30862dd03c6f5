/* Scales each vector of a block to unit M-norm, xᵀ·M·x = 1, keeping its sign.
 *   X   block of n rows, stride nc, in/out
 *   M   band matrix of order n, half bandwidth hbw_m, read only
 *   nc  number of vectors
 * Each vector is multiplied by 1 / √(xᵀ·M·x); one whose M-norm is not above
 * zero (or not a number) is left unchanged. */
#include "eigen.h"

#include <cmath>

namespace torvak {

void m_normalise_columns(double *X, const double *M, int32_t n, int32_t hbw_m, int32_t nc)
{
    for (int32_t c = 0; c < nc; c++) {
        const double q = m_inner_product(X, M, n, hbw_m, nc, c, c);
        if (q > 0) {
            const double scale = 1.0 / std::sqrt(q);
            for (int64_t r = 0; r < n; r++)
                X[r * nc + c] = X[r * nc + c] * scale;
        }
    }
}

} // namespace torvak
