/* Radon's seven-point rule on a triangle, exact for polynomials of degree 5:
 * the centroid (weight 9/40), three points (a, a, 1 − 2a) with
 * a = (6 − √15)/21 and weight (155 − √15)/1200, three with a = (6 + √15)/21
 * and weight (155 + √15)/1200.
 *   l1, l2, l3  out: area coordinates of the seven points
 *   w           out: weights relative to the area, summing to 1 */
#include <cmath>

#include "elements.h"

namespace torvak {

void triangle_7point(double *l1, double *l2, double *l3, double *w)
{
    const double r = std::sqrt(15.0);
    const double a[2] = {(6 - r) / 21, (6 + r) / 21};
    const double wa[2] = {(155 - r) / 1200, (155 + r) / 1200};
    l1[0] = 1.0 / 3.0;
    l2[0] = 1.0 / 3.0;
    l3[0] = 1.0 / 3.0;
    w[0] = 9.0 / 40.0;
    for (int32_t k = 0; k < 2; k++) {
        const double p = a[k], q = 1 - 2 * a[k];
        const double c1[3] = {q, p, p}, c2[3] = {p, q, p}, c3[3] = {p, p, q};
        for (int32_t j = 0; j < 3; j++) {
            const int32_t g = 1 + 3 * k + j;
            l1[g] = c1[j];
            l2[g] = c2[j];
            l3[g] = c3[j];
            w[g] = wa[k];
        }
    }
}

} // namespace torvak
