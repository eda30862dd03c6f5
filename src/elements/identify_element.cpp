/* Element type from the model's counts.
 *   ncoor   coordinates per node
 *   ndof    DOFs per node
 *   nodes   nodes per element
 *   nepar   parameters per element
 * Returns the type code whose counts match all four exactly, or 0. */
#include "elements.h"

namespace torvak {

int32_t identify_element(int32_t ncoor, int32_t ndof, int32_t nodes, int32_t nepar)
{
    /* ncoor, ndof, nodes, nepar, type code */
    /* laid out by hand as the matrix it holds */
    // clang-format off
    static const int32_t table[element_type_count][5] = {
        {1, 2, 2, 2, type_beam_mass},
        {1, 2, 2, 3, type_beam},
        {1, 2, 2, 4, type_foundation_beam},
        {2, 1, 6, 0, type_scalar_triangle},
        {2, 2, 2, 1, type_plane_truss},
        {2, 2, 3, 3, type_plane_triangle},
        {2, 2, 8, 3, type_plane_quad8},
        {2, 3, 2, 3, type_plane_frame_mass},
        {2, 3, 2, 4, type_plane_frame},
        {3, 3, 2, 1, type_space_truss},
        {3, 6, 2, 6, type_space_frame},
    };
    // clang-format on
    for (int32_t r = 0; r < element_type_count; r++) {
        const int32_t *t = table[r];
        if (t[0] == ncoor && t[1] == ndof && t[2] == nodes && t[3] == nepar)
            return t[4];
    }
    return 0;
}

} // namespace torvak
