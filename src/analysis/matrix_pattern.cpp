/* A caller's K and M on one pattern, as the solvers' storage wants them:
 * the union of their patterns in compressed columns of the upper triangle
 * (union_pattern), its half bandwidth and the band form of values on it.
 *   K, M   csc_view of order n: rows ascending in each column, none below
 *          the diagonal (rows beyond the diagonal are not read), a diagonal
 *          entry may be absent; colptr NULL: a diagonal matrix
 *   a      out: the union pattern, every column ending in its diagonal (an
 *          explicit zero where neither matrix has one), and the values of K
 *          and M on it (zero where a matrix has no entry)
 * The column of a is the merge of the two columns in ascending row order,
 * so the rows of a ascend as CHOLMOD and the products expect. */
#include "analysis.h"

#include "base/base.h"

namespace torvak {

namespace {

/* Column j of a view: entries first_of … end_of − 1, entry p in row
 * row_of (a diagonal view holds entry j alone, at row j). */
int64_t first_of(const csc_view &a, int64_t j) { return a.colptr != nullptr ? a.colptr[j] : j; }
int64_t end_of(const csc_view &a, int64_t j)
{
    return a.colptr != nullptr ? a.colptr[j + 1] : j + 1;
}
int64_t row_of(const csc_view &a, int64_t j, int64_t p)
{
    return a.colptr != nullptr ? a.rowidx[p] : j;
}

/* Column j of the union: its rows into rows and K's and M's values into k
 * and m (all three NULL: counted only), the diagonal last. Returns the
 * entries of the column. */
int64_t union_column(const csc_view &K, const csc_view &M, int64_t j, int64_t *rows, double *k,
                     double *m)
{
    int64_t p = first_of(K, j), q = first_of(M, j);
    const int64_t p_end = end_of(K, j), q_end = end_of(M, j);
    int64_t count = 0;
    for (;;) {
        const int64_t rk = p < p_end ? row_of(K, j, p) : j;
        const int64_t rm = q < q_end ? row_of(M, j, q) : j;
        const int64_t r = rk < rm ? rk : rm;
        if (r >= j)
            break;
        if (rows != nullptr) {
            rows[count] = r;
            k[count] = rk == r ? K.values[p] : 0.0;
            m[count] = rm == r ? M.values[q] : 0.0;
        }
        p = rk == r ? p + 1 : p;
        q = rm == r ? q + 1 : q;
        count = count + 1;
    }
    if (rows != nullptr) {
        rows[count] = j;
        k[count] = p < p_end && row_of(K, j, p) == j ? K.values[p] : 0.0;
        m[count] = q < q_end && row_of(M, j, q) == j ? M.values[q] : 0.0;
    }
    return count + 1;
}

} // namespace

int32_t union_pattern(const csc_view &K, const csc_view &M, sparse_km *a)
{
    *a = sparse_km{};
    const int64_t n = K.n;
    a->n = n;
    a->colptr = static_cast<int64_t *>(zero_alloc(n + 1, sizeof(int64_t)));
    if (a->colptr == nullptr)
        return 0;
    for (int64_t j = 0; j < n; j++)
        a->colptr[j + 1] = a->colptr[j] + union_column(K, M, j, nullptr, nullptr, nullptr);
    const int64_t nnz = a->colptr[n];
    a->rowidx = static_cast<int64_t *>(zero_alloc(nnz, sizeof(int64_t)));
    a->k = static_cast<double *>(zero_alloc(nnz, sizeof(double)));
    a->m = static_cast<double *>(zero_alloc(nnz, sizeof(double)));
    if (a->rowidx == nullptr || a->k == nullptr || a->m == nullptr) {
        sparse_km_free(a);
        return 0;
    }
    for (int64_t j = 0; j < n; j++) {
        const int64_t at = a->colptr[j];
        union_column(K, M, j, a->rowidx + at, a->k + at, a->m + at);
    }
    return 1;
}

int32_t pattern_half_bandwidth(const sparse_km &a)
{
    /* The first row of a column is its farthest from the diagonal. */
    int64_t widest = 0;
    for (int64_t j = 0; j < a.n; j++) {
        const int64_t reach = j - a.rowidx[a.colptr[j]];
        widest = reach > widest ? reach : widest;
    }
    return static_cast<int32_t>(widest + 1);
}

void pattern_to_band(const sparse_km &a, const double *values, int32_t hbw, double *band)
{
    for (int64_t j = 0; j < a.n; j++)
        for (int64_t p = a.colptr[j]; p < a.colptr[j + 1]; p++) {
            const int64_t i = a.rowidx[p];
            band[i * hbw + (j - i)] = values[p];
        }
}

} // namespace torvak
