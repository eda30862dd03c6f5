/* Y = A·X for a block of vectors, A symmetric in band storage.
 *   a     band matrix, n·hbw values, read only
 *   x     block of n rows, stride m, read only
 *   y     block of the same shape, written whole (distinct from x)
 *   n     order; hbw half bandwidth; m number of vectors
 *   team  threads for the rows (NULL: serial)
 * Every value is the row sum of band_row_sum: the column above the diagonal
 * from the top of the band down, the diagonal, the row to the right, added
 * one at a time to 0.0. Row i of y is formed for a tile of vectors together
 * (the vectors of a row lie side by side, so the inner loop runs across
 * them); each value keeps its own term order. Rows are split into fixed blocks. */
#include "eigen.h"
#include "vector_tiles.h"

namespace torvak {

namespace {

struct product_args {
    const double *a, *x;
    double *y;
    int64_t n, w, m;
};

const int64_t rows_per_part = 128;

/* Row i of y for the T vectors k0 … k0 + T − 1, summed in t[], which the
 * compiler keeps in vector registers. */
template <int T> void row_tile(const product_args &p, int64_t i, int64_t k0)
{
    const double *__restrict a = p.a;
    const double *x = p.x + k0;
    const int64_t w = p.w, m = p.m;
    const int64_t top = i - w + 1 > 0 ? i - w + 1 : 0;
    const int64_t end = p.n - 1 < i + w - 1 ? p.n - 1 : i + w - 1;
    double t[T];
    for (int q = 0; q < T; q++)
        t[q] = 0.0;
    for (int64_t r = top; r < i; r++) {
        const double f = a[r * w + (i - r)];
        for (int q = 0; q < T; q++)
            t[q] = t[q] + f * x[r * m + q];
    }
    for (int64_t c = i; c <= end; c++) {
        const double f = a[i * w + (c - i)];
        for (int q = 0; q < T; q++)
            t[q] = t[q] + f * x[c * m + q];
    }
    for (int q = 0; q < T; q++)
        p.y[i * m + k0 + q] = t[q];
}

void product_rows(void *context, int32_t part, int32_t)
{
    const product_args &p = *static_cast<const product_args *>(context);
    const int64_t first = part * rows_per_part;
    const int64_t stop = first + rows_per_part < p.n ? first + rows_per_part : p.n;
    for (int64_t i = first; i < stop; i++)
        for_each_tile(0, p.m, [&p, i](auto width, int64_t k) {
            row_tile<decltype(width)::value>(p, i, k);
        });
}

} // namespace

void band_block_product(const double *a, const double *x, double *y, int32_t n, int32_t hbw,
                        int32_t m, thread_team *team)
{
    if (n <= 0 || m <= 0)
        return;
    product_args p = {a, x, y, n, hbw, m};
    const int64_t parts = (static_cast<int64_t>(n) + rows_per_part - 1) / rows_per_part;
    thread_team_run(team, product_rows, &p, static_cast<int32_t>(parts));
}

} // namespace torvak
