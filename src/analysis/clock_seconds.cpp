/* Processor clock in seconds. */
#include "analysis.h"

#include <ctime>

double clock_seconds(void)
{
    return static_cast<double>(std::clock()) / static_cast<double>(CLOCKS_PER_SEC);
}
