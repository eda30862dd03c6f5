/* Two-node bars carrying axial force only: plane (type 10) and space
 * (type 110). ke = [B, −B; −B, B] in global directions, written in full;
 * me is not written: a truss has no element mass. */
#include <cmath>

#include "elements.h"

namespace torvak {

/* Writes ke = [B, −B; −B, B] of order 2·nb from the nb × nb block B. */
static void bar_stiffness(const double *B, int32_t nb, double *ke)
{
    int32_t nd = 2 * nb;
    for (int32_t i = 0; i < nd; i++) {
        for (int32_t j = 0; j < nd; j++) {
            double v = B[(i % nb) * nb + (j % nb)];
            ke[i * nd + j] = ((i < nb) == (j < nb)) ? v : -v;
        }
    }
}

/* Type 10: ncoor 2 (x, y), DOFs ux, uy; ep column 1 = EA. Returns 0 for a
 * bar of zero length, else 1. */
int32_t plane_truss_matrices(TORVAK_ELEMENT_ARGS)
{
    (void)me;
    *elem_ndof = 2;
    *elem_nodes = 2;
    const double *pa = element_node_xy(elem_no, xy, km, nenode, ncoor, 0);
    const double *pb = element_node_xy(elem_no, xy, km, nenode, ncoor, 1);
    double dx = pb[0] - pa[0];
    double dy = pb[1] - pa[1];
    double L = std::sqrt(dx * dx + dy * dy);
    if (!element_length_ok(elem_no, L))
        return 0;
    double EA = element_params(elem_no, ep, nepar)[0];
    double c = dx / L;
    double s = dy / L;
    double k11 = ((EA * c) * c) / L;
    double k12 = ((EA * c) * s) / L;
    double k22 = ((EA * s) * s) / L;
    double B[4] = {k11, k12, k12, k22};
    bar_stiffness(B, 2, ke);
    return 1;
}

/* Type 110: ncoor 3 (x, y, z), DOFs ux, uy, uz; ep column 1 = EA. Returns 0
 * for a bar of zero length, else 1. */
int32_t space_truss_matrices(TORVAK_ELEMENT_ARGS)
{
    (void)me;
    *elem_ndof = 3;
    *elem_nodes = 2;
    const double *pa = element_node_xy(elem_no, xy, km, nenode, ncoor, 0);
    const double *pb = element_node_xy(elem_no, xy, km, nenode, ncoor, 1);
    double dx = pb[0] - pa[0];
    double dy = pb[1] - pa[1];
    double dz = pb[2] - pa[2];
    double L = std::sqrt((dx * dx + dy * dy) + dz * dz);
    if (!element_length_ok(elem_no, L))
        return 0;
    double EA = element_params(elem_no, ep, nepar)[0];
    double cos3[3] = {dx / L, dy / L, dz / L};
    double B[9];
    for (int32_t i = 0; i < 3; i++)
        for (int32_t j = 0; j < 3; j++)
            B[i * 3 + j] = ((cos3[i] * cos3[j]) * EA) / L;
    bar_stiffness(B, 3, ke);
    return 1;
}

} // namespace torvak
