/* Parameters of one element.
 *   elem_no  1-based element number: the row of ep
 *   ep       element parameters, rows of nepar values
 *   nepar    row stride of ep
 * Returns the element's row of ep. */
#include "elements.h"

namespace torvak {

const double *element_params(int32_t elem_no, const double *ep, int32_t nepar)
{
    return ep + static_cast<int64_t>(elem_no - 1) * nepar;
}

} // namespace torvak
