/* Band Cholesky factorisation A = Uᵀ·U in place.
 *   a      n·hbw band values (row i at i·hbw, diagonal first); in: A, out: U.
 *          On refusal the rows before the refused one hold U, the rest A.
 *   n      order, at least 1
 *   hbw    half bandwidth, at least 1
 *   ratio  a pivot below ratio times the smallest pivot of rows 1 … i − 1
 *          refuses the matrix (checked from row 2 on)
 *   team   accepted like every kernel's, but the rows are factorised by the
 *          caller alone: split across threads, each row's update moves the
 *          band between the threads' caches on every row, which measured
 *          slower than one thread
 *   why    NULL, or out: on refusal the 0-based row and its pivot (the
 *          diagonal value left after the updates, before the root); row −1
 *          when the factorisation stopped for an interrupt
 * Returns 1 when the factor is complete, 0 when the matrix is refused: a pivot
 * not above zero (NaN included) on any row, or one that collapsed relative to
 * the earlier ones; 0 also when interrupt_requested, asked every
 * interrupt_work multiply-adds, says stop. Positions beyond the last column
 * are never read.
 *
 * Entry (i, j) right of the diagonal is t = a(i, j) − u(k, i)·u(k, j) for k
 * ascending over the rows above that reach column j, then t·(1 / u(i, i)).
 * The entries of one row are independent, so the loops run k outside and j
 * inside: row k of U and row i are both contiguous in j. Each entry keeps its
 * own order of k. */
#include "eigen.h"

#include <cmath>

#include "base/base.h"

namespace torvak {

namespace {

/* Entries i + 1 … i + span of row i, with h = 1 / u(i, i). */
void update_row(double *a, int64_t w, int64_t i, int64_t span, double h)
{
    double *__restrict row = a + i * w;
    const int64_t top = i - w + 1 > 0 ? i - w + 1 : 0;
    for (int64_t k = top; k < i; k++) {
        const double *__restrict above = a + k * w;
        const double f = above[i - k];
        /* Row k reaches up to column k + w − 1: offsets below k + w − 1 − i. */
        const int64_t reach = k + w - 1 - i;
        const int64_t end = reach < span ? reach : span;
        for (int64_t e = 0; e < end; e++)
            row[1 + e] = row[1 + e] - f * above[i - k + 1 + e];
    }
    for (int64_t e = 0; e < span; e++)
        row[1 + e] = row[1 + e] * h;
}

int32_t refuse(band_refusal *why, int64_t row, double pivot)
{
    if (why != nullptr) {
        why->row = static_cast<int32_t>(row);
        why->pivot = pivot;
    }
    notify(notify_end, 0);
    return 0;
}

} // namespace

int32_t band_cholesky(double *a, int32_t n, int32_t hbw, double ratio, thread_team *,
                      band_refusal *why)
{
    const int64_t w = hbw;
    int64_t work = 0;
    notify(notify_start, 0);

    /* First row: positivity alone. */
    if (!(a[0] > 0.0))
        return refuse(why, 0, a[0]);
    a[0] = std::sqrt(a[0]);

    if (hbw == 1) {
        /* Diagonal matrix: each row is its own pivot, no relative test. */
        for (int64_t i = 1; i < n; i++) {
            if (interrupt_after(&work, 1))
                return refuse(why, -1, 0.0);
            if (!(a[i] > 0.0))
                return refuse(why, i, a[i]);
            a[i] = std::sqrt(a[i]);
            notify(notify_factor_row, static_cast<int32_t>(i));
        }
        notify(notify_end, 0);
        return 1;
    }

    /* Rest of the first row: divided by the stored diagonal. */
    int64_t last = n - 1 < w - 1 ? n - 1 : w - 1;
    for (int64_t j = 1; j <= last; j++)
        a[j] = a[j] / a[0];
    notify(notify_factor_row, 1);

    double smallest = 0.0; /* smallest pivot of rows 1 … i − 1 */
    for (int64_t i = 1; i < n; i++) {
        if (interrupt_after(&work, w * w))
            return refuse(why, -1, 0.0);
        double *row = a + i * w;
        int64_t top = i - w + 1 > 0 ? i - w + 1 : 0;

        double g = row[0];
        for (int64_t k = top; k < i; k++)
            g = g - a[k * w + (i - k)] * a[k * w + (i - k)];

        if (!(g > 0.0))
            return refuse(why, i, g);
        if (i == 1) {
            smallest = g;
        } else {
            if (g < ratio * smallest)
                return refuse(why, i, g);
            if (g < smallest)
                smallest = g;
        }

        double root = std::sqrt(g);
        row[0] = root;
        const int64_t span = (n - 1 < i + w - 1 ? n - 1 : i + w - 1) - i;
        update_row(a, w, i, span, 1.0 / root);
        notify(notify_factor_row, static_cast<int32_t>(i + 1));
    }
    notify(notify_end, 0);
    return 1;
}

} // namespace torvak
