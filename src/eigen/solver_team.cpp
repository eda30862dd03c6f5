/* The thread count and the thread team of one solver call.
 *   threads        1: serial; more: that many, at most the cores the process
 *                  may use (usable_cores; fewer if they cannot be started);
 *                  0 or less: automatic
 *   n, hbw_k, hbw_m, vectors
 *                  order, half bandwidths of K and M, vectors in a block
 * Automatic: one thread per serial_work of n·max(hbw_k, hbw_m)·vectors, at
 * most one per core that is idle now (idle_cores: cores that other running
 * tasks hold are not taken, so that a loaded machine or parallel workers
 * each running a solver are not oversubscribed); serial below two shares,
 * where threads cost more in synchronisation than they save. The results
 * are the same bits for every count. solver_team returns NULL for a serial
 * call, which every kernel takes as a team of one. */
#include "eigen.h"

namespace torvak {

int32_t solver_threads(int32_t threads, int32_t n, int32_t hbw_k, int32_t hbw_m,
                       int32_t vectors)
{
    if (threads >= 1) {
        const int32_t cores = usable_cores();
        return threads < cores ? threads : cores;
    }
    const int64_t hbw = hbw_k > hbw_m ? hbw_k : hbw_m;
    const int64_t work = static_cast<int64_t>(n) * hbw * (vectors > 1 ? vectors : 1);
    const int64_t shares = work / serial_work;
    if (shares < 2)
        return 1;
    const int32_t idle = idle_cores();
    return shares < idle ? static_cast<int32_t>(shares) : idle;
}

thread_team *solver_team(int32_t threads, int32_t n, int32_t hbw_k, int32_t hbw_m,
                         int32_t vectors)
{
    const int32_t count = solver_threads(threads, n, hbw_k, hbw_m, vectors);
    return count <= 1 ? nullptr : thread_team_start(count);
}

} // namespace torvak
