/* SuiteSparse's memory functions on zero_alloc for the length of a scope.
 * Each block carries its size in front, for realloc; blocks come zeroed, so
 * calloc is malloc. */
#ifdef TORVAK_CHOLMOD
#include "cholmod_scope.h"

#include <cstdint>
#include <cstring>

#include "base/base.h"

namespace torvak {

namespace {

constexpr size_t head = 16; /* keeps the payload aligned as malloc's */

// A request for 100 bytes obtains 116: the size is written at the start and the caller gets the
// address 16 bytes in. A request for 0 bytes still yields a block.
void *take(size_t size)
{
    if (size > SIZE_MAX - head)
        return nullptr;
    unsigned char *p = static_cast<unsigned char *>(zero_alloc(int64_t(size + head), 1));
    if (p == nullptr)
        return nullptr;
    std::memcpy(p, &size, sizeof size);
    return p + head;
}

void give_back(void *q)
{
    // Steps back to the true start of the block, so q must come from take or its two relatives.
    if (q != nullptr)
        zero_free(static_cast<unsigned char *>(q) - head);
}

void *take_zeroed(size_t count, size_t size)
{
    if (size != 0 && count > SIZE_MAX / size)
        return nullptr;
    return take(count * size);
}

// The new block is taken first, so on failure the old one stays valid, as realloc promises. Going
// from 100 to 40 bytes copies 40; growing copies the old size and leaves the rest zero.
void *retake(void *q, size_t size)
{
    void *p = take(size);
    if (p == nullptr || q == nullptr)
        return p;
    size_t old = 0;
    std::memcpy(&old, static_cast<unsigned char *>(q) - head, sizeof old);
    std::memcpy(p, q, old < size ? old : size);
    give_back(q);
    return p;
}

int say_nothing(const char *, ...) { return 0; }

} // namespace

// The host's settings are copied before the body overwrites them. Nested scopes must end in
// reverse order.
cholmod_scope::cholmod_scope() : saved(SuiteSparse_config)
{
    SuiteSparse_config.malloc_func = take;
    SuiteSparse_config.calloc_func = take_zeroed;
    SuiteSparse_config.realloc_func = retake;
    SuiteSparse_config.free_func = give_back;
    SuiteSparse_config.printf_func = say_nothing;
}

cholmod_scope::~cholmod_scope() { SuiteSparse_config = saved; }

cholmod_sparse cholmod_upper(int64_t n, const int64_t *colptr, const int64_t *rowidx,
                             const double *values)
{
    cholmod_sparse a;
    // Clearing leaves nz and z NULL: a packed matrix finds its column ends in p, and a real one
    // has no z.
    std::memset(&a, 0, sizeof a);
    a.nrow = static_cast<size_t>(n);
    a.ncol = static_cast<size_t>(n);
    a.nzmax = static_cast<size_t>(colptr[n]);
    // The arrays stay the caller's: they must outlive the view, and CHOLMOD must not free it.
    a.p = const_cast<int64_t *>(colptr);
    a.i = const_cast<int64_t *>(rowidx);
    a.x = const_cast<double *>(values);
    a.stype = 1;
    a.itype = CHOLMOD_LONG;
    a.xtype = CHOLMOD_REAL;
    a.dtype = CHOLMOD_DOUBLE;
    a.sorted = 1;
    a.packed = 1;
    return a;
}

} // namespace torvak
#endif
