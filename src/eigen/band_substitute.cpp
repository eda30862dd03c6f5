/* Solves Uᵀ·U·X = B for a block of right-hand sides.
 *   u     factor of band_cholesky, n·hbw band values, read only
 *   b     right-hand sides, n rows of stride m, read only
 *   x     solutions, n rows of stride m, written (distinct from b)
 *   n     order, at least 1
 *   hbw   half bandwidth of the factor
 *   m     number of vectors
 *   team  threads for groups of vectors (NULL: serial)
 * Each vector is solved forward with Uᵀ (nearest row first) and then back
 * with U (nearest column first), dividing by the diagonal; a diagonal factor
 * (hbw 1) divides once by the square of its stored diagonal. The rows are
 * walked once for a whole tile of vectors, the inner loop across the
 * vectors of a row, so U is streamed once per tile; each value keeps its own
 * term order. The notify sequence is the one of solving the vectors one
 * after the other, emitted once the block is solved. */
#include "eigen.h"

#include "base/base.h"
#include "vector_tiles.h"

namespace torvak {

namespace {

struct solve_args {
    const double *u, *b;
    double *x;
    int64_t n, w, m;
};

const int64_t vectors_per_part = 8;

/* Forward and back substitution of the T vectors k0 … k0 + T − 1 (hbw ≥ 2).
 * A whole row of the T vectors is summed in t[], which the compiler keeps
 * in vector registers. */
template <int T> void solve_tile(const solve_args &p, int64_t k0)
{
    const double *__restrict u = p.u;
    const int64_t w = p.w, s = p.m, n = p.n;
    double *x = p.x + k0;
    const double *b = p.b + k0;
    double t[T];

    /* Forward: y = U⁻ᵀ·b into x. */
    for (int q = 0; q < T; q++)
        x[q] = b[q] / u[0];
    for (int64_t r = 1; r < n; r++) {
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

    /* Back: x = U⁻¹·y over y. */
    const int64_t last = n - 1;
    for (int q = 0; q < T; q++)
        x[last * s + q] = x[last * s + q] / u[last * w];
    for (int64_t r = last - 1; r >= 0; r--) {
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

void solve_vectors(void *context, int32_t part, int32_t)
{
    const solve_args &p = *static_cast<const solve_args *>(context);
    const int64_t k0 = part * vectors_per_part;
    const int64_t k1 = k0 + vectors_per_part < p.m ? k0 + vectors_per_part : p.m;

    if (p.w == 1) {
        for (int64_t r = 0; r < p.n; r++)
            for (int64_t k = k0; k < k1; k++)
                p.x[r * p.m + k] = p.b[r * p.m + k] / (p.u[r] * p.u[r]);
        return;
    }
    for_each_tile(k0, k1,
                  [&p](auto width, int64_t k) { solve_tile<decltype(width)::value>(p, k); });
}

} // namespace

void band_substitute(const double *u, const double *b, double *x, int32_t n, int32_t hbw,
                     int32_t m, thread_team *team)
{
    notify(notify_start, 0);
    if (m > 0) {
        solve_args p = {u, b, x, n, hbw, m};
        const int64_t parts =
            (static_cast<int64_t>(m) + vectors_per_part - 1) / vectors_per_part;
        thread_team_run(team, solve_vectors, &p, static_cast<int32_t>(parts));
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
}

} // namespace torvak
