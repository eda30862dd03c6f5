/* The M-inner products of a block's vectors with the vectors before them:
 *     G[j·count + i] = x_iᵀ·(M·x_j)   for 0 ≤ i ≤ j < count
 * M symmetric in band storage (n rows of hbw_m values), X a block of n rows
 * of stride m. Entries of G below the diagonal (i > j) are not written.
 * meter: NULL, or the interrupt meter of the caller, advanced after each
 * chunk of rows.
 * Each M·x_j is formed row by row (the row sums of band_vector_product,
 * bit for bit) for a tile of vectors j together (vector_tiles.h), and each
 * row's term added to its sum from 0.0 in ascending row order, as
 * m_inner_product sums it: one pass over M per tile instead of one per
 * vector, and no product stored. The rows of a tile are cut by their work
 * into chunks of about interrupt_work multiply-adds. Returns 1, or 0 when
 * the poll said stop: the columns j from the tile in hand on are then
 * incomplete. Serial: it runs after the solve. */
#include "eigen.h"

#include "row_chunks.h"
#include "vector_tiles.h"

namespace torvak {

namespace {

/* Rows first … stop − 1 of the columns k0 … k0 + T − 1 of G. */
template <int T>
void gram_rows(const double *M, int64_t n, int64_t hbw_m, const double *X, int64_t m,
               int64_t count, int64_t k0, int64_t first, int64_t stop, double *G)
{
    double mx[T];
    for (int64_t r = first; r < stop; r++) {
        band_row_tile<T>(M, X + k0, n, hbw_m, m, r, mx);
        const double *x = X + r * m;
        for (int q = 0; q < T; q++) {
            double *g = G + (k0 + q) * count;
            for (int64_t i = 0; i <= k0 + q; i++)
                g[i] = g[i] + x[i] * mx[q];
        }
    }
}

} // namespace

int32_t m_gram_upper(const double *M, int32_t n, int32_t hbw_m, const double *X, int32_t m,
                     int32_t count, double *G, int64_t *meter)
{
    int32_t ok = 1;
    for_each_tile(0, count, [&](auto width, int64_t k0) {
        constexpr int T = decltype(width)::value;
        if (ok == 0)
            return;
        for (int q = 0; q < T; q++)
            for (int64_t i = 0; i <= k0 + q; i++)
                G[(k0 + q) * count + i] = 0.0;
        /* A row: the products of the tile and the sums of its columns. */
        const int64_t row_work =
            T * (2 * static_cast<int64_t>(hbw_m) - 1) + T * (k0 + 1) + T * (T - 1) / 2;
        ok = for_each_chunk(n, chunks_of(row_work, 1, 1), meter,
                            [&](int64_t first, int64_t stop) {
                                gram_rows<T>(M, n, hbw_m, X, m, count, k0, first, stop, G);
                            });
    });
    return ok;
}

} // namespace torvak
