/* The interrupt poll: how a long call learns that the user wants it to stop.
 * The host adapter installs the poll; the plain core has none and is never
 * interrupted. Once the poll has answered yes, the answer stays until
 * interrupt_reset, so that every phase of the call sees it. */
#include "base.h"

namespace torvak {

static interrupt_poll poll_function = nullptr;
static int32_t latched = 0;
static int64_t chunk_units = interrupt_work;
static int64_t units_after_yes = 0;

void set_interrupt_poll(interrupt_poll poll) { poll_function = poll; }

void interrupt_reset(void)
{
    latched = 0;
    units_after_yes = 0;
}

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
    if (latched != 0)
        units_after_yes += units;
    if (*work < interrupt_work)
        return 0;
    *work = 0;
    return interrupt_requested();
}

int64_t interrupt_work_after_yes(void) { return units_after_yes; }

int64_t items_in_work(int64_t item_work, int64_t units)
{
    const int64_t items = item_work > 0 ? units / item_work : units;
    return items > 1 ? items : 1;
}

int64_t chunk_work(void) { return chunk_units; }

void set_chunk_work(int64_t units) { chunk_units = units >= 1 ? units : interrupt_work; }

} // namespace torvak
