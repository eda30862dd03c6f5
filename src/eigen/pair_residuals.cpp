/* Normwise backward error of computed eigenpairs of K·x = λ·M·x:
 *     ‖K·x − λ·M·x‖ / ((‖K‖₁ + |λ|·‖M‖₁)·‖x‖)
 * with Euclidean vector norms, the smallest relative perturbation of K and M
 * for which (λ, x) is an exact pair.
 *   K, M      band matrices of order n, half bandwidths hbw_k, hbw_m
 *   X         block of n rows, stride m, holding the vectors
 *   lambda    eigenvalue of each vector
 *   count     pairs to measure: vectors 0 … count − 1
 *   residual  out: count values
 *   work      2·n doubles
 *   meter     NULL, or the interrupt meter of the caller, advanced inside
 *             the products of each vector
 *   spread    NULL, or out: count values of error_spread, how far each λ
 *             may lie from its eigenvalue
 * Returns 1, or 0 when the poll said stop: the residuals from the vector in
 * hand on are then not written. Serial: it runs after the solve. */
#include "eigen.h"

#include <cmath>

namespace torvak {

int32_t pair_residuals(const double *K, const double *M, int32_t n, int32_t hbw_k,
                       int32_t hbw_m, const double *X, int32_t m, const double *lambda,
                       int32_t count, double *residual, double *work, int64_t *meter,
                       double *spread)
{
    const double norm_k = band_norm1(K, n, hbw_k);
    const double norm_m = band_norm1(M, n, hbw_m);
    double *kx = work;
    double *mx = work + n;
    for (int32_t j = 0; j < count; j++) {
        if (!band_vector_product(K, X, kx, n, hbw_k, m, j, nullptr, meter) ||
            !band_vector_product(M, X, mx, n, hbw_m, m, j, nullptr, meter))
            return 0;
        residual[j] = backward_error(kx, mx, X, n, m, j, lambda[j], norm_k, norm_m);
        if (spread != nullptr)
            spread[j] = error_spread(kx, mx, X, n, m, j, lambda[j]);
    }
    return 1;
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
    /* An exact pair has no error, also where K is zero and λ with it (a
     * free structure without stiffness). */
    if (r == 0.0 && x > 0.0)
        return 0.0;
    return std::sqrt(r) / ((norm_k + std::fabs(lambda) * norm_m) * std::sqrt(x));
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
    if (!(xmx > 0.0))
        return INFINITY;
    return std::sqrt(r) * std::sqrt(x) / xmx;
}

} // namespace torvak
