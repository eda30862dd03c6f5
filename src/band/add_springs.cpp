/* Adds the nodal spring stiffnesses to the diagonal of K.
 *   K      band matrix, nnode·ndof rows of hbw values; diagonals changed
 *   hbw    half bandwidth (row stride of K)
 *   sc     spring stiffness per global DOF, nnode·ndof values
 *   nnode  number of nodes
 *   ndof   DOFs per node */
#include "band.h"

namespace torvak {

void add_springs(double *K, int32_t hbw, const double *sc, int32_t nnode, int32_t ndof)
{
    int64_t n = static_cast<int64_t>(nnode) * ndof;
    for (int64_t k = 0; k < n; k++)
        K[k * hbw] += sc[k];
}

} // namespace torvak
