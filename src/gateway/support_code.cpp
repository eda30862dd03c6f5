/* Support code of one node from its support conditions.
 *
 *   kr_values  condition of DOF k (0-based) at kr_values[k·stride]
 *   stride     distance between the conditions of two successive DOFs
 *   ndof       DOFs of the node, at most max_node_dofs (one decimal digit
 *              per DOF)
 *
 * A DOF is supported only when its value is exactly +1.0; the code collects
 * the 1-based numbers of the supported DOFs as decimal digits, ascending
 * (DOFs 1 and 3 give 13), and is 0 for a free node. */
#include "gateway.h"

namespace torvak {

int32_t support_code(const double *kr_values, int64_t stride, int32_t ndof)
{
    int32_t code = 0;
    for (int32_t k = 0; k < ndof; k++)
        if (kr_values[k * stride] == 1.0)
            code = code * 10 + (k + 1);
    return code;
}

} // namespace torvak
