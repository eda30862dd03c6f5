/* Plane coordinates of the first nodes of an element.
 *   elem_no, xy, km, nenode, ncoor  as for the element routines
 *   nodes  how many node positions, from 0
 *   x, y   out: the first two coordinates of each */
#include "elements.h"

namespace torvak {

void element_plane_xy(int32_t elem_no, const double *xy, const int32_t *km, int32_t nenode,
                      int32_t ncoor, int32_t nodes, double *x, double *y)
{
    for (int32_t k = 0; k < nodes; k++) {
        const double *c = element_node_xy(elem_no, xy, km, nenode, ncoor, k);
        x[k] = c[0];
        y[k] = c[1];
    }
}

} // namespace torvak
