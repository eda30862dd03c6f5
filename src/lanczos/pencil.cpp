/* The pencil K, M of a solver call in either storage, and the products and
 * measures the solvers and the checks after them take of it: each one the
 * band kernel on band storage (so the band results keep their bits) or its
 * counterpart on compressed columns.
 *   P      the pencil, read only
 *   X      block of n rows, stride w or m, read only (in/out: normalise)
 *   team   threads of the band kernels; the sparse products are serial
 *   meter  NULL, or the interrupt meter of the caller
 * The products return 1, or 0 when the poll said stop. */
#include "lanczos.h"

#include <cmath>

#include "base/base.h"

namespace torvak {

km_pencil band_pencil(const double *K, const double *M, int32_t n, int32_t hbw, int32_t hbw_m)
{
    return {n, K, M, hbw, hbw_m, nullptr, nullptr};
}

km_pencil sparse_pencil(const sparse_km &a, sparse_factor *factor)
{
    return {static_cast<int32_t>(a.n), nullptr, nullptr, 0, 0, &a, factor};
}

int32_t pencil_m_block(const km_pencil &P, const double *X, double *Y, int32_t w,
                       thread_team *team, int64_t *meter)
{
    if (P.sparse != nullptr)
        return sparse_block_product(m_view(*P.sparse), X, Y, w, meter);
    return band_block_product(P.M, X, Y, P.n, P.hbw_m, w, team, meter);
}

int32_t pencil_m_vector(const km_pencil &P, const double *X, double *y, int32_t m, int32_t j,
                        thread_team *team, int64_t *meter)
{
    if (P.sparse != nullptr)
        return sparse_vector_product(m_view(*P.sparse), X, y, m, j, meter);
    return band_vector_product(P.M, X, y, P.n, P.hbw_m, m, j, team, meter);
}

int32_t pencil_residuals(const km_pencil &P, const double *X, int32_t m, const double *lambda,
                         int32_t count, double *residual, double *work, int64_t *meter,
                         double *spread)
{
    if (P.sparse == nullptr)
        return pair_residuals(P.K, P.M, P.n, P.hbw, P.hbw_m, X, m, lambda, count, residual,
                              work, meter, spread);
    const csc_view K = k_view(*P.sparse), M = m_view(*P.sparse);
    /* The norms take their sums in work before the products need it. */
    const double norm_k = sparse_norm1(K, work), norm_m = sparse_norm1(M, work);
    double *kx = work, *mx = work + P.n;
    for (int32_t j = 0; j < count; j++) {
        if (!sparse_vector_product(K, X, kx, m, j, meter) ||
            !sparse_vector_product(M, X, mx, m, j, meter))
            return 0;
        residual[j] = backward_error(kx, mx, X, P.n, m, j, lambda[j], norm_k, norm_m);
        if (spread != nullptr)
            spread[j] = error_spread(kx, mx, X, P.n, m, j, lambda[j]);
    }
    return 1;
}

int32_t pencil_m_normalise(const km_pencil &P, double *X, int32_t nc, double *work)
{
    if (P.sparse == nullptr) {
        m_normalise_columns(X, P.M, P.n, P.hbw_m, nc);
        return 1;
    }
    if (work == nullptr)
        return 0;
    const int64_t n = P.n;
    for (int32_t c = 0; c < nc; c++) {
        sparse_vector_product(m_view(*P.sparse), X, work, nc, c);
        double q = 0.0;
        for (int64_t r = 0; r < n; r++)
            q = q + X[r * nc + c] * work[r];
        if (q > 0) {
            const double scale = 1.0 / std::sqrt(q);
            for (int64_t r = 0; r < n; r++)
                X[r * nc + c] = X[r * nc + c] * scale;
        }
    }
    return 1;
}

int32_t pencil_mass_count(const km_pencil &P)
{
    int32_t count = 0;
    for (int64_t i = 0; i < P.n; i++) {
        double d = 0.0;
        if (P.sparse == nullptr)
            d = P.M[i * P.hbw_m];
        else if (P.sparse->m != nullptr)
            d = P.sparse->m[P.sparse->colptr[i + 1] - 1];
        else
            d = P.sparse->mdiag[i];
        if (d > 0.0)
            count = count + 1;
    }
    return count;
}

bool pencil_norms(const km_pencil &P, double *nk, double *nm, double *work)
{
    if (P.sparse == nullptr) {
        *nk = band_norm1(P.K, P.n, P.hbw);
        *nm = band_norm1(P.M, P.n, P.hbw_m);
        return true;
    }
    /* The sums of finite entries are never NaN: NaN is a failed allocation. */
    *nk = sparse_norm1(k_view(*P.sparse), work);
    *nm = sparse_norm1(m_view(*P.sparse), work);
    return !std::isnan(*nk) && !std::isnan(*nm);
}

double pencil_scale(const km_pencil &P)
{
    double nk = 0.0, nm = 0.0;
    if (!pencil_norms(P, &nk, &nm))
        return 0.0;
    if (!(nm > 0.0) || !std::isfinite(nk) || !std::isfinite(nm))
        return 0.0;
    const double scale = nk > 0.0 ? nk / nm : 1.0;
    /* A ratio beyond the range of doubles gives no shift to work with. */
    return std::isfinite(scale) && scale > 0.0 ? scale : 0.0;
}

int32_t pencil_count(const km_pencil &P, double sigma, double tiny, int32_t *count)
{
    if (P.sparse == nullptr) {
        double *work = static_cast<double *>(
            zero_alloc(static_cast<int64_t>(P.n) * P.hbw, sizeof(double)));
        if (work == nullptr)
            return -1;
        const int32_t got =
            band_inertia(P.K, P.M, P.n, P.hbw, P.hbw_m, sigma, work, count, tiny);
        zero_free(work);
        return got == 0 && interrupt_latched() ? -1 : got;
    }
    int64_t negatives = 0;
    const int32_t got =
        sparse_inertia(P.factor, k_view(*P.sparse), m_view(*P.sparse), sigma, tiny, &negatives);
    if (got < 0 || (got == 0 && interrupt_latched()))
        return -1;
    if (got == 1)
        *count = static_cast<int32_t>(negatives);
    return got;
}

int32_t pencil_width(const km_pencil &P)
{
    if (P.sparse == nullptr)
        return P.hbw;
    const double per_row =
        P.n > 0 && P.factor != nullptr ? sparse_factor_entries(P.factor) / P.n : 1.0;
    return per_row < 1.0 ? 1 : per_row > 1e9 ? 1000000000 : static_cast<int32_t>(per_row);
}

} // namespace torvak
