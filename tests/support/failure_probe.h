/* Test helper: whether the allocation failure that alloc_fail_at(k) set up
 * before a run was reached by it, so that a test can fail every allocation
 * of a run in turn and stop after the last. */
#ifndef TORVAK_TEST_FAILURE_PROBE_H
#define TORVAK_TEST_FAILURE_PROBE_H

#include "base/base.h"

/* true when the failure was reached; otherwise one of the next k
 * allocations would fail, which this finds out with k small allocations
 * of its own. The failure is switched off either way. */
inline bool failure_reached(int k)
{
    bool reached = true;
    for (int i = 0; i < k; i++) {
        void *p = torvak::zero_alloc(1, 1);
        reached = reached && p != nullptr;
        torvak::zero_free(p);
    }
    torvak::alloc_fail_at(0);
    return reached;
}

#endif
