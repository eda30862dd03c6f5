/* x_kᵀ·A·x_j for two vectors of a block, A symmetric in band storage.
 *   x     block of n rows, stride m, read only
 *   a     band matrix, n·hbw values, read only
 *   n     order; hbw half bandwidth; m number of vectors
 *   k, j  vector numbers: j is multiplied by A, k with the result
 * A·x_j is formed afresh row by row (the row sums of band_block_product) and
 * each row's term added to a sum from 0.0 in ascending row order. */
#include "eigen.h"

namespace torvak {

double m_inner_product(const double *x, const double *a, int32_t n, int32_t hbw, int32_t m,
                       int32_t k, int32_t j)
{
    double s = 0.0;
    for (int32_t i = 0; i < n; i++) {
        double t = band_row_sum(a, x, n, hbw, m, i, j);
        s = s + t * x[static_cast<int64_t>(i) * m + k];
    }
    return s;
}

} // namespace torvak
