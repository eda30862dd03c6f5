/* Coordinates of one node of an element.
 *   elem_no  1-based element number: the row of km
 *   xy       node coordinates, rows of ncoor values
 *   km       incidences, rows of nenode 1-based node numbers
 *   nenode   row stride of km
 *   ncoor    row stride of xy
 *   k        0-based position of the node in the element's row of km
 * Returns the node's row of xy. */
#include "elements.h"

namespace torvak {

const double *element_node_xy(int32_t elem_no, const double *xy, const int32_t *km,
                              int32_t nenode, int32_t ncoor, int32_t k)
{
    const int64_t node = km[static_cast<int64_t>(elem_no - 1) * nenode + k];
    return xy + (node - 1) * ncoor;
}

} // namespace torvak
