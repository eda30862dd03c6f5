/* Element mass from a density, for the types that carry no mass of their
 * own: the type's density mass routine by its code.
 *   type_code  element type (elements.h)
 *   the others as listed with TORVAK_MASS_ARGS (elements.h)
 * Returns the routine's result (1, or 0 for an element refused as its
 * stiffness routine refuses it), or 0 for a kind other than mass_consistent
 * and mass_lumped and for a type without a density mass: 10015 and 10020
 * (their mass comes with the stiffness), user elements and unknown codes. */
#include "elements.h"

namespace torvak {

typedef int32_t (*mass_routine)(TORVAK_MASS_ARGS);

static mass_routine mass_routine_of(int32_t code)
{
    switch (code) {
    case type_plane_truss: return plane_truss_mass;
    case type_space_truss: return space_truss_mass;
    case type_beam:
    case type_foundation_beam: return beam_density_mass;
    case type_plane_frame: return plane_frame_density_mass;
    case type_space_frame: return space_frame_density_mass;
    case type_plane_triangle: return plane_triangle_mass;
    case type_scalar_triangle: return scalar_triangle_mass;
    case type_plane_quad8: return plane_quad8_mass;
    default: return nullptr;
    }
}

int32_t has_density_mass(int32_t type_code)
{
    return mass_routine_of(type_code) != nullptr ? 1 : 0;
}

int32_t density_mass(int32_t type_code, TORVAK_MASS_ARGS)
{
    mass_routine r = mass_routine_of(type_code);
    if (r == nullptr || (kind != mass_consistent && kind != mass_lumped))
        return 0;
    return r(elem_no, xy, km, ep, nenode, ncoor, nepar, rho, kind, me);
}

} // namespace torvak
