/* Clears a run of doubles. */
#include "band.h"

void zero_doubles(double *buffer, int64_t count)
{
    for (int64_t i = 0; i < count; i++)
        buffer[i] = 0.0;
}
