/* Normwise backward error of computed eigenpairs of K·x = λ·M·x:
 *     ‖K·x − λ·M·x‖ / ((‖K‖₁ + |λ|·‖M‖₁)·‖x‖)
 * with Euclidean vector norms, the smallest relative perturbation of K and M
 * for which (λ, x) is an exact pair.
 *   K, M      band matrices of order n, half bandwidths hbw_k, hbw_m
 *   X         block of n rows, stride m, holding the vectors
 *   lambda    eigenvalue of each vector
 *   count     pairs to measure: vectors 0 … count − 1
 *   residual  out: count values
 *   work      not read or written: the products are summed as they are
 *             formed (callers of either storage pass 2·n doubles)
 *   meter     NULL, or the interrupt meter of the caller, advanced after
 *             each chunk of rows
 *   spread    NULL, or out: count values of error_spread, how far each λ
 *             may lie from its eigenvalue
 * The vectors are taken in tiles of 8, 4, 2 and 1 (vector_tiles.h): row by
 * row, K·x and M·x of a whole tile are formed together (each value the row
 * sum of band_row_sum, as band_vector_product gives it) and their terms
 * added at once to the sums of backward_error and error_spread, so that
 * neither product is stored and each sum keeps its order, the rows
 * ascending: the same bits as the products of one vector at a time. The
 * rows of a tile are cut by their work into chunks of about interrupt_work
 * multiply-adds, between which the meter is advanced. Returns 1, or 0 when
 * the poll said stop: the residuals from the tile in hand on are then not
 * written. Serial: it runs after the solve. */
#include "eigen.h"

#include <cmath>

#include "row_chunks.h"
#include "vector_tiles.h"

namespace torvak {

namespace {

/* The three sums of the pairs' measures, per vector of a tile. */
template <int T> struct tile_sums {
    double r[T], x[T], xmx[T];
};

/* Rows first … stop − 1 of the T vectors k0 … of X into s. */
template <int T>
void tile_rows(const double *K, const double *M, int64_t n, int64_t hbw_k, int64_t hbw_m,
               const double *X, int64_t m, int64_t k0, const double *lambda, int64_t first,
               int64_t stop, tile_sums<T> &s)
{
    double kx[T], mx[T];
    for (int64_t i = first; i < stop; i++) {
        band_row_tile<T>(K, X + k0, n, hbw_k, m, i, kx);
        band_row_tile<T>(M, X + k0, n, hbw_m, m, i, mx);
        const double *v = X + i * m + k0;
        for (int q = 0; q < T; q++) {
            const double d = kx[q] - lambda[q] * mx[q];
            s.r[q] = s.r[q] + d * d;
            s.x[q] = s.x[q] + v[q] * v[q];
            s.xmx[q] = s.xmx[q] + v[q] * mx[q];
        }
    }
}

/* The backward error from its sums, as backward_error finishes it. */
double error_of(double r, double x, double lambda, double norm_k, double norm_m)
{
    /* An exact pair has no error, also where K is zero and λ with it (a
     * free structure without stiffness). */
    if (r == 0.0 && x > 0.0)
        return 0.0;
    return std::sqrt(r) / ((norm_k + std::fabs(lambda) * norm_m) * std::sqrt(x));
}

/* The spread from its sums, as error_spread finishes it. */
double spread_of(double r, double x, double xmx)
{
    if (!(xmx > 0.0))
        return INFINITY;
    return std::sqrt(r) * std::sqrt(x) / xmx;
}

} // namespace

int32_t pair_residuals(const double *K, const double *M, int32_t n, int32_t hbw_k,
                       int32_t hbw_m, const double *X, int32_t m, const double *lambda,
                       int32_t count, double *residual, double *, int64_t *meter,
                       double *spread)
{
    const double norm_k = band_norm1(K, n, hbw_k);
    const double norm_m = band_norm1(M, n, hbw_m);
    const int64_t band =
        2 * static_cast<int64_t>(hbw_k) - 1 + 2 * static_cast<int64_t>(hbw_m) - 1;
    int32_t ok = 1;
    for_each_tile(0, count, [&](auto width, int64_t k0) {
        constexpr int T = decltype(width)::value;
        if (ok == 0)
            return;
        tile_sums<T> s;
        for (int q = 0; q < T; q++)
            s.r[q] = s.x[q] = s.xmx[q] = 0.0;
        const row_chunks cut = chunks_of(T * band, 1, 1);
        ok = for_each_chunk(n, cut, meter, [&](int64_t first, int64_t stop) {
            tile_rows<T>(K, M, n, hbw_k, hbw_m, X, m, k0, lambda + k0, first, stop, s);
        });
        if (ok == 0)
            return;
        for (int q = 0; q < T; q++) {
            residual[k0 + q] = error_of(s.r[q], s.x[q], lambda[k0 + q], norm_k, norm_m);
            if (spread != nullptr)
                spread[k0 + q] = spread_of(s.r[q], s.x[q], s.xmx[q]);
        }
    });
    return ok;
}

double backward_error(const double *kx, const double *mx, const double *X, int64_t n, int32_t m,
                      int32_t j, double lambda, double norm_k, double norm_m)
{
    double r = 0.0, x = 0.0;
    for (int64_t i = 0; i < n; i++) {
        const double d = kx[i] - lambda * mx[i];
        const double v = X[i * m + j];
        r = r + d * d;
        x = x + v * v;
    }
    return error_of(r, x, lambda, norm_k, norm_m);
}

double error_spread(const double *kx, const double *mx, const double *X, int64_t n, int32_t m,
                    int32_t j, double lambda)
{
    double r = 0.0, x = 0.0, xmx = 0.0;
    for (int64_t i = 0; i < n; i++) {
        const double d = kx[i] - lambda * mx[i];
        const double v = X[i * m + j];
        r = r + d * d;
        x = x + v * v;
        xmx = xmx + v * mx[i];
    }
    return spread_of(r, x, xmx);
}

} // namespace torvak
