/* Space frame member (type 120): two nodes, six DOFs each (ux, uy, uz, θx,
 * θy, θz), axial force, torsion and bending in the local x–y and x–z planes.
 * ke = Tᵀ·k·T with the local stiffness k and the block-diagonal rotation T.
 * No element mass: me is not written (density_mass gives one).
 *
 *   ep columns: 1 E, 2 G, 3 Iy (bending in local x–z), 4 Iz (bending in
 *   local x–y), 5 It, 6 A.
 *   Local axes: ex along the member; ey = global z × ex normalised, or the
 *   global y axis when the horizontal projection D of ex is below
 *   vertical_tolerance (a member parallel to global z); ez = ex × ey
 *   (space_frame_axes.cpp).
 * Returns 1, or 0 for a member shorter than min_element_length (reported). */
#include <cmath>

#include "elements.h"

namespace torvak {

static constexpr int32_t nd = 12; /* order of ke: two nodes of six DOFs */

/* Axial or torsional pair of DOFs a < b of the local stiffness k: v on both
 * diagonals, −v between them. */
static void axial_pair(double *k, int32_t a, int32_t b, double v)
{
    k[a * nd + a] = v;
    k[b * nd + b] = v;
    k[a * nd + b] = -v;
}

/* Bending in one local plane: deflections w1 < w2 and rotations t1 < t2 of the
 * two nodes, stiffness EI; L2 = L², L3 = L²·L. The deflection–rotation
 * couplings are negated when flip is set, as the right-hand rotation about
 * local y turns against the deflection along local z. Upper triangle only. */
static void bending_block(double *k, int32_t w1, int32_t t1, int32_t w2, int32_t t2, double EI,
                          double L, double L2, double L3, bool flip)
{
    const double a = (EI * 12) / L3;
    const double b = flip ? -((EI * 6) / L2) : (EI * 6) / L2;
    k[w1 * nd + w1] = a;
    k[w2 * nd + w2] = a;
    k[w1 * nd + w2] = -a;
    k[w1 * nd + t1] = b;
    k[w1 * nd + t2] = b;
    k[t1 * nd + w2] = -b;
    k[w2 * nd + t2] = -b;
    k[t1 * nd + t1] = (EI * 4) / L;
    k[t2 * nd + t2] = (EI * 4) / L;
    k[t1 * nd + t2] = (EI * 2) / L;
}

int32_t space_frame_matrices(TORVAK_ELEMENT_ARGS)
{
    double k[nd * nd], R[9];
    (void)me;
    *elem_nodes = 2;
    *elem_ndof = 6;
    for (int32_t i = 0; i < nd * nd; i++)
        k[i] = 0.0;

    const double *xa = element_node_xy(elem_no, xy, km, nenode, ncoor, 0);
    const double *xb = element_node_xy(elem_no, xy, km, nenode, ncoor, 1);
    const double *p = element_params(elem_no, ep, nepar);
    const double E = p[0], G = p[1], Iy = p[2], Iz = p[3], It = p[4], A = p[5];
    const double EA = E * A, EIy = E * Iy, EIz = E * Iz, GIt = G * It;

    const double dx = xb[0] - xa[0], dy = xb[1] - xa[1], dz = xb[2] - xa[2];
    const double L = std::sqrt((dx * dx + dy * dy) + dz * dz);
    if (!element_length_ok(elem_no, L))
        return 0;

    const double d[3] = {dx, dy, dz};
    space_frame_axes(d, L, R);

    /* local stiffness, upper triangle, then mirrored */
    const double L2 = L * L, L3 = L2 * L;
    axial_pair(k, 0, 6, EA / L);
    bending_block(k, 1, 5, 7, 11, EIz, L, L2, L3, false); /* local x–y: v, θz */
    bending_block(k, 2, 4, 8, 10, EIy, L, L2, L3, true);  /* local x–z: w, θy */
    axial_pair(k, 3, 9, GIt / L);                         /* torsion θx */
    for (int32_t i = 0; i < nd - 1; i++)
        for (int32_t j = i + 1; j < nd; j++)
            k[j * nd + i] = k[i * nd + j];

    space_frame_to_global(R, k, ke);
    return 1;
}

} // namespace torvak
