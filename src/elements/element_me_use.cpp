/* What an element type puts into me, and the type code the dispatch uses. */
#include "elements.h"

namespace torvak {

/* type_code  element type; returns me_mass_matrix, me_load_vector or
 * me_nothing (also for every unknown code). */
int32_t element_me_use(int32_t type_code)
{
    switch (type_code) {
    case type_beam_mass:
    case type_plane_frame_mass: return me_mass_matrix;
    case type_beam:
    case type_foundation_beam:
    case type_plane_frame:
    case type_scalar_triangle: return me_load_vector;
    default: return me_nothing;
    }
}

/*   elem_no   1-based element number: record elem_no − 1 of eltype
 *   eltype    records of eltype_record int32, field 0 the type code (0 = identify)
 *   ncoor, ndof, nodes, nepar   the model's counts
 * Returns the record's code, or identify_element(...) where that is 0. */
int32_t element_type_code(int32_t elem_no, const int32_t *eltype, int32_t ncoor, int32_t ndof,
                          int32_t nodes, int32_t nepar)
{
    int32_t code = eltype[static_cast<int64_t>(elem_no - 1) * eltype_record];
    if (code == 0)
        code = identify_element(ncoor, ndof, nodes, nepar);
    return code;
}

} // namespace torvak
