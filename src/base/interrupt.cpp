/* The interrupt poll: how a long call learns that the user wants it to stop.
 * The host adapter installs the poll; the plain core has none and is never
 * interrupted. Once the poll has answered yes, the answer stays until
 * interrupt_reset, so that every phase of the call sees it. */
#include "base.h"

namespace torvak {

static interrupt_poll poll_function = nullptr;
static int32_t latched = 0;

void set_interrupt_poll(interrupt_poll poll) { poll_function = poll; }

void interrupt_reset(void) { latched = 0; }

int32_t interrupt_requested(void)
{
    if (latched == 0 && poll_function != nullptr && poll_function() != 0)
        latched = 1;
    return latched;
}

int32_t interrupt_latched(void) { return latched; }

int32_t interrupt_after(int64_t *work, int64_t units)
{
    *work += units;
    if (*work < interrupt_work)
        return 0;
    *work = 0;
    return interrupt_requested();
}

} // namespace torvak
