/* Band position of the entry between two global DOFs. */
#include "band.h"

int64_t band_index(int32_t a, int32_t b, int32_t hbw)
{
    int64_t lo = a < b ? a : b;
    int64_t hi = a < b ? b : a;
    return hi + lo * (static_cast<int64_t>(hbw) - 1);
}
