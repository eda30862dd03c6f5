/* The diagonal of a band matrix that has nothing else.
 *   a    n·hbw band values, read only
 *   n    order; hbw half bandwidth
 *   d    out: n doubles, the diagonal; may be a itself (packed in place)
 * Returns 1 and writes d when every entry right of the diagonal is zero,
 * else 0 with d untouched. The band kernels given d with half bandwidth 1
 * give the same bits as given a: a row sum of the band adds only zeros
 * beside 0.0 + d_i·x_i. */
#include "eigen.h"

namespace torvak {

int32_t band_diagonal(const double *a, int32_t n, int32_t hbw, double *d)
{
    const int64_t w = hbw;
    for (int64_t i = 0; i < n; i++)
        for (int64_t e = 1; e < w; e++)
            if (a[i * w + e] != 0.0)
                return 0;
    /* Ascending: d[i] lies at or before a[i·w], never on a later diagonal. */
    for (int64_t i = 0; i < n; i++)
        d[i] = a[i * w];
    return 1;
}

} // namespace torvak
