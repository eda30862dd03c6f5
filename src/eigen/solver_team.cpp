/* The thread team of one solver call.
 *   threads        1: serial; more: that many (fewer if they cannot be
 *                  started); 0 or less: automatic
 *   n, hbw_k, hbw_m, vectors
 *                  order, half bandwidths of K and M, vectors in a block
 * Automatic: one thread per serial_work of n·max(hbw_k, hbw_m)·vectors, at
 * most one per core the process may use; serial below two shares, where
 * threads cost more in synchronisation than they save. Returns NULL for a
 * serial call, which every kernel takes as a team of one. */
#include "eigen.h"

namespace torvak {

thread_team *solver_team(int32_t threads, int32_t n, int32_t hbw_k, int32_t hbw_m,
                         int32_t vectors)
{
    if (threads <= 0) {
        const int64_t hbw = hbw_k > hbw_m ? hbw_k : hbw_m;
        const int64_t work = static_cast<int64_t>(n) * hbw * (vectors > 1 ? vectors : 1);
        const int64_t shares = work / serial_work;
        const int32_t cores = usable_cores();
        threads = shares < cores ? static_cast<int32_t>(shares) : cores;
        if (threads < 2)
            return nullptr;
    }
    return threads == 1 ? nullptr : thread_team_start(threads);
}

} // namespace torvak
