/* Consistent nodal loads of a linear line load on a two-node member.
 *
 *   q1, q2  load intensity at node a and at node b
 *   L       member length
 *   f       out: force at a, moment at a, force at b, moment at b */
#include "elements.h"

namespace torvak {

void line_load(double q1, double q2, double L, double *f)
{
    f[0] = (L * (7 * q1 + 3 * q2)) * 0.05;
    f[1] = ((L * L) * (3 * q1 + 2 * q2)) * (1.0 / 60.0);
    f[2] = (L * (3 * q1 + 7 * q2)) * 0.05;
    f[3] = ((L * L) * (2 * q1 + 3 * q2)) * -(1.0 / 60.0);
}

} // namespace torvak
