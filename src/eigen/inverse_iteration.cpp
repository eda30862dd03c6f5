/* Lowest eigenpairs of K·x = λ·M·x by simultaneous inverse iteration.
 *   K, M       band matrices of order n (half bandwidths hbw_k, hbw_m), read
 *              only; K is factorised in a private copy
 *   neig       vectors in the block
 *   iteration  in: pass limit; out: passes when converged, minus the passes
 *              when stopped by the limit; unchanged when the result is not 1
 *   tolerance  relative tolerance of the eigenvalue estimates
 *   nconv      out: eigenpairs returned (at most n), 0 unless solver_done
 *   lambda     out: neig estimates (1 / R(j, j) of the last pass)
 *   modes      out: nconv vectors of unit length, stride nconv (room n·neig)
 *   threads    threads for the kernels (0: automatic, see eigen.h)
 *   refusal    NULL, or out: where K was refused
 * Each pass: W = M·X, X = K⁻¹·W, M-orthonormalise X (coefficients into R).
 * Returns the solver_cause: solver_done when finished (converged or
 * stopped by the limit), else why not (K refused, order below 1, memory,
 * every vector removed, interrupted), then with nconv 0. The interrupt poll
 * is asked once per pass, inside the factorisation and, through one meter
 * of the call, every interrupt_work multiply-adds inside the products, the
 * substitution and Gram–Schmidt, always on the caller's thread. */
#include "eigen.h"

#include <cmath>

#include "base/base.h"

namespace torvak {

static void release(double *copy, double *work)
{
    zero_free(work);
    zero_free(copy);
}

int32_t inverse_iteration(const double *K, const double *M, int32_t n, int32_t hbw_k,
                          int32_t hbw_m, int32_t neig, int32_t *iteration, double tolerance,
                          int32_t *nconv, double *lambda, double *modes, int32_t threads,
                          band_refusal *refusal)
{
    /* No rows (every degree of freedom supported): nothing to factorise. */
    if (n < 1) {
        *nconv = 0;
        return solver_no_rows;
    }

    int32_t passes = 0;
    const int64_t ksize = static_cast<int64_t>(n) * hbw_k;
    double *copy = static_cast<double *>(zero_alloc(ksize, sizeof(double)));
    if (copy == nullptr) {
        *nconv = 0;
        return solver_no_memory;
    }
    for (int64_t p = 0; p < ksize; p++)
        copy[p] = K[p];
    for (int32_t j = 0; j < neig; j++)
        lambda[j] = 0.0;

    const team_guard guard(solver_team(threads, n, hbw_k, hbw_m, neig));
    thread_team *team = guard.get();
    band_refusal where = {-1, 0.0};
    if (band_cholesky(copy, n, hbw_k, pivot_ratio, team, &where) != 1) {
        *nconv = 0;
        release(copy, nullptr);
        if (refusal != nullptr)
            *refusal = where;
        return where.row < 0 ? solver_interrupted : solver_refused;
    }

    /* W holds the block M·X, which the substitution consumes and Gram–Schmidt
     * then reuses for M times the new block, followed by the packed
     * coefficients R and n doubles for the row sums of one vector. */
    const int64_t vectors = neig > 0 ? neig : 0;
    const int64_t bsize = static_cast<int64_t>(n) * vectors;
    const int64_t rsize = vectors * (vectors + 1) / 2;
    double *W = static_cast<double *>(zero_alloc(bsize + rsize + n, sizeof(double)));
    if (W == nullptr) {
        *nconv = 0;
        release(copy, nullptr);
        return solver_no_memory;
    }
    double *R = W + bsize;
    double *rowsums = R + rsize;

    /* Start block: 1, 2, 3, … in storage order. */
    for (int64_t p = 0; p < static_cast<int64_t>(n) * vectors; p++)
        modes[p] = static_cast<double>(p + 1);

    const int32_t limit = *iteration;
    int32_t m = neig;
    int32_t settled_run = 0;
    int64_t work = 0; /* the interrupt meter of the kernels */
    for (;;) {
        if (!band_block_product(M, modes, W, n, hbw_m, m, team, &work) ||
            !band_substitute(copy, W, modes, n, hbw_k, m, team, &work) ||
            !m_gram_schmidt(modes, M, R, rowsums, n, hbw_m, &m, team, W, &work)) {
            release(copy, W);
            *nconv = 0;
            return solver_interrupted;
        }
        if (m <= 0) {
            release(copy, W);
            *nconv = 0;
            return solver_vectors_lost;
        }
        passes = passes + 1;
        if (interrupt_requested()) {
            release(copy, W);
            *nconv = 0;
            return solver_interrupted;
        }

        /* Length of the leading run of settled estimates; NaN counts as
         * settled since the comparison then fails. */
        settled_run = 0;
        bool unbroken = true;
        for (int32_t j = 0; j < m; j++) {
            double estimate = 1.0 / R[static_cast<int64_t>(j) * (j + 3) / 2];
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
    return solver_done;
}

} // namespace torvak
