/* Work that cannot be interrupted from inside (a library routine that
 * runs for seconds without a question), run on a thread of its own while
 * the caller's thread keeps asking the interrupt poll. On a stop the caller
 * returns at once; the work finishes alone and releases its own memory.
 * The work never calls the host: only the caller's thread does. */
#pragma once

#include <cstdint>

namespace torvak {

typedef void (*background_work)(void *data);

/* Runs work(data) on a thread of its own and waits for it, asking
 * interrupt_requested every background_poll_ms.
 *   work     the work; touches only data
 *   data     everything the work reads and writes
 *   release  frees data; called by the work's thread when the caller has
 *            gone (never when 1 is returned)
 * Returns 1 when the work has finished (data is the caller's again), 0 when
 * the poll said stop first: data then belongs to the work, which calls
 * release(data) when done. Where no thread can be started, the work runs
 * on the caller's thread and 1 is returned. */
int32_t background_run(background_work work, void *data, background_work release);

/* Waits until every work left behind by a stop has finished and its thread
 * has ended: the module's exit handler calls it, so that no thread runs in
 * code that is being unloaded. */
void background_drain(void);

/* Works left behind that have not finished yet. */
int32_t background_pending(void);
/* Works started and not yet finished and freed, left behind or not. */
int32_t background_running(void);

constexpr int background_poll_ms = 10;

/* The work (in the units of interrupt_after) from which a caller hands an
 * uninterruptible step to background_run: interrupt_work unless a test
 * moved it. */
int64_t background_floor(void);
/* Test seam: the floor from now on (units >= 1; 0 restores
 * interrupt_work), so that a test can keep a step on the caller's thread,
 * where its questions to the poll do not depend on timing, or send every
 * step to a thread of its own. */
void set_background_floor(int64_t units);

} // namespace torvak
