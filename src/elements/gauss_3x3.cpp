/* The 3 × 3 Gauss rule on [−1, 1]² in visiting order: the centre, the four
 * edge points (0, s), (s, 0), (0, −s), (−s, 0), then the four corner points
 * (s, s), (s, −s), (−s, −s), (−s, s), with s = √0.6.
 *   a, b  out: nine natural coordinates each
 *   w     out: nine weights (64/81, 40/81, 25/81), summing to 4 */
#include <cmath>

#include "elements.h"

namespace torvak {

void gauss_3x3(double *a, double *b, double *w)
{
    const double s = std::sqrt(0.6);
    const double ga[gauss_3x3_points] = {0.0, 0.0, s, 0.0, -s, s, s, -s, -s};
    const double gb[gauss_3x3_points] = {0.0, s, 0.0, -s, 0.0, s, -s, -s, s};
    for (int32_t g = 0; g < gauss_3x3_points; g++) {
        a[g] = ga[g];
        b[g] = gb[g];
    }
    w[0] = 64.0 / 81.0;
    for (int32_t g = 1; g < 5; g++)
        w[g] = 40.0 / 81.0;
    for (int32_t g = 5; g < gauss_3x3_points; g++)
        w[g] = 25.0 / 81.0;
}

} // namespace torvak
