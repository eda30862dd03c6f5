/* A diagonal M by its diagonal alone: when every entry of M off the
 * diagonal is zero, its n diagonal values (each the last entry of its
 * column) go into a->mdiag and a->m is released. Returns 1 then, else 0 (M
 * not diagonal, or mdiag not obtained: M stays as it was). The products
 * then read one value per row, with the same bits: the zeros they skip add
 * nothing. */
#include "sparse.h"

#include "base/base.h"

namespace torvak {

int32_t sparse_pack_diagonal(sparse_km *a)
{
    if (a->m == nullptr)
        return a->mdiag != nullptr ? 1 : 0;
    const int64_t n = a->n;
    for (int64_t j = 0; j < n; j++)
        for (int64_t p = a->colptr[j]; p < a->colptr[j + 1] - 1; p++)
            if (a->m[p] != 0.0)
                return 0;
    a->mdiag = static_cast<double *>(zero_alloc(n, sizeof(double)));
    if (a->mdiag == nullptr)
        return 0;
    for (int64_t j = 0; j < n; j++)
        a->mdiag[j] = a->m[a->colptr[j + 1] - 1];
    zero_free(a->m);
    a->m = nullptr;
    return 1;
}

} // namespace torvak
