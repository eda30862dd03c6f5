/* Clears a run of doubles.
 *   buffer  the doubles to clear
 *   count   how many; 0 or less clears nothing */
#include "band.h"

namespace torvak {

void zero_doubles(double *buffer, int64_t count)
{
    for (int64_t i = 0; i < count; i++)
        buffer[i] = 0.0;
}

} // namespace torvak
