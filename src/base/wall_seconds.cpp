/* Wall-clock time in seconds from a monotonic clock: the durations that
 * info hands out. The processor clock of the report sums the time of every
 * thread and so runs ahead of the wall on a thread team. */
#include "base.h"

#include <chrono>

namespace torvak {

double wall_seconds(void)
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration<double>(now).count();
}

} // namespace torvak
