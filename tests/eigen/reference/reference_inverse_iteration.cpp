/* Lowest eigenpairs of K·x = λ·M·x by simultaneous inverse iteration.
 *   K, M       band matrices of order n (half bandwidths hbw_k, hbw_m), read
 *              only; K is factorised in a private copy
 *   neig       vectors in the block
 *   iteration  in: pass limit; out: passes when converged, minus the passes
 *              when stopped by the limit; unchanged when the result is not 1
 *   tolerance  relative tolerance of the eigenvalue estimates
 *   nconv      out: eigenpairs returned (at most n), 0 when the result is not 1
 *   lambda     out: neig estimates (1 / R(j, j) of the last pass)
 *   modes      out: nconv vectors of unit length, stride nconv (room n·neig)
 * Each pass: W = M·X, X = K⁻¹·W, M-orthonormalise X (coefficients into W).
 * Returns 1 when finished (converged or stopped by the limit), 0 when K is
 * refused or the order is below 1, −1 when memory fails or every vector is
 * removed. */
#include "eigen/reference/reference.h"

#include "eigen/eigen.h"

#include <cmath>

#include "base/base.h"

using namespace torvak;

static void release(double *copy, double *work)
{
    zero_free(work);
    zero_free(copy);
}

int32_t reference_inverse_iteration(const double *K, const double *M, int32_t n, int32_t hbw_k,
                          int32_t hbw_m, int32_t neig, int32_t *iteration, double tolerance,
                          int32_t *nconv, double *lambda, double *modes)
{
    /* No rows (every degree of freedom supported): nothing to factorise. */
    if (n < 1) {
        *nconv = 0;
        return 0;
    }

    int32_t passes = 0;
    const int64_t ksize = static_cast<int64_t>(n) * hbw_k;
    double *copy = static_cast<double *>(zero_alloc(ksize, sizeof(double)));
    if (copy == nullptr) {
        *nconv = 0;
        return -1;
    }
    for (int64_t p = 0; p < ksize; p++)
        copy[p] = K[p];
    for (int32_t j = 0; j < neig; j++)
        lambda[j] = 0.0;

    if (reference_band_cholesky(copy, n, hbw_k, pivot_ratio) != 1) {
        *nconv = 0;
        release(copy, nullptr);
        return 0;
    }

    /* W holds the block M·X and later the packed coefficients R. */
    const int64_t vectors = neig > 0 ? neig : 0;
    int64_t wsize = static_cast<int64_t>(n) * vectors;
    const int64_t rsize = vectors * (vectors + 1) / 2;
    if (rsize > wsize)
        wsize = rsize;
    double *W = static_cast<double *>(zero_alloc(wsize, sizeof(double)));
    if (W == nullptr) {
        *nconv = 0;
        release(copy, nullptr);
        return -1;
    }

    /* Start block: 1, 2, 3, … in storage order. */
    for (int64_t p = 0; p < static_cast<int64_t>(n) * vectors; p++)
        modes[p] = static_cast<double>(p + 1);

    const int32_t limit = *iteration;
    int32_t m = neig;
    int32_t settled_run = 0;
    for (;;) {
        reference_band_block_product(M, modes, W, n, hbw_m, m);
        reference_band_substitute(copy, W, modes, n, hbw_k, m);
        reference_m_gram_schmidt(modes, M, W, n, hbw_m, &m);
        if (m <= 0) {
            release(copy, W);
            *nconv = 0;
            return -1;
        }
        passes = passes + 1;

        /* Length of the leading run of settled estimates; NaN counts as
         * settled since the comparison then fails. */
        settled_run = 0;
        bool unbroken = true;
        for (int32_t j = 0; j < m; j++) {
            double estimate = 1.0 / W[static_cast<int64_t>(j) * (j + 3) / 2];
            bool settled = !(std::fabs((lambda[j] - estimate) / estimate) > tolerance);
            if (!settled)
                unbroken = false;
            else if (unbroken)
                settled_run = settled_run + 1;
            lambda[j] = estimate;
        }

        if (settled_run >= m) {
            *iteration = passes;
            break;
        }
        if (passes > limit) {
            *iteration = -passes;
            break;
        }
    }

    /* An order-n problem has at most n eigenpairs: vectors beyond the n-th
     * are rounding residue, even when their estimates happen to settle. */
    if (settled_run > n)
        settled_run = n;

    /* After a stop by the limit only the leading settled run is returned. */
    if (settled_run < m) {
        for (int64_t r = 0; r < n; r++)
            for (int64_t k = 0; k < settled_run; k++)
                modes[r * settled_run + k] = modes[r * m + k];
    }
    normalise_columns(modes, n, settled_run);
    release(copy, W);
    *nconv = settled_run;
    return 1;
}
