/* Sturm count and shifted factor of a band pencil: A = K − σ·M = Uᵀ·D·U
 * (U unit upper triangular, without pivoting, so the band is kept).
 *   K, M       band matrices of order n, half bandwidths hbw and hbw_m ≤ hbw
 *              (M's entries beyond hbw_m are zero), read only
 *   sigma      shift
 *   work       n·hbw doubles: A, then D on the diagonal and D·U right of it
 *   negatives  out: number of negative pivots
 * By Sylvester's law of inertia the count is the number of eigenvalues of
 * K x = λ M x below σ (M positive semidefinite, K positive semidefinite).
 * Row i: d_i = a_ii − Σ w_ki²/d_k and w_ij = a_ij − Σ w_ki·w_kj/d_k over the
 * rows k above that reach column i. A pivot below tiny times the magnitude
 * of its row of A makes the count unreliable: result 0, and that row in
 * *bad. */
#include "lanczos.h"

#include <cmath>

#include "base/base.h"

namespace torvak {

namespace {

/* work = K − σ·M in the band of K. */
void shifted_band(const double *K, const double *M, int32_t n, int32_t hbw, int32_t hbw_m,
                  double sigma, double *work)
{
    const int64_t w = hbw;
    for (int64_t i = 0; i < n; i++)
        for (int64_t e = 0; e < w; e++)
            work[i * w + e] = K[i * w + e] - sigma * (e < hbw_m ? M[i * hbw_m + e] : 0.0);
}

} // namespace

int32_t band_ldl(double *work, int32_t n, int32_t hbw, double tiny, int32_t *negatives,
                 int32_t *bad)
{
    const int64_t w = hbw;
    int32_t count = 0;
    for (int64_t i = 0; i < n; i++) {
        double *row = work + i * w;
        double scale = 0.0;
        for (int64_t e = 0; e < w; e++)
            scale = scale + std::fabs(row[e]);
        const int64_t top = i - w + 1 > 0 ? i - w + 1 : 0;
        for (int64_t k = top; k < i; k++) {
            const double *above = work + k * w;
            const double f = above[i - k] / above[0];
            const int64_t reach = k + w - 1 - i; /* row k reaches column k + w − 1 */
            for (int64_t e = 0; e <= reach && i + e < n; e++)
                row[e] = row[e] - f * above[i - k + e];
        }
        if (!(std::fabs(row[0]) > tiny * scale)) {
            if (bad != nullptr)
                *bad = static_cast<int32_t>(i);
            return 0;
        }
        if (row[0] < 0.0)
            count = count + 1;
        if (interrupt_requested()) {
            if (bad != nullptr)
                *bad = -1;
            return 0;
        }
    }
    *negatives = count;
    return 1;
}

int32_t band_inertia(const double *K, const double *M, int32_t n, int32_t hbw, int32_t hbw_m,
                     double sigma, double *work, int32_t *negatives, double tiny)
{
    shifted_band(K, M, n, hbw, hbw_m, sigma, work);
    return band_ldl(work, n, hbw, tiny, negatives, nullptr);
}

int32_t band_shifted_factor(const double *K, const double *M, int32_t n, int32_t hbw,
                            int32_t hbw_m, double sigma, double tiny, double *work,
                            int32_t *negatives, band_refusal *refusal)
{
    shifted_band(K, M, n, hbw, hbw_m, sigma, work);
    int32_t bad = -1;
    if (!band_ldl(work, n, hbw, tiny, negatives, &bad)) {
        *refusal = {bad, bad >= 0 ? work[static_cast<int64_t>(bad) * hbw] : 0.0};
        return 0;
    }
    /* D·U becomes U, row by row: the solves then multiply only. */
    const int64_t w = hbw;
    for (int64_t i = 0; i < n; i++) {
        const double d = work[i * w];
        for (int64_t e = 1; e < w; e++)
            work[i * w + e] = work[i * w + e] / d;
    }
    return 1;
}

int32_t band_ldl_solve(const double *F, const double *B, double *X, int32_t n, int32_t hbw,
                       int32_t m, int64_t *meter)
{
    const int64_t w = hbw, nv = m;
    const int64_t rows = items_in_work(2 * w * nv, chunk_work());
    for (int64_t p = 0; p < static_cast<int64_t>(n) * nv; p++)
        X[p] = B[p];
    /* Uᵀ·y = b, column by column of Uᵀ; then y / d. */
    for (int64_t first = 0; first < n; first += rows) {
        const int64_t stop = n - first < rows ? n : first + rows;
        for (int64_t k = first; k < stop; k++) {
            const double *u = F + k * w;
            const double *yk = X + k * nv;
            for (int64_t e = 1; e < w && k + e < n; e++) {
                double *yi = X + (k + e) * nv;
                for (int64_t j = 0; j < nv; j++)
                    yi[j] = yi[j] - u[e] * yk[j];
            }
        }
        if (meter != nullptr && interrupt_after(meter, (stop - first) * w * nv))
            return 0;
    }
    for (int64_t i = 0; i < n; i++) {
        const double h = F[i * w];
        for (int64_t j = 0; j < nv; j++)
            X[i * nv + j] = X[i * nv + j] / h;
    }
    /* U·x = z, from the last row up. */
    for (int64_t last = n; last > 0; last -= rows) {
        const int64_t start = last - rows > 0 ? last - rows : 0;
        for (int64_t i = last - 1; i >= start; i--) {
            const double *u = F + i * w;
            double *xi = X + i * nv;
            for (int64_t e = 1; e < w && i + e < n; e++) {
                const double *xe = X + (i + e) * nv;
                for (int64_t j = 0; j < nv; j++)
                    xi[j] = xi[j] - u[e] * xe[j];
            }
        }
        if (meter != nullptr && interrupt_after(meter, (last - start) * w * nv))
            return 0;
    }
    return 1;
}

} // namespace torvak
