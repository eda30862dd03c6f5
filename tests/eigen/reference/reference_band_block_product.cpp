/* Y = A·X for a block of vectors, A symmetric in band storage.
 *   a    band matrix, n·hbw values, read only
 *   x    block of n rows, stride m, read only
 *   y    block of the same shape, written whole (distinct from x)
 *   n    order; hbw half bandwidth; m number of vectors
 * Rows ascending, vectors ascending within a row; every value is one row
 * sum of band_row_sum. */
#include "eigen/reference/reference.h"

void reference_band_block_product(const double *a, const double *x, double *y, int32_t n,
                        int32_t hbw, int32_t m)
{
    for (int32_t i = 0; i < n; i++)
        for (int32_t k = 0; k < m; k++)
            y[static_cast<int64_t>(i) * m + k] = reference_band_row_sum(a, x, n, hbw, m, i, k);
}
