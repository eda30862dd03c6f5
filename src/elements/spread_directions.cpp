/* The mass of a vector field from that of one scalar field: each of the
 * ndir translations of a node carries the scalar mass, with no coupling
 * between directions.
 *   ms     scalar mass, nodes × nodes row-major
 *   nodes  node count;  ndir  translations per node (DOF order per node:
 *          direction 0, 1, ...)
 *   me     out: nd × nd row-major, nd = nodes·ndir, all entries written */
#include "elements.h"

namespace torvak {

void spread_directions(const double *ms, int32_t nodes, int32_t ndir, double *me)
{
    const int32_t nd = nodes * ndir;
    for (int32_t i = 0; i < nd * nd; i++)
        me[i] = 0.0;
    for (int32_t i = 0; i < nodes; i++)
        for (int32_t j = 0; j < nodes; j++)
            for (int32_t a = 0; a < ndir; a++)
                me[(i * ndir + a) * nd + j * ndir + a] = ms[i * nodes + j];
}

} // namespace torvak
