/* Hook for further element types. None is supplied: it declines every
 * element and leaves all arguments untouched. */
#include "elements.h"

namespace torvak {

int32_t user_element(TORVAK_ELEMENT_ARGS)
{
    (void)elem_no;
    (void)xy;
    (void)km;
    (void)ep;
    (void)nenode;
    (void)ncoor;
    (void)elem_ndof;
    (void)elem_nodes;
    (void)nepar;
    (void)ke;
    (void)me;
    return 0;
}

} // namespace torvak
