/* Density mass of the space frame member (type 120), DOFs ux, uy, uz, θx,
 * θy, θz per node in global directions, turned from local axes exactly like
 * the stiffness (space_frame_axes.cpp). Local parts, rho the mass per unit
 * length μ:
 *   axial u        μL/6 · [2 1; 1 2], lumped μL/2
 *   torsion θx     J·L/6 · [2 1; 1 2], lumped J·L/2, with the polar mass
 *                  moment J = μ·(Iy + Iz)/A per unit length (polar radius of
 *                  gyration from ep columns 3 Iy, 4 Iz and 6 A)
 *   bending v, θz  and w, θy: the Hermite beam mass, lumped by HRZ
 *                  (beam_mass.cpp); in the x–z plane the couplings of w and
 *                  θy are negated, as θy = −dw/dx in the stiffness
 * The lumped matrix is diagonal in the local axes; in global directions its
 * translations stay diagonal (μL/2 in every direction) and each node's
 * rotations form a 3 × 3 block.
 * The arguments are those of density_mass (elements.h). Returns 0 for a
 * member shorter than min_element_length (no message: the stiffness routine
 * reports it) and for an A that leaves (Iy + Iz)/A not finite. */
#include <cmath>

#include "elements.h"

namespace torvak {

static constexpr int32_t nd = 12; /* two nodes of six DOFs */

/* Places the 2 × 2 matrix p on the local DOFs a, b of m. */
static void place_pair(double *m, int32_t a, int32_t b, const double *p)
{
    m[a * nd + a] = p[0];
    m[a * nd + b] = p[1];
    m[b * nd + a] = p[2];
    m[b * nd + b] = p[3];
}

/* Places the 4 × 4 beam matrix h (w, θ per node) on the local DOFs
 * w1, t1, w2, t2 of m; with flip the rotations enter negated. */
static void place_bending(double *m, int32_t w1, int32_t t1, int32_t w2, int32_t t2,
                          const double *h, bool flip)
{
    const int32_t dof[4] = {w1, t1, w2, t2};
    const double sign[4] = {1.0, flip ? -1.0 : 1.0, 1.0, flip ? -1.0 : 1.0};
    for (int32_t i = 0; i < 4; i++)
        for (int32_t j = 0; j < 4; j++)
            m[dof[i] * nd + dof[j]] = (sign[i] * sign[j]) * h[i * 4 + j];
}

/* The lumped mass in global directions: t on every translation (the same
 * in every direction, so it needs no turn) and per node the rotary block
 * Rᵀ·diag(twist, rotary, rotary)·R, upper triangle computed and mirrored. */
static void lumped_to_global(const double *R, double t, double twist, double rotary, double *me)
{
    const double D[3] = {twist, rotary, rotary};
    double B[9];
    for (int32_t i = 0; i < 3; i++)
        for (int32_t j = i; j < 3; j++) {
            double s = 0.0;
            for (int32_t k = 0; k < 3; k++)
                s = s + (R[k * 3 + i] * D[k]) * R[k * 3 + j];
            B[i * 3 + j] = s;
            B[j * 3 + i] = s;
        }
    for (int32_t i = 0; i < nd * nd; i++)
        me[i] = 0.0;
    for (int32_t n = 0; n < nd; n += 6)
        for (int32_t i = 0; i < 3; i++) {
            me[(n + i) * nd + n + i] = t;
            for (int32_t j = 0; j < 3; j++)
                me[(n + 3 + i) * nd + n + 3 + j] = B[i * 3 + j];
        }
}

int32_t space_frame_density_mass(TORVAK_MASS_ARGS)
{
    double d[3];
    const double L = member_length(elem_no, xy, km, nenode, ncoor, 3, d);
    if (!(L >= min_element_length))
        return 0;
    const double *p = element_params(elem_no, ep, nepar);
    const double gyration = (p[2] + p[3]) / p[5];
    if (!std::isfinite(gyration))
        return 0;

    double m[nd * nd], axial[4], torsion[4], bending[16], R[9];
    linear_simplex_mass(rho * L, 2, kind, axial);
    linear_simplex_mass((rho * gyration) * L, 2, kind, torsion);
    space_frame_axes(d, L, R);
    if (kind == mass_lumped) {
        beam_lumped_mass(rho, L, bending);
        lumped_to_global(R, axial[0], torsion[0], bending[5], me);
        return 1;
    }

    for (int32_t i = 0; i < nd * nd; i++)
        m[i] = 0.0;
    beam_consistent_mass(rho, L, bending);
    place_pair(m, 0, 6, axial);
    place_pair(m, 3, 9, torsion);
    place_bending(m, 1, 5, 7, 11, bending, false); /* local x–y: v, θz */
    place_bending(m, 2, 4, 8, 10, bending, true);  /* local x–z: w, θy */
    space_frame_to_global(R, m, me);
    return 1;
}

} // namespace torvak
