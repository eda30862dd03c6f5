/* Density masses of the triangles.
 *
 * plane_triangle_mass (type 1036): DOFs ux, uy per node; rho the mass per
 *   unit area ρ·h. Per direction ρA/12 · [2 1 1; 1 2 1; 1 1 2], lumped ρA/3
 *   (the row sums). Refused, as by the stiffness, when 4A·(1 − ν²) with ν
 *   from ep column 3 is below min_area_term or NaN.
 *
 * scalar_triangle_mass (type 2036): one DOF per node, corners 1, 2, 3 then
 *   the mid-sides of 1–2, 2–3, 3–1 (taken at the side midpoints, as by the
 *   stiffness); rho the coefficient of the mass term. ∫ rho·Ni·Nj dA with
 *   the quadratic shape functions by the seven-point rule (exact: degree 4),
 *   lumped by HRZ: ρA/19 at each corner, 16ρA/57 at each mid-side. Refused,
 *   as by the stiffness, when twice the area is below min_area_term or NaN.
 *   The mass takes the area's magnitude: unlike the stiffness it is not
 *   negated for clockwise corners.
 *
 * The arguments are those of density_mass (elements.h); a refusal returns 0
 * without a message. */
#include <cmath>

#include "elements.h"

namespace torvak {

int32_t plane_triangle_mass(TORVAK_MASS_ARGS)
{
    double x[3], y[3], ms[9];
    element_plane_xy(elem_no, xy, km, nenode, ncoor, 3, x, y);
    const double nu = element_params(elem_no, ep, nepar)[2];
    const double A =
        std::fabs(0.5 * ((x[1] - x[0]) * (y[2] - y[0]) - (y[1] - y[0]) * (x[2] - x[0])));
    const double t = (4 * A) * (1 - nu * nu);
    if (!(std::fabs(t) >= min_area_term))
        return 0;
    linear_simplex_mass(rho * A, 3, kind, ms);
    spread_directions(ms, 3, 2, me);
    return 1;
}

int32_t scalar_triangle_mass(TORVAK_MASS_ARGS)
{
    (void)ep;
    (void)nepar;
    double x[3], y[3];
    double l1[triangle_7_points], l2[triangle_7_points], l3[triangle_7_points];
    double w[triangle_7_points], ms[36];
    element_plane_xy(elem_no, xy, km, nenode, ncoor, 3, x, y);
    const double o = (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]);
    if (!(std::fabs(o) >= min_area_term))
        return 0;
    const double total = rho * (std::fabs(o) / 2);

    triangle_7point(l1, l2, l3, w);
    for (int32_t i = 0; i < 36; i++)
        ms[i] = 0.0;
    for (int32_t g = 0; g < triangle_7_points; g++) {
        const double a = l1[g], b = l2[g], c = l3[g];
        const double N[6] = {a * (2 * a - 1), b * (2 * b - 1), c * (2 * c - 1),
                             (4 * a) * b,     (4 * b) * c,     (4 * c) * a};
        const double f = total * w[g];
        for (int32_t i = 0; i < 6; i++)
            for (int32_t j = i; j < 6; j++)
                ms[i * 6 + j] = ms[i * 6 + j] + (f * N[i]) * N[j];
    }
    for (int32_t i = 0; i < 6; i++)
        for (int32_t j = 0; j < i; j++)
            ms[i * 6 + j] = ms[j * 6 + i];

    if (kind == mass_lumped)
        hrz_diagonal(ms, 6, total, me);
    else
        for (int32_t i = 0; i < 36; i++)
            me[i] = ms[i];
    return 1;
}

} // namespace torvak
