/* Mass matrices of the two-node Hermite beam, DOFs w and θ = dw/dx per node
 * (the convention of the beam stiffness: the rigid rotation (0, 1, L, 1) is
 * free of stress), and the consistent mass of the plane frame member.
 *
 * Lumped: μL/2 on each deflection and μL³/78 on each rotation. This is the
 * HRZ diagonal of the consistent matrix: its diagonal (156, 4L², 156, 4L²)
 * · μL/420 scaled by the member's mass μL over the translational part of the
 * diagonal, 312 · μL/420. The rotary term is kept, not dropped: it is
 * positive, so M stays positive definite and the rotations do not become
 * massless DOFs with infinite frequencies, and HRZ is the rule by which the
 * six-node triangle and the eight-node quadrilateral are lumped too. */
#include "elements.h"

namespace torvak {

/* Consistent mass μL/420 · [156 22L 54 −13L; 4L² 13L −3L²; 156 −22L; 4L²].
 *   mu  mass per unit length;  L  length
 *   me  out: 4 × 4 row-major, DOFs w, θ of node a, then of node b */
void beam_consistent_mass(double mu, double L, double *me)
{
    double r = (mu * L) * (1.0 / 420.0);
    double u = r * L;
    /* laid out by hand as the matrix it holds */
    // clang-format off
    double m[10] = {156 * r, 22 * u,      54 * r,  -13 * u,
                    (4 * u) * L, 13 * u,  (-3 * u) * L,
                    156 * r, -22 * u,
                    (4 * u) * L};
    // clang-format on
    store_symmetric(m, 4, me);
}

/* Lumped (HRZ) mass diag(μL/2, μL³/78, μL/2, μL³/78).
 *   mu, L, me  as for beam_consistent_mass; all 16 entries written */
void beam_lumped_mass(double mu, double L, double *me)
{
    const double t = (mu * L) / 2;
    const double r = (((mu * L) * L) * L) / 78;
    for (int32_t i = 0; i < 16; i++)
        me[i] = 0.0;
    me[0] = t;
    me[5] = r;
    me[10] = t;
    me[15] = r;
}

/* Consistent mass of a plane frame member in global directions: axial
 * μL/6 · [2 1; 1 2] and the transverse Hermite mass, turned by (c, s).
 *   mu  mass per unit length;  L  length;  c, s  cosine and sine of the axis
 *   me  out: 6 × 6 row-major, DOFs ux, uy, θ of node a, then of node b */
void plane_frame_consistent_mass(double mu, double L, double c, double s, double *me)
{
    double F = (mu * L) * (1.0 / 420.0);
    double ss = s * s, cc = c * c, sc = s * c;
    /* laid out by hand as the matrix it holds */
    // clang-format off
    double u[21] = {F * (156 * ss + 140 * cc), -((16 * F) * sc), ((-22 * F) * s) * L,
                    F * (54 * ss + 70 * cc),   (16 * F) * sc,    ((13 * F) * s) * L,
                    F * (140 * ss + 156 * cc), ((22 * F) * c) * L, (16 * F) * sc,
                    F * (70 * ss + 54 * cc),   ((-13 * F) * c) * L,
                    ((4 * F) * L) * L,         ((-13 * F) * s) * L, ((13 * F) * c) * L,
                    ((-3 * F) * L) * L,
                    F * (156 * ss + 140 * cc), -((16 * F) * sc),  ((22 * F) * s) * L,
                    F * (140 * ss + 156 * cc), ((-22 * F) * c) * L,
                    ((4 * F) * L) * L};
    // clang-format on
    store_symmetric(u, 6, me);
}

} // namespace torvak
