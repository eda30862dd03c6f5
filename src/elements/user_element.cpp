/* Hook for further element types. None is supplied: it declines every
 * element and leaves all arguments untouched. */
#include "elements.h"

int32_t user_element(int32_t, const double *, const int32_t *, const double *, int32_t,
                     int32_t, int32_t *, int32_t *, int32_t, double *, double *)
{
    return 0;
}
