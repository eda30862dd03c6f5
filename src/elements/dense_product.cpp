/* Dense row-major product Z = X·Y; X is m × n, Y is n × p, Z is m × p and
 * overlaps neither. Each entry is summed from 0 over the inner index in
 * ascending order. */
#include "elements.h"

namespace torvak {

void dense_product(const double *X, const double *Y, double *Z, int32_t m, int32_t n, int32_t p)
{
    for (int64_t i = 0; i < m; i++) {
        for (int64_t j = 0; j < p; j++) {
            double s = 0.0;
            for (int64_t k = 0; k < n; k++)
                s = s + X[i * n + k] * Y[k * p + j];
            Z[i * p + j] = s;
        }
    }
}

} // namespace torvak
