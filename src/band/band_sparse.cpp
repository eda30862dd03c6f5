/* A symmetric band matrix as a compressed-column sparse matrix holding both
 * triangles, the layout of MATLAB's sparse matrices.
 *   a       n·hbw band values, read only
 *   n, hbw  order and half bandwidth
 *   jc      out: n + 1 column starts (jc[0] = 0, jc[n] = the entry count)
 *   ir      out: the row of each entry, ascending within a column
 *   pr      out: the value of each entry
 * Entries that are exactly zero are left out. Column j takes rows
 * j − hbw + 1 … j from the band columns of the rows above (entry (i, j) at
 * i·hbw + j − i), then rows j + 1 … j + hbw − 1 from row j itself. */
#include "band.h"

namespace torvak {

/* One walk for both routines: counts when jc is NULL, else fills. */
static int64_t walk(const double *a, int32_t n, int32_t hbw, int64_t *jc, int64_t *ir,
                    double *pr)
{
    const int64_t w = hbw;
    int64_t count = 0;
    for (int64_t j = 0; j < n; j++) {
        if (jc != nullptr)
            jc[j] = count;
        const int64_t top = j - w + 1 > 0 ? j - w + 1 : 0;
        const int64_t bottom = j + w - 1 < n - 1 ? j + w - 1 : n - 1;
        for (int64_t i = top; i <= bottom; i++) {
            const double v = i <= j ? a[i * w + (j - i)] : a[j * w + (i - j)];
            if (v == 0.0)
                continue;
            if (jc != nullptr) {
                ir[count] = i;
                pr[count] = v;
            }
            count = count + 1;
        }
    }
    if (jc != nullptr)
        jc[n > 0 ? n : 0] = count;
    return count;
}

int64_t band_sparse_count(const double *a, int32_t n, int32_t hbw)
{
    return walk(a, n, hbw, nullptr, nullptr, nullptr);
}

void band_sparse_fill(const double *a, int32_t n, int32_t hbw, int64_t *jc, int64_t *ir,
                      double *pr)
{
    walk(a, n, hbw, jc, ir, pr);
}

void band_sparse_fill_permuted(const double *a, int32_t n, int32_t hbw,
                               const int32_t *old_of_new, int64_t *jc, int64_t *ir, double *pr)
{
    /* Entry (i, j) of the band goes to (old_of_new[i], old_of_new[j]): count
     * the entries of each target column, turn the counts into starts, place
     * every entry at its column's cursor, then sort each column by row. */
    const int64_t w = hbw;
    for (int64_t c = 0; c <= n; c++)
        jc[c] = 0;
    for (int64_t j = 0; j < n; j++) {
        const int64_t top = j - w + 1 > 0 ? j - w + 1 : 0;
        const int64_t bottom = j + w - 1 < n - 1 ? j + w - 1 : n - 1;
        for (int64_t i = top; i <= bottom; i++) {
            const double v = i <= j ? a[i * w + (j - i)] : a[j * w + (i - j)];
            if (v != 0.0)
                jc[old_of_new[j] + 1] += 1;
        }
    }
    for (int64_t c = 0; c < n; c++)
        jc[c + 1] += jc[c];
    for (int64_t j = 0; j < n; j++) {
        const int64_t top = j - w + 1 > 0 ? j - w + 1 : 0;
        const int64_t bottom = j + w - 1 < n - 1 ? j + w - 1 : n - 1;
        const int64_t col = old_of_new[j];
        for (int64_t i = top; i <= bottom; i++) {
            const double v = i <= j ? a[i * w + (j - i)] : a[j * w + (i - j)];
            if (v == 0.0)
                continue;
            /* jc[col] runs ahead as the cursor of column col. */
            ir[jc[col]] = old_of_new[i];
            pr[jc[col]] = v;
            jc[col] += 1;
        }
    }
    /* The cursors now stand at the next column's start: shift them back. */
    for (int64_t c = n; c > 0; c--)
        jc[c] = jc[c - 1];
    jc[0] = 0;
    for (int64_t c = 0; c < n; c++)
        for (int64_t p = jc[c] + 1; p < jc[c + 1]; p++) {
            const int64_t row = ir[p];
            const double v = pr[p];
            int64_t q = p;
            for (; q > jc[c] && ir[q - 1] > row; q--) {
                ir[q] = ir[q - 1];
                pr[q] = pr[q - 1];
            }
            ir[q] = row;
            pr[q] = v;
        }
}

} // namespace torvak
