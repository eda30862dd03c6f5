/* Band position of the entry between two global DOFs.
 *   a, b  0-based global DOFs, in either order; |a − b| < hbw
 *   hbw   half bandwidth (row stride of the band)
 * Returns min·hbw + (max − min), written as max + min·(hbw − 1), in 64 bits. */
#include "band.h"

namespace torvak {

int64_t band_index(int32_t a, int32_t b, int32_t hbw)
{
    int64_t lo = a < b ? a : b;
    int64_t hi = a < b ? b : a;
    return hi + lo * (static_cast<int64_t>(hbw) - 1);
}

} // namespace torvak
