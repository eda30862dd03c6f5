/* The solver's pass written with the reference LAPACK and BLAS, the
 * yardstick of the benchmarks.
 *   u    band Cholesky factor of K (dpbtrf 'L', or band_cholesky: the same
 *        array), n·hbw values
 *   M    band matrix, n·hbw values, read only
 *   x    block of m vectors, column-major n × m: in, the vectors; out, the
 *        solutions (lapack_solve) or the M-orthonormal vectors
 *   w    work block of n × m (lapack_solve)
 *   y    work of n + m doubles (lapack_gram_schmidt): M·x_j, then the
 *        coefficients of x_j
 *   n    order; hbw half bandwidth of u and M; m vectors
 * LAPACK's own arithmetic order applies: the results agree with the
 * solver's to rounding, not to the bit. */
#include "bench.h"

#include <cmath>
#include <cstring>

void lapack_solve(const double *u, const double *M, double *x, double *w, int32_t n,
                  int32_t hbw, int32_t m)
{
    const int kd = hbw - 1, one = 1;
    const double alpha = 1.0, beta = 0.0;
    const size_t len = static_cast<size_t>(n);
    for (int32_t k = 0; k < m; k++)
        dsbmv_("L", &n, &kd, &alpha, M, &hbw, x + k * len, &one, &beta, w + k * len, &one, 1);
    int info = 0;
    dpbtrs_("L", &n, &kd, &m, u, &hbw, w, &n, &info, 1);
    std::memcpy(x, w, len * m * sizeof(double));
}

void lapack_gram_schmidt(double *x, const double *M, double *y, int32_t n, int32_t hbw,
                         int32_t m)
{
    const int kd = hbw - 1, one = 1;
    const double plus = 1.0, minus = -1.0, zero = 0.0;
    const size_t len = static_cast<size_t>(n);
    double *r = y + len;
    for (int32_t j = 0; j < m; j++) {
        double *xj = x + j * len;
        if (j > 0) {
            /* r = X(:, 0:j−1)ᵀ·M·x_j from the unchanged x_j, then x_j −= X·r. */
            dsbmv_("L", &n, &kd, &plus, M, &hbw, xj, &one, &zero, y, &one, 1);
            dgemv_("T", &n, &j, &plus, x, &n, y, &one, &zero, r, &one, 1);
            dgemv_("N", &n, &j, &minus, x, &n, r, &one, &plus, xj, &one, 1);
        }
        dsbmv_("L", &n, &kd, &plus, M, &hbw, xj, &one, &zero, y, &one, 1);
        double s = std::sqrt(ddot_(&n, xj, &one, y, &one));
        double f = 1.0 / s;
        dscal_(&n, &f, xj, &one);
    }
}
