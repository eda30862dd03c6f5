/* A symmetric matrix held by its upper triangle (csc_view) as the whole
 * matrix in the host's compressed columns, its zeros left out.
 *   a           the matrix, read only
 *   old_of_new  NULL, or a permutation of 0 … n − 1: entry (i, j) goes to
 *               (old_of_new[i], old_of_new[j])
 *   jc, ir, pr  out: n + 1 column starts, then sparse_full_count rows
 *               (ascending within each column) and values
 * Returns 1, or 0 when the work array cannot be obtained. */
#include "sparse.h"

#include "base/base.h"

namespace torvak {

namespace {

/* Entry p of column j of the upper triangle (colptr NULL: the diagonal). */
struct entry {
    int64_t i, j;
    double v;
};
entry entry_at(const csc_view &a, int64_t j, int64_t p)
{
    if (a.colptr == nullptr)
        return {j, j, a.values[j]};
    return {a.rowidx[p], j, a.values[p]};
}
int64_t column_begin(const csc_view &a, int64_t j) { return a.colptr ? a.colptr[j] : j; }
int64_t column_end(const csc_view &a, int64_t j) { return a.colptr ? a.colptr[j + 1] : j + 1; }

} // namespace

int64_t sparse_full_count(const csc_view &a)
{
    int64_t count = 0;
    for (int64_t j = 0; j < a.n; j++)
        for (int64_t p = column_begin(a, j); p < column_end(a, j); p++) {
            const entry e = entry_at(a, j, p);
            if (e.v != 0.0)
                count = count + (e.i == e.j ? 1 : 2);
        }
    return count;
}

int32_t sparse_full_fill(const csc_view &a, const int32_t *old_of_new, int64_t *jc, int64_t *ir,
                         double *pr)
{
    const int64_t n = a.n;
    int64_t *fill = static_cast<int64_t *>(zero_alloc(n + 1, sizeof(int64_t)));
    if (fill == nullptr)
        return 0;
    auto name = [&](int64_t k) { return old_of_new != nullptr ? old_of_new[k] : k; };
    for (int64_t c = 0; c <= n; c++)
        jc[c] = 0;
    for (int64_t j = 0; j < n; j++)
        for (int64_t p = column_begin(a, j); p < column_end(a, j); p++) {
            const entry e = entry_at(a, j, p);
            if (e.v == 0.0)
                continue;
            jc[name(e.j) + 1]++;
            if (e.i != e.j)
                jc[name(e.i) + 1]++;
        }
    for (int64_t c = 0; c < n; c++)
        jc[c + 1] += jc[c];
    for (int64_t c = 0; c < n; c++)
        fill[c] = jc[c];
    for (int64_t j = 0; j < n; j++)
        for (int64_t p = column_begin(a, j); p < column_end(a, j); p++) {
            const entry e = entry_at(a, j, p);
            if (e.v == 0.0)
                continue;
            const int64_t r = name(e.i), c = name(e.j);
            ir[fill[c]] = r;
            pr[fill[c]++] = e.v;
            if (r != c) {
                ir[fill[r]] = c;
                pr[fill[r]++] = e.v;
            }
        }
    zero_free(fill);
    /* Each column in ascending rows: an insertion sort, since the entries
     * of one column are few and mostly in order already. */
    for (int64_t c = 0; c < n; c++)
        for (int64_t p = jc[c] + 1; p < jc[c + 1]; p++) {
            const int64_t r = ir[p];
            const double v = pr[p];
            int64_t q = p;
            for (; q > jc[c] && ir[q - 1] > r; q--) {
                ir[q] = ir[q - 1];
                pr[q] = pr[q - 1];
            }
            ir[q] = r;
            pr[q] = v;
        }
    return 1;
}

} // namespace torvak
