/* M-orthonormalisation of a block by classical Gram–Schmidt.
 *   X      block of n rows, stride *count, in/out
 *   M      band matrix of the inner product, n·hbw_m values, read only
 *   R      out: upper triangle of R with X_before = X_after·R, packed by
 *          columns (column j at j(j + 1)/2, diagonal at j(j + 3)/2)
 *   n      vector length; hbw_m half bandwidth of M
 *   count  in: vectors in the block; out: vectors left
 * All coefficients of vector j are taken from the unchanged vector before any
 * is subtracted. A vector whose M-norm is not above drop_threshold (or not a
 * number) is removed: the later vectors close up to stride count − 1 and the
 * orthonormalisation starts again from the first vector. */
#include "eigen/reference/reference.h"

#include "eigen/eigen.h"

#include <cmath>

using namespace torvak;

/* Removes vector j of a block of m vectors; the rest closes up to stride
 * m − 1. Ascending order never overwrites a value still to be moved. */
static void remove_vector(double *X, int32_t n, int32_t m, int32_t j)
{
    int64_t to = 0;
    for (int64_t r = 0; r < n; r++)
        for (int64_t k = 0; k < m; k++)
            if (k != j)
                X[to++] = X[r * m + k];
}

void reference_m_gram_schmidt(double *X, const double *M, double *R, int32_t n, int32_t hbw_m,
                    int32_t *count)
{
    int32_t m = *count;
    int32_t j = 0;
    while (j < m) {
        const int64_t col = static_cast<int64_t>(j) * (j + 1) / 2;
        if (j > 0) {
            for (int32_t k = 0; k < j; k++)
                R[col + k] = reference_m_inner_product(X, M, n, hbw_m, m, k, j);
            for (int32_t k = 0; k < j; k++)
                for (int64_t r = 0; r < n; r++)
                    X[r * m + j] = X[r * m + j] - R[col + k] * X[r * m + k];
        }
        double s = std::sqrt(reference_m_inner_product(X, M, n, hbw_m, m, j, j));
        R[col + j] = s;
        if (std::fabs(s) > drop_threshold) {
            double f = 1.0 / s;
            for (int64_t r = 0; r < n; r++)
                X[r * m + j] = f * X[r * m + j];
            j++;
            continue;
        }
        remove_vector(X, n, m, j);
        m = m - 1;
        *count = m;
        if (m == 0)
            return;
        j = 0;
    }
    *count = m;
}
