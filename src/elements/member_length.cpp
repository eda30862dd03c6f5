/* Direction and length of a two-node member.
 *   elem_no, xy, km, nenode, ncoor  as for the element routines
 *   ncomp  coordinates that count: 1 (beam on a line), 2 or 3
 *   d      out: the ncomp components of xb − xa (node b minus node a)
 * Returns L as the stiffness routines of the line types compute it: |dx| on
 * a line, √(dx² + dy²) in the plane, √((dx² + dy²) + dz²) in space. */
#include <cmath>

#include "elements.h"

namespace torvak {

double member_length(int32_t elem_no, const double *xy, const int32_t *km, int32_t nenode,
                     int32_t ncoor, int32_t ncomp, double *d)
{
    const double *pa = element_node_xy(elem_no, xy, km, nenode, ncoor, 0);
    const double *pb = element_node_xy(elem_no, xy, km, nenode, ncoor, 1);
    for (int32_t i = 0; i < ncomp; i++)
        d[i] = pb[i] - pa[i];
    if (ncomp == 1)
        return std::fabs(d[0]);
    double q = d[0] * d[0] + d[1] * d[1];
    if (ncomp == 3)
        q = q + d[2] * d[2];
    return std::sqrt(q);
}

} // namespace torvak
