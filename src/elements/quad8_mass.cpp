/* Density mass of the eight-node quadrilateral (type 1416), DOFs ux, uy per
 * node; rho the mass per unit area ρ·h. Per direction
 * Σg wg·|det Jg|·rho·N(g)·N(g)ᵀ over the 3 × 3 Gauss rule (exact for
 * straight sides), lumped by HRZ to the element's mass rho·Σg wg·|det Jg|.
 * The determinant enters by its magnitude, so the mass is positive
 * semi-definite for either orientation of the corners (the stiffness keeps
 * the sign). Never refused, as the stiffness is not: an element of no area
 * has no mass. The arguments are those of density_mass (elements.h). */
#include <cmath>

#include "elements.h"

namespace torvak {

int32_t plane_quad8_mass(TORVAK_MASS_ARGS)
{
    (void)ep;
    (void)nepar;
    constexpr int32_t nodes = 8;
    double ga[gauss_3x3_points], gb[gauss_3x3_points], gw[gauss_3x3_points];
    double X[nodes], Y[nodes], N[nodes], dNa[nodes], dNb[nodes];
    double ms[nodes * nodes], lumped[nodes * nodes];

    gauss_3x3(ga, gb, gw);
    element_plane_xy(elem_no, xy, km, nenode, ncoor, nodes, X, Y);
    for (int32_t i = 0; i < nodes * nodes; i++)
        ms[i] = 0.0;

    double area = 0.0;
    for (int32_t g = 0; g < gauss_3x3_points; g++) {
        quad8_shape(ga[g], gb[g], N);
        quad8_derivatives(ga[g], gb[g], dNa, dNb);
        double J[4];
        const double dA = gw[g] * std::fabs(quad8_jacobian(dNa, dNb, X, Y, J));
        area = area + dA;
        const double f = rho * dA;
        for (int32_t i = 0; i < nodes; i++)
            for (int32_t j = i; j < nodes; j++)
                ms[i * nodes + j] = ms[i * nodes + j] + (f * N[i]) * N[j];
    }
    for (int32_t i = 0; i < nodes; i++)
        for (int32_t j = 0; j < i; j++)
            ms[i * nodes + j] = ms[j * nodes + i];

    if (kind == mass_lumped) {
        hrz_diagonal(ms, nodes, rho * area, lumped);
        spread_directions(lumped, nodes, 2, me);
    } else {
        spread_directions(ms, nodes, 2, me);
    }
    return 1;
}

} // namespace torvak
