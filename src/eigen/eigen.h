/* Eigen solver: band Cholesky factorisation, band substitution, banded
 * products and simultaneous inverse iteration for K x = λ M x.
 *
 * A vector block of m vectors of length r is r rows of m doubles: entry
 * (row i, vector k) at i·m + k. */
#ifndef TORVAK_EIGEN_H
#define TORVAK_EIGEN_H

#include <cstdint>

#include "base/thread_team.h"

namespace torvak {

constexpr double pivot_ratio = 1e-8;     /* relative pivot test of band_cholesky */
constexpr double drop_threshold = 1e-30; /* M-norm at or below which a vector is removed */

/* The kernels take a team of threads (NULL: serial) after their arrays and
 * sizes.
 * Every output value is computed whole by one thread in the same order of
 * terms as the serial routine, so the results never depend on the team.
 * The long ones take, last, the caller's interrupt meter (NULL: none): they
 * run in chunks of rows of about interrupt_work multiply-adds and advance
 * the meter with interrupt_after on the caller's thread after each chunk,
 * never on a worker. They return 1, or 0 as soon as the poll says stop,
 * their outputs then incomplete. The chunks follow from the sizes alone and
 * change no bit. */

/* Where band_cholesky refused its matrix: the 0-based row (−1 when it was
 * interrupted instead) and the pivot found there. */
struct band_refusal {
    int32_t row;
    double pivot;
};

/* A = Uᵀ·U in place. a: n·hbw band values in, U out; ratio: relative pivot
 * test; why: NULL or the refusal. Returns 1 on success, 0 when the matrix is
 * refused or the factorisation interrupted. */
int32_t band_cholesky(double *a, int32_t n, int32_t hbw, double ratio,
                      thread_team *team = nullptr, band_refusal *why = nullptr);

/* Solves Uᵀ·U·X = B for m vectors; b is left intact, x is written. */
int32_t band_substitute(const double *u, const double *b, double *x, int32_t n, int32_t hbw,
                        int32_t m, thread_team *team = nullptr, int64_t *meter = nullptr);

/* y = A·x for a block of m vectors; y distinct from x. */
int32_t band_block_product(const double *a, const double *x, double *y, int32_t n, int32_t hbw,
                           int32_t m, thread_team *team = nullptr, int64_t *meter = nullptr);

/* y = A·x_j for vector j of the block x (stride m) into n doubles y; each
 * y[i] equals band_row_sum(a, x, n, hbw, m, i, j) bit for bit. */
int32_t band_vector_product(const double *a, const double *x, double *y, int32_t n, int32_t hbw,
                            int32_t m, int32_t j, thread_team *team = nullptr,
                            int64_t *meter = nullptr);

/* Row i of A times vector k of the block x (stride m): the column above the
 * diagonal from the top of the band down, the diagonal, then the row to the
 * right, added one at a time to 0.0. The one row sum of both products. */
double band_row_sum(const double *a, const double *x, int32_t n, int32_t hbw, int32_t m,
                    int32_t i, int32_t k);

/* When A has nothing off its diagonal: 1, and the diagonal into d (n
 * doubles, or a itself: packed in place), which the kernels take as a band
 * of half bandwidth 1 with the same bits; else 0 with d untouched. */
int32_t band_diagonal(const double *a, int32_t n, int32_t hbw, double *d);

/* x_kᵀ·A·x_j for vectors k and j of the block x (stride m). */
double m_inner_product(const double *x, const double *a, int32_t n, int32_t hbw, int32_t m,
                       int32_t k, int32_t j);

/* M-orthonormalises the *count vectors of X (stride *count) by classical
 * Gram–Schmidt, packs the coefficients into R and lowers *count for every
 * vector removed. y: work of n doubles, distinct from X and R. Y: NULL, or
 * work of n·(*count) doubles for M·X, formed once (same bits either way). */
int32_t m_gram_schmidt(double *X, const double *M, double *R, double *y, int32_t n,
                       int32_t hbw_m, int32_t *count, thread_team *team = nullptr,
                       double *Y = nullptr, int64_t *meter = nullptr);

/* Scales each of the nc vectors of X (stride nc) to unit Euclidean length. */
void normalise_columns(double *X, int32_t n, int32_t nc);

/* Scales each of the nc vectors of X (stride nc) to xᵀ·M·x = 1. */
void m_normalise_columns(double *X, const double *M, int32_t n, int32_t hbw_m, int32_t nc);

/* G[j·count + i] = x_iᵀ·M·x_j for 0 ≤ i ≤ j < count of the vectors of X
 * (n rows, stride m), each sum over the rows ascending as m_inner_product
 * forms it; G holds count² doubles, those below the diagonal untouched.
 * meter: NULL, or the interrupt meter of the caller. Returns 1, or 0 when
 * the poll said stop (G then incomplete). */
int32_t m_gram_upper(const double *M, int32_t n, int32_t hbw_m, const double *X, int32_t m,
                     int32_t count, double *G, int64_t *meter = nullptr);

/* Largest column sum of magnitudes of a symmetric band matrix. */
double band_norm1(const double *a, int32_t n, int32_t hbw);

/* Backward error ‖K·x − λ·M·x‖ / ((‖K‖₁ + |λ|·‖M‖₁)·‖x‖) of the first count
 * vectors of X (stride m) with their lambda; work: not used (the products
 * are summed as they are formed; the pencil's callers pass 2·n doubles for
 * either storage). meter: NULL, or the interrupt meter of the caller;
 * spread: NULL, or count values of error_spread. Returns 1, or 0 when the
 * poll said stop (residual then incomplete). */
int32_t pair_residuals(const double *K, const double *M, int32_t n, int32_t hbw_k,
                       int32_t hbw_m, const double *X, int32_t m, const double *lambda,
                       int32_t count, double *residual, double *work, int64_t *meter = nullptr,
                       double *spread = nullptr);

/* The backward error of vector j of X (n rows, stride m) with λ from its
 * products kx = K·x_j and mx = M·x_j and the norms ‖K‖₁, ‖M‖₁: both sums
 * over the rows in ascending order, as pair_residuals forms it. */
double backward_error(const double *kx, const double *mx, const double *X, int64_t n, int32_t m,
                      int32_t j, double lambda, double norm_k, double norm_m);

/* How far λ of vector j of X may lie from its eigenvalue, to first order:
 * ‖K·x − λ·M·x‖·‖x‖ / (xᵀ·M·x), the backward error times the eigenvalue's
 * condition (‖K‖₁ + |λ|·‖M‖₁)·‖x‖² / (xᵀ·M·x); from the products kx and mx
 * as backward_error. Inf when xᵀ·M·x is not positive. */
double error_spread(const double *kx, const double *mx, const double *X, int64_t n, int32_t m,
                    int32_t j, double lambda);

/* How a solver call ended: the one result of inverse_iteration and of
 * block_lanczos. */
enum solver_cause {
    solver_done = 0,     /* finished: converged or stopped by the pass limit */
    solver_no_rows,      /* order below 1 */
    solver_refused,      /* the factorisation refused K (see the refusal) */
    solver_no_memory,    /* the factor copy or the work array */
    solver_vectors_lost, /* Gram–Schmidt removed every vector */
    solver_interrupted,  /* the interrupt poll said stop */
    solver_overflow      /* the solver's numbers left the range of doubles
                            (Lanczos: its projected matrix) */
};

/* Lowest eigenpairs of K x = λ M x by simultaneous inverse iteration.
 *   K, M        band matrices of order n, half bandwidths hbw_k, hbw_m; unchanged
 *   neig        vectors in the block
 *   iteration   in: pass limit; out: passes, negated when stopped by the limit
 *   tolerance   relative tolerance of the eigenvalue estimates
 *   nconv       out: eigenpairs returned
 *   lambda      out: neig estimates, the first nconv are the results
 *   modes       out: nconv vectors of unit length, stride nconv (room n·neig)
 *   threads     threads for the kernels: 1 serial, more that many, at most
 *               the cores the process may use (fewer if they cannot be
 *               started); 0 or less automatic: one thread per serial_work of
 *               n·max(hbw_k, hbw_m)·neig, at most one per idle core
 *               (idle_cores), serial below two shares, where threads cost
 *               more than they save. The results are the same bits for
 *               every choice.
 *   refusal     NULL, or out: where K was refused (row −1 when the
 *               factorisation was interrupted instead)
 * Returns the solver_cause: solver_done when finished (converged or stopped
 * by the limit); solver_refused, solver_no_rows or solver_interrupted with
 * nconv 0 and iteration unchanged; solver_no_memory or solver_vectors_lost
 * (every vector removed) with nconv 0. No thread outlives the call. */
constexpr int64_t serial_work = int64_t(1) << 20;
/* The thread count of a solver call for `threads` (see above): an explicit
 * count capped to usable_cores, or the automatic choice, which takes only
 * the cores idle now. */
int32_t solver_threads(int32_t threads, int32_t n, int32_t hbw_k, int32_t hbw_m,
                       int32_t vectors);
/* The team of a solver call for `threads` (see above), or NULL: serial. */
thread_team *solver_team(int32_t threads, int32_t n, int32_t hbw_k, int32_t hbw_m,
                         int32_t vectors);
int32_t inverse_iteration(const double *K, const double *M, int32_t n, int32_t hbw_k,
                          int32_t hbw_m, int32_t neig, int32_t *iteration, double tolerance,
                          int32_t *nconv, double *lambda, double *modes, int32_t threads = 0,
                          band_refusal *refusal = nullptr);

} // namespace torvak

#endif
