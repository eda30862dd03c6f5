/* Plane triangles.
 *
 * plane_triangle_matrices (type 1036): three-node constant-strain triangle
 *   for plane stress, DOFs ux, uy per node; ep columns 1 thickness h,
 *   2 Young's modulus E, 3 Poisson's ratio ν. ke = h·A·Bᵀ·D·B, the 21
 *   entries on and above the diagonal written; me is not written.
 *
 * scalar_triangle_matrices (type 2036): six-node quadratic triangle with one
 *   scalar DOF per node (corners 1, 2, 3, then the mid-sides of 1–2, 2–3,
 *   3–1, taken at the side midpoints); ke is the Laplace stiffness, me[0..5]
 *   minus the element vector of a unit source. ep is not read. The signed
 *   area is kept: a clockwise triangle gives every entry negated.
 *
 * Both return 0, without any message, when the area test fails. */
#include <cmath>

#include "elements.h"

namespace torvak {

int32_t plane_triangle_matrices(TORVAK_ELEMENT_ARGS)
{
    (void)me;
    *elem_nodes = 3;
    *elem_ndof = 2;

    double x[3], y[3];
    element_plane_xy(elem_no, xy, km, nenode, ncoor, 3, x, y);
    const double *p = element_params(elem_no, ep, nepar);
    const double hE = p[1] * p[0], nu = p[2];

    const double b[3] = {y[1] - y[2], y[2] - y[0], y[0] - y[1]};
    const double c[3] = {x[2] - x[1], x[0] - x[2], x[1] - x[0]};
    const double A =
        std::fabs(0.5 * ((x[1] - x[0]) * (y[2] - y[0]) - (y[1] - y[0]) * (x[2] - x[0])));
    const double t = (4 * A) * (1 - nu * nu);
    if (!(std::fabs(t) >= min_area_term)) /* also rejects a NaN */
        return 0;

    const double k = hE / t, mu = (1 - nu) / 2;
    for (int32_t i = 0; i < 3; i++) {
        const int32_t ux = 2 * i, uy = ux + 1;
        for (int32_t j = i; j < 3; j++) {
            const int32_t vx = 2 * j, vy = vx + 1;
            ke[ux * 6 + vx] = k * (b[i] * b[j] + (mu * c[i]) * c[j]);
            ke[uy * 6 + vy] = k * (c[i] * c[j] + (mu * b[i]) * b[j]);
            ke[ux * 6 + vy] = k * ((nu * b[i]) * c[j] + (mu * c[i]) * b[j]);
            if (j > i)
                ke[uy * 6 + vx] = k * ((nu * c[i]) * b[j] + (mu * b[i]) * c[j]);
        }
    }
    return 1;
}

int32_t scalar_triangle_matrices(TORVAK_ELEMENT_ARGS)
{
    (void)ep;
    (void)nepar;
    *elem_nodes = 6;
    *elem_ndof = 1;

    double x[3], y[3];
    element_plane_xy(elem_no, xy, km, nenode, ncoor, 3, x, y);
    /* twice the signed area, positive for counterclockwise corners */
    const double o = (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]);
    if (!(std::fabs(o) >= min_area_term)) /* also rejects a NaN */
        return 0;

    /* side vectors, e_i opposite corner i */
    const double e1x = x[2] - x[1], e1y = y[2] - y[1];
    const double e2x = x[0] - x[2], e2y = y[0] - y[2];
    const double e3x = x[1] - x[0], e3y = y[1] - y[0];
    const double q1 = e1x * e1x + e1y * e1y, q2 = e2x * e2x + e2y * e2y,
                 q3 = e3x * e3x + e3y * e3y;
    const double d12 = e1x * e2x + e1y * e2y, d13 = e1x * e3x + e1y * e3y,
                 d23 = e2x * e3x + e2y * e3y;

    const double side12 = ((2.0 / 3.0) * d12) / o, side23 = ((2.0 / 3.0) * d23) / o,
                 side13 = ((2.0 / 3.0) * d13) / o;
    const double mid = ((2.0 / 3.0) * ((q1 + q2) + q3)) / o;

    /* rows 0..5 = node positions 1..6, entries on and above the diagonal */
    ke[0 * 6 + 0] = q1 / (2 * o);
    ke[1 * 6 + 1] = q2 / (2 * o);
    ke[2 * 6 + 2] = q3 / (2 * o);
    ke[0 * 6 + 1] = (-d12) / (6 * o);
    ke[0 * 6 + 2] = (-d13) / (6 * o);
    ke[1 * 6 + 2] = (-d23) / (6 * o);
    ke[0 * 6 + 3] = side12;
    ke[1 * 6 + 3] = side12;
    ke[1 * 6 + 4] = side23;
    ke[2 * 6 + 4] = side23;
    ke[0 * 6 + 5] = side13;
    ke[2 * 6 + 5] = side13;
    ke[0 * 6 + 4] = 0.0;
    ke[1 * 6 + 5] = 0.0;
    ke[2 * 6 + 3] = 0.0;
    ke[3 * 6 + 3] = mid;
    ke[4 * 6 + 4] = mid;
    ke[5 * 6 + 5] = mid;
    ke[3 * 6 + 4] = ((4.0 / 3.0) * d13) / o;
    ke[3 * 6 + 5] = ((4.0 / 3.0) * d23) / o;
    ke[4 * 6 + 5] = ((4.0 / 3.0) * d12) / o;

    for (int32_t r = 0; r < 3; r++)
        me[r] = 0.0;
    for (int32_t r = 3; r < 6; r++)
        me[r] = (-o) / 6;
    return 1;
}

} // namespace torvak
