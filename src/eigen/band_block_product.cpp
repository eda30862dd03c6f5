/* Y = A·X for a block of vectors, A symmetric in band storage.
 *   a     band matrix, n·hbw values, read only
 *   x     block of n rows, stride m, read only
 *   y     block of the same shape, written whole (distinct from x)
 *   n     order; hbw half bandwidth; m number of vectors
 *   team  threads for the rows (NULL: serial)
 *   meter NULL, or the interrupt meter of the caller (interrupt_after)
 * Every value is the row sum of band_row_sum: the column above the diagonal
 * from the top of the band down, the diagonal, the row to the right, added
 * one at a time to 0.0. Row i of y is formed for a tile of vectors together
 * (the vectors of a row lie side by side, so the inner loop runs across
 * them); each value keeps its own term order. The rows are cut by their
 * work into chunks of about interrupt_work multiply-adds, each run as one
 * region of the team in blocks of rows (or, where a row alone is more than
 * a part's work, in rows of a group of vectors), and the meter is advanced
 * on the caller's thread after each chunk. Returns 1, or 0 when the poll said stop
 * (the rows of the later chunks are then not written). */
#include "eigen.h"
#include "row_chunks.h"
#include "vector_tiles.h"

namespace torvak {

namespace {

struct product_args {
    const double *a, *x;
    double *y;
    int64_t n, w, m;
    int64_t first, stop, part; /* the chunk's rows and the rows of a part */
    int64_t group, groups;     /* the vectors of a part, and the parts of a row block */
};

/* Parts of a chunk, each a block of rows, or where one row alone is more
 * work than a part, one row for a group of vectors */
const int64_t parts_per_chunk = 64;
/* Vectors of such a group: whole tiles of the widest kind at least */
const int64_t group_multiple = 8;

/* Row i of y for the T vectors k0 … k0 + T − 1. */
template <int T> void row_tile(const product_args &p, int64_t i, int64_t k0)
{
    double t[T];
    band_row_tile<T>(p.a, p.x + k0, p.n, p.w, p.m, i, t);
    for (int q = 0; q < T; q++)
        p.y[i * p.m + k0 + q] = t[q];
}

void product_rows(void *context, int32_t part, int32_t)
{
    const product_args &p = *static_cast<const product_args *>(context);
    const int64_t first = p.first + (part / p.groups) * p.part;
    const int64_t stop = p.stop - first < p.part ? p.stop : first + p.part;
    const int64_t k0 = (part % p.groups) * p.group;
    const int64_t k1 = p.m - k0 < p.group ? p.m : k0 + p.group;
    for (int64_t i = first; i < stop; i++)
        for_each_tile(k0, k1, [&p, i](auto width, int64_t k) {
            row_tile<decltype(width)::value>(p, i, k);
        });
}

} // namespace

int32_t band_block_product(const double *a, const double *x, double *y, int32_t n, int32_t hbw,
                           int32_t m, thread_team *team, int64_t *meter)
{
    if (n <= 0 || m <= 0)
        return 1;
    const int64_t band = 2 * static_cast<int64_t>(hbw) - 1;
    const row_chunks cut = chunks_of(m * band, 1, parts_per_chunk);
    int64_t group = m;
    if (m * band > chunk_work() / parts_per_chunk) {
        group = items_in_work(band, chunk_work() / parts_per_chunk) / group_multiple *
                group_multiple;
        group = group < group_multiple ? group_multiple : group > m ? m : group;
    }
    const int64_t groups = (m + group - 1) / group;
    product_args p = {a, x, y, n, hbw, m, 0, 0, cut.part, group, groups};
    return for_each_chunk(n, cut, meter, [&](int64_t first, int64_t stop) {
        p.first = first;
        p.stop = stop;
        const int64_t parts = parts_in(first, stop, cut.part) * groups;
        thread_team_run(team, product_rows, &p, static_cast<int32_t>(parts));
    });
}

} // namespace torvak
