/* y = A·x_j for one vector of a block, A symmetric in band storage.
 *   a     band matrix, n·hbw values, read only
 *   x     block of n rows, stride m, read only
 *   y     n doubles, written: y[i] is row i of A times vector j
 *   n     order; hbw half bandwidth; m vectors in the block; j the vector
 *   team  threads for the rows (NULL: serial)
 *   meter NULL, or the interrupt meter of the caller (interrupt_after)
 * Each y[i] is the row sum of band_row_sum, bit for bit: the column above the
 * diagonal from the top of the band down, the diagonal, the row to the right,
 * added one at a time to 0.0. Rows whose band lies wholly inside the matrix
 * are summed four at a time, as four independent chains side by side; the
 * rows near the ends go through band_row_sum. The rows are cut by their
 * work into chunks of about interrupt_work multiply-adds, each run as one
 * region of the team in blocks of a multiple of four rows, and the meter is
 * advanced on the caller's thread after each chunk. Returns 1, or 0 when
 * the poll said stop (the later rows are then not written). */
#include "eigen.h"
#include "row_chunks.h"

namespace torvak {

namespace {

struct vector_args {
    const double *a, *x;
    double *y;
    int32_t n, hbw, m, j;
    int64_t first, stop, part; /* the chunk's rows and the rows of a part */
};

/* Parts of a chunk: finer than those of the block product, whose rows carry
 * all vectors, so that a team shares even the product of one vector of a
 * modest band evenly. */
const int64_t parts_per_chunk = 256;

/* Rows i … i + 3, all with the full band inside the matrix. */
void four_rows(const double *__restrict a, const double *__restrict x, double *__restrict y,
               int64_t w, int64_t m, int64_t i)
{
    double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
    for (int64_t d = w - 1; d >= 1; d--) {
        const double *ad = a + (i - d) * w + d;
        const double *xd = x + (i - d) * m;
        s0 = s0 + ad[0] * xd[0];
        s1 = s1 + ad[w] * xd[m];
        s2 = s2 + ad[2 * w] * xd[2 * m];
        s3 = s3 + ad[3 * w] * xd[3 * m];
    }
    const double *ai = a + i * w;
    const double *xi = x + i * m;
    for (int64_t d = 0; d < w; d++) {
        s0 = s0 + ai[d] * xi[d * m];
        s1 = s1 + ai[w + d] * xi[(d + 1) * m];
        s2 = s2 + ai[2 * w + d] * xi[(d + 2) * m];
        s3 = s3 + ai[3 * w + d] * xi[(d + 3) * m];
    }
    y[i] = s0;
    y[i + 1] = s1;
    y[i + 2] = s2;
    y[i + 3] = s3;
}

void product_rows(void *context, int32_t part, int32_t)
{
    const vector_args &p = *static_cast<const vector_args *>(context);
    const int64_t n = p.n, w = p.hbw, m = p.m;
    const int64_t first = p.first + part * p.part;
    const int64_t stop = p.stop - first < p.part ? p.stop : first + p.part;
    /* Rows w − 1 … n − w have their whole band inside the matrix. */
    const int64_t inner_first = w - 1;
    const int64_t inner_stop = n - w + 1;
    int64_t i = first;
    while (i < stop) {
        if (i >= inner_first && i + 4 <= inner_stop && i + 4 <= stop) {
            four_rows(p.a, p.x + p.j, p.y, w, m, i);
            i += 4;
        } else {
            p.y[i] = band_row_sum(p.a, p.x, p.n, p.hbw, p.m, static_cast<int32_t>(i), p.j);
            i += 1;
        }
    }
}

} // namespace

int32_t band_vector_product(const double *a, const double *x, double *y, int32_t n, int32_t hbw,
                            int32_t m, int32_t j, thread_team *team, int64_t *meter)
{
    if (n <= 0)
        return 1;
    const row_chunks cut = chunks_of(2 * static_cast<int64_t>(hbw) - 1, 4, parts_per_chunk);
    vector_args p = {a, x, y, n, hbw, m, j, 0, 0, cut.part};
    return for_each_chunk(n, cut, meter, [&](int64_t first, int64_t stop) {
        p.first = first;
        p.stop = stop;
        thread_team_run(team, product_rows, &p, parts_in(first, stop, cut.part));
    });
}

} // namespace torvak
