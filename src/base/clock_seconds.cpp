/* Processor clock in seconds: the tick count times 0.001 where the clock
 * ticks 1000 times a second, otherwise the tick count divided by its rate. */
#include "base.h"

#include <ctime>

namespace torvak {

double clock_seconds(void)
{
    double ticks = static_cast<double>(std::clock());
    if (CLOCKS_PER_SEC == 1000)
        return ticks * 0.001;
    return ticks / static_cast<double>(CLOCKS_PER_SEC);
}

} // namespace torvak
