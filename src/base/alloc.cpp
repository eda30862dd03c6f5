/* Zero-filled allocation through calloc/free, with a failure seam for tests
 * and a count of live blocks (atomic: work left behind by a stop frees its
 * block on a thread of its own). */
#include "base.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>

namespace torvak {

static int fail_countdown = 0; /* k: the k-th allocation from now fails */
static std::atomic<int64_t> live_blocks{0};

void alloc_fail_at(int k) { fail_countdown = k > 0 ? k : 0; }

int64_t alloc_live_count(void) { return live_blocks.load(); }

void *zero_alloc(int64_t count, size_t size)
{
    if (fail_countdown > 0 && --fail_countdown == 0)
        return nullptr;
    if (count < 0 || size == 0)
        return nullptr;
    if (static_cast<uint64_t>(count) > SIZE_MAX / size)
        return nullptr;
    /* calloc may answer a request for 0 bytes with NULL; ask for one entry. */
    size_t entries = count == 0 ? 1 : static_cast<size_t>(count);
    void *p = calloc(entries, size);
    if (p != nullptr)
        live_blocks++;
    return p;
}

void zero_free(void *p)
{
    if (p == nullptr)
        return;
    live_blocks--;
    free(p);
}

} // namespace torvak
