/* Scales each vector of a block to unit Euclidean length.
 *   X   block of n rows, stride nc, in/out
 *   n   vector length
 *   nc  number of vectors
 * A vector whose squared length is not above zero (or not a number) is left
 * unchanged; the others are divided by the root of their squared length. */
#include "eigen.h"

#include <cmath>

namespace torvak {

void normalise_columns(double *X, int32_t n, int32_t nc)
{
    for (int64_t c = 0; c < nc; c++) {
        double s = 0.0;
        for (int64_t r = 0; r < n; r++)
            s = s + X[r * nc + c] * X[r * nc + c];
        if (s > 0) {
            double root = std::sqrt(s);
            for (int64_t r = 0; r < n; r++)
                X[r * nc + c] = X[r * nc + c] / root;
        }
    }
}

} // namespace torvak
