/* Where the factorisation refused K, in the caller's numbering.
 *   row        0-based row of the reduced K that the analysis refused, in
 *              the node order it ran
 *   order      order[new] = the caller's 0-based node of the analysis's
 *              node new; NULL when it ran in the caller's order
 *   ran_codes  the support codes in the order the analysis ran
 *   codes      the caller's support codes
 *   nnode, ndof  nodes and DOFs per node
 * Returns the 1-based row among the caller's free DOFs (those of the nodes
 * before the node, then the node's own free DOFs below the DOF), the
 * 1-based node and its 1-based DOF; all 0 when row names no free DOF. */
#include "gateway.h"

#include "band/band.h"

namespace torvak {

refusal_place locate_refusal(int32_t row, const int32_t *order, const int32_t *ran_codes,
                             const int32_t *codes, int32_t nnode, int32_t ndof)
{
    refusal_place where = {0, 0, 0};
    const int32_t g = row >= 0 && ndof > 0 ? free_dof(ran_codes, nnode, ndof, row) : -1;
    if (g < 0)
        return where;
    const int32_t node = order != nullptr ? order[g / ndof] : g / ndof;
    const int32_t p = g % ndof;
    where.row = free_dof_count(codes, node, ndof) + free_dof_count(codes + node, 1, p) + 1;
    where.node = node + 1;
    where.dof = p + 1;
    return where;
}

} // namespace torvak
