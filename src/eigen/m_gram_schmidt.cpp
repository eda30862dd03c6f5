/* M-orthonormalisation of a block by classical Gram–Schmidt.
 *   X      block of n rows, stride *count, in/out
 *   M      band matrix of the inner product, n·hbw_m values, read only
 *   R      out: upper triangle of R with X_before = X_after·R, packed by
 *          columns (column j at j(j + 1)/2, diagonal at j(j + 3)/2)
 *   y      work: n doubles for the row sums of M times one vector
 *   n      vector length; hbw_m half bandwidth of M
 *   count  in: vectors in the block; out: vectors left
 *   team   threads (NULL: serial)
 *   Y      work: n·count doubles for M·X of the block as it comes in, or NULL;
 *          with it the row sums of M·x_j for the coefficients of the
 *          unchanged vector j are read from Y instead of formed one vector
 *          at a time, which are the same numbers; after a removal they are
 *          formed one vector at a time again
 *   meter  NULL, or the interrupt meter of the caller (interrupt_after)
 * All coefficients of vector j are taken from the unchanged vector before any
 * is subtracted, so the row sums of M·x_j are formed once into y and every
 * coefficient R(k, j) is the sum over rows ascending of y[i]·x[i, k], added
 * to 0.0; the diagonal takes the row sums of M times the updated vector. A
 * vector whose M-norm is not above drop_threshold (or not a number) is
 * removed: the later vectors close up to stride count − 1 and the
 * orthonormalisation starts again from the first vector.
 * The coefficients and the subtraction are cut by their work into chunks of
 * rows of about interrupt_work multiply-adds, each one region of the team;
 * a coefficient carries its running sum from one chunk to the next in R, so
 * that it still adds the rows one at a time in ascending order. The meter
 * is advanced on the caller's thread after each chunk and inside the
 * products. Returns 1, or 0 when the poll said stop (X and R are then
 * incomplete). */
#include "eigen.h"

#include <cmath>

#include "row_chunks.h"

namespace torvak {

namespace {

struct vector_step {
    double *X;
    const double *y;
    double *column; /* R(0, j) … of the vector in hand */
    int64_t n, m, j;
    int64_t first, stop, part; /* the chunk's rows and the rows of a part */
};

const int32_t coefficients_per_part = 4;
/* Parts of a chunk of the subtraction, a block of rows each */
const int64_t parts_per_chunk = 64;

/* R(k, j) = Σ y[i]·x[i, k] for a group of k, rows ascending: the rows of
 * the chunk added to the sums that the earlier chunks left in R. */
void coefficients(void *context, int32_t part, int32_t)
{
    const vector_step &p = *static_cast<const vector_step *>(context);
    const int64_t k0 = static_cast<int64_t>(part) * coefficients_per_part;
    const int64_t k1 = k0 + coefficients_per_part < p.j ? k0 + coefficients_per_part : p.j;
    double sum[coefficients_per_part] = {0.0, 0.0, 0.0, 0.0};
    for (int64_t k = k0; k < k1; k++)
        sum[k - k0] = p.column[k];
    for (int64_t i = p.first; i < p.stop; i++) {
        const double *xi = p.X + i * p.m;
        for (int64_t k = k0; k < k1; k++)
            sum[k - k0] = sum[k - k0] + p.y[i] * xi[k];
    }
    for (int64_t k = k0; k < k1; k++)
        p.column[k] = sum[k - k0];
}

/* x[r, j] −= R(k, j)·x[r, k] for k ascending, for a block of rows. */
void subtract(void *context, int32_t part, int32_t)
{
    const vector_step &p = *static_cast<const vector_step *>(context);
    const int64_t first = p.first + part * p.part;
    const int64_t stop = p.stop - first < p.part ? p.stop : first + p.part;
    for (int64_t r = first; r < stop; r++) {
        double *xr = p.X + r * p.m;
        double t = xr[p.j];
        for (int64_t k = 0; k < p.j; k++)
            t = t - p.column[k] * xr[k];
        xr[p.j] = t;
    }
}

/* Removes vector j of a block of m vectors; the rest closes up to stride
 * m − 1. Ascending order never overwrites a value still to be moved. */
void remove_vector(double *X, int32_t n, int32_t m, int32_t j)
{
    int64_t to = 0;
    for (int64_t r = 0; r < n; r++)
        for (int64_t k = 0; k < m; k++)
            if (k != j)
                X[to++] = X[r * m + k];
}

/* The coefficients R(0 … j − 1, j), then their subtraction from vector j,
 * chunk by chunk (rows of j multiply-adds each). Returns 1, or 0 when the
 * poll said stop. */
int32_t orthogonalise(vector_step &p, thread_team *team, int64_t *meter)
{
    const row_chunks sums = chunks_of(p.j, 1, 1);
    const int32_t groups =
        static_cast<int32_t>((p.j + coefficients_per_part - 1) / coefficients_per_part);
    for (int64_t k = 0; k < p.j; k++)
        p.column[k] = 0.0;
    if (!for_each_chunk(p.n, sums, meter, [&](int64_t first, int64_t stop) {
            p.first = first;
            p.stop = stop;
            thread_team_run(team, coefficients, &p, groups);
        }))
        return 0;
    const row_chunks cut = chunks_of(p.j, 1, parts_per_chunk);
    p.part = cut.part;
    return for_each_chunk(p.n, cut, meter, [&](int64_t first, int64_t stop) {
        p.first = first;
        p.stop = stop;
        thread_team_run(team, subtract, &p, parts_in(first, stop, cut.part));
    });
}

} // namespace

int32_t m_gram_schmidt(double *X, const double *M, double *R, double *y, int32_t n,
                       int32_t hbw_m, int32_t *count, thread_team *team, double *Y,
                       int64_t *meter)
{
    int32_t m = *count;
    int32_t j = 0;
    /* Every vector is unchanged until its own turn: their row sums of M·X
     * come from one block product, which streams M once for all of them. */
    if (Y != nullptr && !band_block_product(M, X, Y, n, hbw_m, m, team, meter))
        return 0;
    bool fresh = Y != nullptr; /* Y holds M·x_j of the unchanged vector j */
    while (j < m) {
        const int64_t col = static_cast<int64_t>(j) * (j + 1) / 2;
        vector_step p = {X, y, R + col, n, m, j, 0, 0, 0};
        /* Row sums of M·x_j for the vector as it comes: the coefficients, or
         * for the first vector, which has none, already its norm. */
        if (fresh) {
            for (int64_t i = 0; i < n; i++)
                y[i] = Y[i * m + j];
        } else if (!band_vector_product(M, X, y, n, hbw_m, m, j, team, meter)) {
            return 0;
        }
        if (j > 0 && (!orthogonalise(p, team, meter) ||
                      !band_vector_product(M, X, y, n, hbw_m, m, j, team, meter)))
            return 0;
        double norm = 0.0;
        for (int64_t i = 0; i < n; i++)
            norm = norm + y[i] * X[i * m + j];
        double s = std::sqrt(norm);
        R[col + j] = s;
        if (std::fabs(s) > drop_threshold) {
            double f = 1.0 / s;
            for (int64_t r = 0; r < n; r++)
                X[r * m + j] = f * X[r * m + j];
            j++;
            continue;
        }
        remove_vector(X, n, m, j);
        m = m - 1;
        *count = m;
        if (m == 0)
            return 1;
        /* The vectors before j have changed: from here on every row sum is
         * formed from the vector as it then is. */
        fresh = false;
        j = 0;
    }
    *count = m;
    return 1;
}

} // namespace torvak
