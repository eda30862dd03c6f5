/* Density masses of the two-node line types without a mass of their own:
 *   types 10, 110  bars, DOFs ux, uy (, uz) per node: per direction
 *                  μL/6 · [2 1; 1 2], lumped μL/2
 *   types 15, 17   beams, DOFs w, θ per node: the Hermite mass of type 10015,
 *                  lumped by HRZ (beam_mass.cpp)
 *   type 20        plane frame, DOFs ux, uy, θ per node in global directions:
 *                  the consistent mass of type 10020; lumped μL/2 on both
 *                  translations (the same in every direction, so no turn is
 *                  needed) and the beam's HRZ rotary term μL³/78
 * The arguments are those of density_mass (elements.h); rho is the mass per
 * unit length μ. A member shorter than min_element_length is refused (0)
 * without a message: its stiffness routine has reported it already. */
#include "elements.h"

namespace torvak {

/* Bar with ncomp translations per node. */
static int32_t bar_mass(int32_t ncomp, int32_t elem_no, const double *xy, const int32_t *km,
                        int32_t nenode, int32_t ncoor, double rho, int32_t kind, double *me)
{
    double d[3], ms[4];
    const double L = member_length(elem_no, xy, km, nenode, ncoor, ncomp, d);
    if (!(L >= min_element_length))
        return 0;
    linear_simplex_mass(rho * L, 2, kind, ms);
    spread_directions(ms, 2, ncomp, me);
    return 1;
}

int32_t plane_truss_mass(TORVAK_MASS_ARGS)
{
    (void)ep;
    (void)nepar;
    return bar_mass(2, elem_no, xy, km, nenode, ncoor, rho, kind, me);
}

int32_t space_truss_mass(TORVAK_MASS_ARGS)
{
    (void)ep;
    (void)nepar;
    return bar_mass(3, elem_no, xy, km, nenode, ncoor, rho, kind, me);
}

int32_t beam_density_mass(TORVAK_MASS_ARGS)
{
    (void)ep;
    (void)nepar;
    double d[1];
    const double L = member_length(elem_no, xy, km, nenode, ncoor, 1, d);
    if (!(L >= min_element_length))
        return 0;
    if (kind == mass_lumped)
        beam_lumped_mass(rho, L, me);
    else
        beam_consistent_mass(rho, L, me);
    return 1;
}

int32_t plane_frame_density_mass(TORVAK_MASS_ARGS)
{
    (void)ep;
    (void)nepar;
    double d[2];
    const double L = member_length(elem_no, xy, km, nenode, ncoor, 2, d);
    if (!(L >= min_element_length))
        return 0;
    if (kind != mass_lumped) {
        plane_frame_consistent_mass(rho, L, d[0] / L, d[1] / L, me);
        return 1;
    }
    double b[16];
    beam_lumped_mass(rho, L, b);
    for (int32_t i = 0; i < 36; i++)
        me[i] = 0.0;
    for (int32_t n = 0; n < 2; n++) {
        const int32_t u = 3 * n, w = 2 * n; /* ux of the frame, w of the beam */
        me[u * 6 + u] = b[w * 4 + w];
        me[(u + 1) * 6 + u + 1] = b[w * 4 + w];
        me[(u + 2) * 6 + u + 2] = b[(w + 1) * 4 + w + 1];
    }
    return 1;
}

} // namespace torvak
