/* Two-node plane frame members, DOFs ux, uy, θ per node in global
 * directions:
 *   type 20     frame stiffness; me = nodal loads of a transverse line load
 *   type 10020  frame stiffness; me = consistent mass (axial and bending)
 * Matrices are written in full (both triangles). */
#include <cmath>

#include "elements.h"

namespace torvak {

/* Geometry of element elem_no: length L, cosine c and sine s. */
struct frame_geometry {
    double L, c, s;
};

/* Fills L, c = dx/L and s = dy/L of element elem_no, whatever L is (for a
 * zero L, c and s are not finite), and returns L for the length test. */
static double frame_length(int32_t elem_no, const double *xy, const int32_t *km, int32_t nenode,
                           int32_t ncoor, frame_geometry *g)
{
    const double *pa = element_node_xy(elem_no, xy, km, nenode, ncoor, 0);
    const double *pb = element_node_xy(elem_no, xy, km, nenode, ncoor, 1);
    double dx = pb[0] - pa[0];
    double dy = pb[1] - pa[1];
    g->L = std::sqrt(dx * dx + dy * dy);
    g->c = dx / g->L;
    g->s = dy / g->L;
    return g->L;
}

/* Frame stiffness; the axial part enters through m = L²·EA/EI (a·m = EA/L). */
static void frame_stiffness(double EI, double EA, const frame_geometry *g, double *ke)
{
    double L = g->L, c = g->c, s = g->s;
    double a = EI / ((L * L) * L);
    double m = ((L * L) * EA) / EI;
    double k11 = a * (m * (c * c) + 12 * (s * s));
    double k12 = ((a * (m - 12)) * s) * c;
    double k13 = ((-6 * a) * s) * L;
    double k22 = a * (m * (s * s) + 12 * (c * c));
    double k23 = ((6 * a) * c) * L;
    double k33 = (4 * a) * (L * L);
    /* laid out by hand as the matrix it holds */
    // clang-format off
    double u[21] = {k11, k12,  k13,  -k11, -k12, k13,
                    k22, k23,  -k12, -k22, k23,
                    k33, -k13, -k23, 0.5 * k33,
                    k11, k12,  -k13,
                    k22, -k23,
                    k33};
    // clang-format on
    store_symmetric(u, 6, ke);
}

/* Type 20: ep columns EI, EA, q1, q2; the load acts in direction (−s, c).
 * Returns 0 for zero length, else 1. */
int32_t plane_frame_matrices(TORVAK_ELEMENT_ARGS)
{
    *elem_ndof = 3;
    *elem_nodes = 2;
    frame_geometry g;
    if (!element_length_ok(elem_no, frame_length(elem_no, xy, km, nenode, ncoor, &g)))
        return 0;
    const double *p = element_params(elem_no, ep, nepar);
    frame_stiffness(p[0], p[1], &g, ke);
    double f[4];
    line_load(p[2], p[3], g.L, f);
    me[0] = -g.s * f[0];
    me[1] = g.c * f[0];
    me[2] = f[1];
    me[3] = -g.s * f[2];
    me[4] = g.c * f[2];
    me[5] = f[3];
    return 1;
}

/* Type 10020: ep columns EI, EA, mass per unit length μ. Returns 0 for zero
 * length, else 1. */
int32_t plane_frame_mass_matrices(TORVAK_ELEMENT_ARGS)
{
    *elem_ndof = 3;
    *elem_nodes = 2;
    frame_geometry g;
    if (!element_length_ok(elem_no, frame_length(elem_no, xy, km, nenode, ncoor, &g)))
        return 0;
    const double *p = element_params(elem_no, ep, nepar);
    frame_stiffness(p[0], p[1], &g, ke);
    plane_frame_consistent_mass(p[2], g.L, g.c, g.s, me);
    return 1;
}

} // namespace torvak
