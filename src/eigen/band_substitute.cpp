/* Solves Uᵀ·U·X = B for a block of right-hand sides.
 *   u     factor of band_cholesky, n·hbw band values, read only
 *   b     right-hand sides, n rows of stride m, read only
 *   x     solutions, n rows of stride m, written (distinct from b)
 *   n     order, at least 1
 *   hbw   half bandwidth of the factor
 *   m     number of vectors
 *   team  threads for groups of vectors (NULL: serial)
 *   meter NULL, or the interrupt meter of the caller (interrupt_after)
 * Each vector is solved forward with Uᵀ (nearest row first) and then back
 * with U (nearest column first), dividing by the diagonal; a diagonal factor
 * (hbw 1) divides once by the square of its stored diagonal. The rows are
 * walked once for a whole tile of vectors, the inner loop across the
 * vectors of a row, so U is streamed once per tile; each value keeps its own
 * term order. Each sweep is cut by its work into chunks of rows of about
 * interrupt_work multiply-adds for all vectors: a chunk is one region of the
 * team (the groups of vectors its parts), and the meter is advanced on the
 * caller's thread after each chunk. A value of a row depends only on the
 * rows before it in its sweep, which earlier chunks have finished, so the
 * cut changes no bit. Returns 1, or 0 when the poll said stop (x is then
 * incomplete). The notify sequence is the one of solving the vectors one
 * after the other, emitted once the block is solved (an interrupted solve
 * emits only its start and end). */
#include "eigen.h"

#include "base/base.h"
#include "row_chunks.h"
#include "vector_tiles.h"

namespace torvak {

namespace {

struct solve_args {
    const double *u, *b;
    double *x;
    int64_t n, w, m;
    int64_t first, stop; /* the chunk: rows first … stop − 1 */
};

const int64_t vectors_per_part = 8;

/* Forward substitution, y = U⁻ᵀ·b into x, over the rows of the chunk for
 * the T vectors k0 … k0 + T − 1 (hbw ≥ 2). A whole row of the T vectors is
 * summed in t[], which the compiler keeps in vector registers. */
template <int T> void forward_tile(const solve_args &p, int64_t k0)
{
    const double *__restrict u = p.u;
    const int64_t w = p.w, s = p.m;
    double *x = p.x + k0;
    const double *b = p.b + k0;
    double t[T];
    for (int64_t r = p.first; r < p.stop; r++) {
        const int64_t reach = w - 1 < r ? w - 1 : r;
        for (int q = 0; q < T; q++)
            t[q] = b[r * s + q];
        for (int64_t d = 1; d <= reach; d++) {
            const double f = u[(r - d) * w + d];
            const double *xd = x + (r - d) * s;
            for (int q = 0; q < T; q++)
                t[q] = t[q] - f * xd[q];
        }
        const double diagonal = u[r * w];
        for (int q = 0; q < T; q++)
            x[r * s + q] = t[q] / diagonal;
    }
}

/* Back substitution, x = U⁻¹·y over y, over the rows of the chunk from the
 * last up, for the T vectors k0 … k0 + T − 1 (hbw ≥ 2). */
template <int T> void back_tile(const solve_args &p, int64_t k0)
{
    const double *__restrict u = p.u;
    const int64_t w = p.w, s = p.m, last = p.n - 1;
    double *x = p.x + k0;
    double t[T];
    for (int64_t r = p.stop - 1; r >= p.first; r--) {
        const int64_t reach = w - 1 < last - r ? w - 1 : last - r;
        for (int q = 0; q < T; q++)
            t[q] = x[r * s + q];
        for (int64_t d = 1; d <= reach; d++) {
            const double f = u[r * w + d];
            const double *xd = x + (r + d) * s;
            for (int q = 0; q < T; q++)
                t[q] = t[q] - f * xd[q];
        }
        const double diagonal = u[r * w];
        for (int q = 0; q < T; q++)
            x[r * s + q] = t[q] / diagonal;
    }
}

/* The vectors of one part: k0 … k1 − 1. */
void part_vectors(const solve_args &p, int32_t part, int64_t *k0, int64_t *k1)
{
    *k0 = part * vectors_per_part;
    *k1 = *k0 + vectors_per_part < p.m ? *k0 + vectors_per_part : p.m;
}

void forward_vectors(void *context, int32_t part, int32_t)
{
    const solve_args &p = *static_cast<const solve_args *>(context);
    int64_t k0 = 0, k1 = 0;
    part_vectors(p, part, &k0, &k1);
    for_each_tile(k0, k1,
                  [&p](auto width, int64_t k) { forward_tile<decltype(width)::value>(p, k); });
}

void back_vectors(void *context, int32_t part, int32_t)
{
    const solve_args &p = *static_cast<const solve_args *>(context);
    int64_t k0 = 0, k1 = 0;
    part_vectors(p, part, &k0, &k1);
    for_each_tile(k0, k1,
                  [&p](auto width, int64_t k) { back_tile<decltype(width)::value>(p, k); });
}

/* A diagonal factor: both sweeps in one division per value. */
void diagonal_vectors(void *context, int32_t part, int32_t)
{
    const solve_args &p = *static_cast<const solve_args *>(context);
    int64_t k0 = 0, k1 = 0;
    part_vectors(p, part, &k0, &k1);
    for (int64_t r = p.first; r < p.stop; r++)
        for (int64_t k = k0; k < k1; k++)
            p.x[r * p.m + k] = p.b[r * p.m + k] / (p.u[r] * p.u[r]);
}

/* Both sweeps chunk by chunk; the back sweep takes its chunks from the
 * last row up. Returns 1, or 0 when the poll said stop. */
int32_t solve(solve_args &p, thread_team *team, int64_t *meter)
{
    const int32_t parts = static_cast<int32_t>((p.m + vectors_per_part - 1) / vectors_per_part);
    const int64_t n = p.n;
    const row_chunks cut = {p.w * p.m, 1, items_in_work(p.w * p.m, chunk_work())};
    if (p.w == 1)
        return for_each_chunk(n, cut, meter, [&](int64_t first, int64_t stop) {
            p.first = first;
            p.stop = stop;
            thread_team_run(team, diagonal_vectors, &p, parts);
        });
    if (!for_each_chunk(n, cut, meter, [&](int64_t first, int64_t stop) {
            p.first = first;
            p.stop = stop;
            thread_team_run(team, forward_vectors, &p, parts);
        }))
        return 0;
    /* Chunk [first, stop) of the rows counted from the last one up. */
    return for_each_chunk(n, cut, meter, [&](int64_t first, int64_t stop) {
        p.first = n - stop;
        p.stop = n - first;
        thread_team_run(team, back_vectors, &p, parts);
    });
}

} // namespace

int32_t band_substitute(const double *u, const double *b, double *x, int32_t n, int32_t hbw,
                        int32_t m, thread_team *team, int64_t *meter)
{
    notify(notify_start, 0);
    if (m > 0) {
        solve_args p = {u, b, x, n, hbw, m, 0, 0};
        if (!solve(p, team, meter)) {
            notify(notify_end, 0);
            return 0;
        }
    }
    for (int32_t k = 0; k < m; k++) {
        if (hbw == 1) {
            for (int32_t r = 1; r <= n; r++) {
                notify(notify_forward_row, r);
                notify(notify_back_row, r);
            }
            continue;
        }
        for (int32_t r = 1; r <= n; r++)
            notify(notify_forward_row, r);
        for (int32_t r = n; r >= 1; r--)
            notify(notify_back_row, r);
    }
    notify(notify_end, 0);
    return 1;
}

} // namespace torvak
