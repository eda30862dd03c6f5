/* Two-node beams on a line (ncoor 1), DOFs w, θ per node:
 *   type 15     beam stiffness; me = nodal loads of a linear line load
 *   type 17     beam plus elastic foundation; me = the same line loads
 *   type 10015  beam stiffness; me = consistent mass matrix
 * L = |xb − xa|, so a beam given right to left gets the same matrices.
 * Matrices are written in full (both triangles). */
#include <cmath>

#include "elements.h"

namespace torvak {

/* Reads node coordinates xa, xb of element elem_no and returns L. */
static double beam_length(int32_t elem_no, const double *xy, const int32_t *km, int32_t nenode,
                          int32_t ncoor)
{
    double xa = element_node_xy(elem_no, xy, km, nenode, ncoor, 0)[0];
    double xb = element_node_xy(elem_no, xy, km, nenode, ncoor, 1)[0];
    return std::fabs(xb - xa);
}

/* Bending stiffness with a = EI/L³, b = a·L, d = b·L. */
static void beam_stiffness(double EI, double L, double *ke)
{
    double a = EI / ((L * L) * L);
    double b = a * L;
    double d = b * L;
    /* laid out by hand as the matrix it holds */
    // clang-format off
    double u[10] = {12 * a, 6 * b, -12 * a, 6 * b,
                    4 * d,  -6 * b, 2 * d,
                    12 * a, -6 * b,
                    4 * d};
    // clang-format on
    store_symmetric(u, 4, ke);
}

/* Type 15: ep columns EI, q1, q2. Returns 0 for zero length, else 1. */
int32_t beam_matrices(TORVAK_ELEMENT_ARGS)
{
    *elem_ndof = 2;
    *elem_nodes = 2;
    double L = beam_length(elem_no, xy, km, nenode, ncoor);
    if (!element_length_ok(elem_no, L))
        return 0;
    const double *p = element_params(elem_no, ep, nepar);
    beam_stiffness(p[0], L, ke);
    line_load(p[1], p[2], L, me);
    return 1;
}

/* Type 17: ep columns EI, q1, q2, foundation modulus k. Returns 0 for zero
 * length, else 1. */
int32_t foundation_beam_matrices(TORVAK_ELEMENT_ARGS)
{
    *elem_ndof = 2;
    *elem_nodes = 2;
    double L = beam_length(elem_no, xy, km, nenode, ncoor);
    if (!element_length_ok(elem_no, L))
        return 0;
    const double *p = element_params(elem_no, ep, nepar);
    double a = p[0] / ((L * L) * L);
    double f = (p[3] * L) * (1.0 / 420.0);
    /* laid out by hand as the matrix it holds */
    // clang-format off
    double u[10] = {12 * a + 156 * f,
                    L * (6 * a + 22 * f),
                    54 * f - 12 * a,
                    6 * (a * L) - 13 * (f * L),
                    ((4 * L) * L) * (a + f),
                    L * (13 * f - 6 * a),
                    (2 * (a * L)) * L - (3 * (f * L)) * L,
                    12 * a + 156 * f,
                    -6 * (a * L) - 22 * (f * L),
                    ((4 * L) * L) * (a + f)};
    // clang-format on
    store_symmetric(u, 4, ke);
    line_load(p[1], p[2], L, me);
    return 1;
}

/* Type 10015: ep columns EI, mass per unit length μ. Returns 0 for zero
 * length, else 1. */
int32_t beam_mass_matrices(TORVAK_ELEMENT_ARGS)
{
    *elem_ndof = 2;
    *elem_nodes = 2;
    double L = beam_length(elem_no, xy, km, nenode, ncoor);
    if (!element_length_ok(elem_no, L))
        return 0;
    const double *p = element_params(elem_no, ep, nepar);
    beam_stiffness(p[0], L, ke);
    beam_consistent_mass(p[1], L, me);
    return 1;
}

} // namespace torvak
