/* Sturm count of a band pencil: the negative pivots of A = K − σ·M = Uᵀ·D·U
 * (U unit upper triangular, without pivoting, so the band is kept).
 *   K, M       band matrices of order n, half bandwidths hbw and hbw_m ≤ hbw
 *              (M's entries beyond hbw_m are zero), read only
 *   sigma      shift
 *   work       n·hbw doubles: A, then D on the diagonal and D·U right of it
 *   negatives  out: number of negative pivots
 * By Sylvester's law of inertia the count is the number of eigenvalues of
 * K x = λ M x below σ (M positive semidefinite, K positive definite).
 * Row i: d_i = a_ii − Σ w_ki²/d_k and w_ij = a_ij − Σ w_ki·w_kj/d_k over the
 * rows k above that reach column i. A pivot below sturm_tiny_pivot times the
 * magnitude of its row of A makes the count unreliable: result 0. */
#include "lanczos.h"

#include <cmath>

#include "base/base.h"

namespace torvak {

int32_t band_inertia(const double *K, const double *M, int32_t n, int32_t hbw, int32_t hbw_m,
                     double sigma, double *work, int32_t *negatives)
{
    const int64_t w = hbw;
    for (int64_t i = 0; i < n; i++)
        for (int64_t e = 0; e < w; e++)
            work[i * w + e] = K[i * w + e] - sigma * (e < hbw_m ? M[i * hbw_m + e] : 0.0);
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
        if (!(std::fabs(row[0]) > sturm_tiny_pivot * scale))
            return 0;
        if (row[0] < 0.0)
            count = count + 1;
        if (interrupt_requested())
            return 0;
    }
    *negatives = count;
    return 1;
}

} // namespace torvak
