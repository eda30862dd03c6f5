/* Matrices of one element: the type code from record elem_no − 1 of eltype
 * (0 = identify it from the model's counts), then that type's routine.
 *   elem_no ... me  as for every element routine (elements.h); eltype holds
 *                   records of eltype_record int32 whose field 0 is the type code
 * Returns the routine's result, 1 when the hook computed the element, or 0.
 * For a code of 0 the hook is asked before identification; an unknown
 * non-zero code ends with 0 once the hook has declined twice. */
#include "elements.h"

namespace torvak {

static element_routine routine_of(int32_t code)
{
    switch (code) {
    case type_plane_truss: return plane_truss_matrices;
    case type_space_truss: return space_truss_matrices;
    case type_beam: return beam_matrices;
    case type_foundation_beam: return foundation_beam_matrices;
    case type_beam_mass: return beam_mass_matrices;
    case type_plane_frame: return plane_frame_matrices;
    case type_plane_frame_mass: return plane_frame_mass_matrices;
    case type_space_frame: return space_frame_matrices;
    case type_plane_triangle: return plane_triangle_matrices;
    case type_scalar_triangle: return scalar_triangle_matrices;
    case type_plane_quad8: return plane_quad8_matrices;
    default: return nullptr;
    }
}

int32_t element_matrices(int32_t elem_no, const double *xy, const int32_t *km,
                         const int32_t *eltype, const double *ep, int32_t nenode, int32_t ncoor,
                         int32_t *elem_ndof, int32_t *elem_nodes, int32_t nepar, double *ke,
                         double *me)
{
    int32_t code = eltype[static_cast<int64_t>(elem_no - 1) * eltype_record];
    for (int32_t pass = 0; pass < 2; pass++) {
        element_routine r = routine_of(code);
        if (r != nullptr)
            return r(elem_no, xy, km, ep, nenode, ncoor, elem_ndof, elem_nodes, nepar, ke, me);
        if (user_element(elem_no, xy, km, ep, nenode, ncoor, elem_ndof, elem_nodes, nepar, ke,
                         me) != 0)
            return 1;
        if (code == 0) {
            code = identify_element(ncoor, *elem_ndof, *elem_nodes, nepar);
            if (code == 0)
                return 0;
        }
    }
    return 0;
}

} // namespace torvak
