/* Shift-invert block Lanczos for K x = λ M x with a Sturm sequence check:
 * the opt-in second solver. It factorises K once with the band kernels of
 * the eigen layer, keeps an M-orthonormal basis of the Krylov space of
 * K⁻¹·M, solves the projected problem with LAPACK and confirms the count of
 * the eigenvalues found with an LDLᵀ factorisation of K − σ·M. This layer is
 * the only user of LAPACK. */
#ifndef TORVAK_LANCZOS_H
#define TORVAK_LANCZOS_H

#include <cstdint>

#include "eigen/eigen.h"
#include "sparse/sparse.h"

namespace torvak {

/* ---- the projected problem (symmetric_eigen.cpp, tridiagonal_reduce.cpp,
 *      reduction_apply.cpp) ---------------------------------------------- */

/* The count largest eigenvalues, ascending, into w and their orthonormal
 * eigenvectors into the columns of z (leading dimension ldz) for the
 * symmetric k × k matrix a (lower triangle read and overwritten): LAPACK's
 * dsyevr in steps between which the poll is asked through meter (NULL:
 * never), to its bits for all eigenvalues, with MRRR in place of its
 * bisection for an index range. Returns 1, 0 when LAPACK fails or its work space
 * cannot be obtained, or −1 when the poll said stop. */
int32_t symmetric_eigen_top(int32_t k, double *a, int32_t lda, int32_t count, double *w,
                            double *z, int32_t ldz, int64_t *meter);
/* Qᵀ·a·Q = T, tridiagonal (d, e), for the symmetric n × n a (lower
 * triangle), as LAPACK's dsytrd computes it; lwork doubles of work. Returns
 * 1, or 0 when the poll said stop. */
int32_t tridiagonal_reduce(int32_t n, double *a, int32_t lda, double *d, double *e, double *tau,
                           double *work, int64_t lwork, int64_t *meter);
/* z := Q·z (n × m) for the Q that tridiagonal_reduce left in a and tau, as
 * LAPACK's dormtr computes it; lwork doubles of work, at least m. Returns
 * 1, 0 when LAPACK refuses, or −1 when the poll said stop. */
int32_t reduction_apply(int32_t n, int32_t m, const double *a, int32_t lda, const double *tau,
                        double *z, int32_t ldz, double *work, int64_t lwork, int64_t *meter);

/* ---- the pencil (pencil.cpp) ------------------------------------------- */

/* K and M of a solver call in band or in sparse storage.
 *   n              order
 *   K, M, hbw, hbw_m   band storage (M diagonal when hbw_m is 1); unused
 *                  when sparse is set
 *   sparse         NULL, or K and M in compressed columns
 *   factor         with sparse: the symbolic analysis of K, which the
 *                  solver factorises (the caller releases it) */
struct km_pencil {
    int32_t n;
    const double *K, *M;
    int32_t hbw, hbw_m;
    const sparse_km *sparse;
    sparse_factor *factor;
};
km_pencil band_pencil(const double *K, const double *M, int32_t n, int32_t hbw, int32_t hbw_m);
km_pencil sparse_pencil(const sparse_km &a, sparse_factor *factor);

/* Y = M·X for w vectors (stride w) and y = M·x_j (vector j, stride m); the
 * band kernels on band storage (team and meter as theirs), the sparse ones
 * (serial) else. Return 1, or 0 when the poll said stop. */
int32_t pencil_m_block(const km_pencil &P, const double *X, double *Y, int32_t w,
                       thread_team *team, int64_t *meter);
int32_t pencil_m_vector(const km_pencil &P, const double *X, double *y, int32_t m, int32_t j,
                        thread_team *team, int64_t *meter);
/* pair_residuals of the first count vectors of X (stride m) on either
 * storage, spread as there; work 2·n doubles. Returns 1, or 0 when the poll
 * said stop. */
int32_t pencil_residuals(const km_pencil &P, const double *X, int32_t m, const double *lambda,
                         int32_t count, double *residual, double *work,
                         int64_t *meter = nullptr, double *spread = nullptr);
/* m_normalise_columns on either storage; work n doubles (sparse only).
 * Returns 1, or 0 when work is needed and NULL. */
int32_t pencil_m_normalise(const km_pencil &P, double *X, int32_t nc, double *work);
/* The DOFs whose diagonal of M is positive. For a positive semi-definite
 * M a zero diagonal means a zero row and column: such a DOF cannot carry a
 * finite eigenvalue, so the finite eigenvalues number at most this count
 * (the rank of M), and a vector beyond it would only collect rounding. */
int32_t pencil_mass_count(const km_pencil &P);
/* The scale of the eigenvalues ‖K‖₁/‖M‖₁ (1 when K is zero, 0 when M is
 * zero, a norm or the ratio is not finite, or the ratio underflows). */
double pencil_scale(const km_pencil &P);
/* ‖K‖₁ and ‖M‖₁ on either storage; work: NULL, or n doubles for the
 * sparse sums. Returns false when memory failed (sparse, work NULL). */
bool pencil_norms(const km_pencil &P, double *nk, double *nm, double *work = nullptr);

/* The negative pivots of LDLᵀ of K − σ·M (pivots held to tiny) into
 * *count: 1, 0 when untrustworthy, −1 when out of memory or interrupted. */
int32_t pencil_count(const km_pencil &P, double sigma, double tiny, int32_t *count);
/* The width the automatic thread rule reads as a half bandwidth: hbw, or
 * the factor's entries per row. */
int32_t pencil_width(const km_pencil &P);

/* ---- Sturm count (band_inertia.cpp) ------------------------------------ */

/* A pivot below this times the magnitude of its row makes a Sturm count
 * untrustworthy (band_inertia, sparse_inertia). */
constexpr double sturm_tiny_pivot = 1e-13;

/* Free-free analyses, relative to the scale ‖K‖₁/‖M‖₁ of the eigenvalues:
 * the solver works at the shift σ = −free_shift·scale (K − σ·M is then
 * positive definite for a positive semi-definite K), and an eigenvalue
 * below rigid_threshold·scale counts as a zero frequency (a rigid-body
 * mode or a mechanism). Rounding of K alone moves the eigenvalues by about
 * 1e-16·scale; the rigid count's pivots are held to rigid_tiny_pivot. */
constexpr double free_shift = 1e-10;
constexpr double rigid_threshold = 1e-12;
constexpr double rigid_tiny_pivot = 1e-15;
/* Both ends of a window move outward by window_margin, relative, before
 * they are counted or compared with a pair: an eigenvalue on an end to
 * rounding is inside. */
constexpr double window_margin = 1e-10;

/* Number of negative pivots of the LDLᵀ factorisation of K − σ·M, which is
 * the number of eigenvalues of K x = λ M x below σ.
 *   K, M      band matrices of order n, half bandwidths hbw and hbw_m ≤ hbw
 *             (1: M diagonal), read only
 *   sigma     the shift
 *   work      n·hbw doubles
 *   negatives out: the count
 *   tiny      a pivot not above tiny times the magnitude of its row of
 *             K − σ·M makes the count untrustworthy
 * Returns 1, or 0 when a pivot is that small (the caller then moves σ). */
int32_t band_inertia(const double *K, const double *M, int32_t n, int32_t hbw, int32_t hbw_m,
                     double sigma, double *work, int32_t *negatives,
                     double tiny = sturm_tiny_pivot);
/* The same LDLᵀ in place on work (n rows of hbw: K − σ·M in, D on the
 * diagonal and D·U right of it out); *bad receives the row of a pivot too
 * small (−1 when the poll said stop). */
int32_t band_ldl(double *work, int32_t n, int32_t hbw, double tiny, int32_t *negatives,
                 int32_t *bad);
/* The factor of K − σ·M for the solves: band_ldl, then U in place of D·U.
 * Returns 1, or 0 with the row and pivot of a pivot too small (row −1:
 * interrupted) in *refusal. */
int32_t band_shifted_factor(const double *K, const double *M, int32_t n, int32_t hbw,
                            int32_t hbw_m, double sigma, double tiny, double *work,
                            int32_t *negatives, band_refusal *refusal);
/* X = (Uᵀ·D·U)⁻¹·B for m vectors (row-major, stride m) with the factor F
 * of band_shifted_factor; serial, each entry's terms in a fixed order.
 * Returns 1, or 0 when the poll (meter) said stop. */
int32_t band_ldl_solve(const double *F, const double *B, double *X, int32_t n, int32_t hbw,
                       int32_t m, int64_t *meter = nullptr);

/* ---- basis products (basis_kernels.cpp) --------------------------------- */

/* They run in chunks of rows of about interrupt_work multiply-adds and
 * advance the caller's interrupt meter (NULL: none) after each on the
 * caller's thread; they return 1, or 0 as soon as the poll says stop (the
 * output then incomplete). The subtraction and the combination run each
 * chunk on the team (NULL: the caller alone) in at most basis_parts parts.
 * Neither the chunks nor the parts change a bit. */
constexpr int32_t basis_parts = 16;

/* C (w rows of k) = MZᵀ·V over the n rows; V has stride ldv, MZ stride w;
 * on the caller's thread. */
int32_t basis_coefficients(const double *V, int64_t ldv, int32_t k, const double *MZ, int32_t w,
                           int64_t n, double *C, int64_t *meter = nullptr);
/* Z = Z − V·C, CT being C transposed (k rows of w); Z has stride w. */
int32_t basis_subtract(const double *V, int64_t ldv, int32_t k, const double *CT, int32_t w,
                       int64_t n, double *Z, int64_t *meter = nullptr,
                       thread_team *team = nullptr);
/* Y = V·S, ST being S transposed (k rows of q); Y has stride ldy and may be
 * V; work holds 4·q·basis_parts doubles. */
int32_t basis_combine(const double *V, int64_t ldv, int32_t k, const double *ST, int32_t q,
                      int64_t n, double *Y, int64_t ldy, double *work, int64_t *meter = nullptr,
                      thread_team *team = nullptr);

/* ---- the solver (block_lanczos.cpp) ------------------------------------ */

/* What block_lanczos learnt beyond its result. */
struct lanczos_outcome {
    band_refusal refusal; /* where K was refused, for solver_refused */
    int32_t sturm;        /* negative pivots at sigma; −1 when not counted */
    int32_t sturm_ok;     /* 1 when the count equals the eigenvalues found below sigma */
    double sigma;         /* the shift of the count */
    int32_t rejected = 0; /* pairs the coupling bound took as settled, among the
                             wanted, that are not returned because the explicit
                             residual of the pair or of a lower one missed the
                             tolerance (see block_lanczos) */
    int32_t below = 0;    /* the settled eigenvalues below sigma at the count */
    int32_t threads = 0;  /* the size of the thread team it ran with */
    int32_t base = 0;     /* negative pivots of K − σ·M at the run's shift */
    double next = 0.0;    /* the settled λ beyond the returned ones, NaN if none */
    double beyond = 0.0;  /* the λ of the Ritz pair after the returned ones,
                             settled or not (an estimate), NaN if none */
};

/* The shift of a run and what it keeps apart, beyond the plain call
 * (σ = 0, the factor of K).
 *   sigma       the run returns the lowest eigenvalues above σ, with the
 *               operator (K − σ·M)⁻¹·M, whose θ = 1/(λ − σ); σ ≠ 0 is
 *               factorised by LDLᵀ without pivoting (indefinite allowed)
 *   locked      NULL, or nlock M-orthonormal vectors (n rows, stride nlock)
 *               that every block is kept M-orthogonal to; the Sturm check
 *               counts them as found below its shift
 *   check       NaN: the Sturm check puts its shift after the returned
 *               pairs; else it counts at check
 *   check_tiny  pivot test of that count
 *   tiny        pivot test of the LDLᵀ of K − σ·M (σ ≠ 0)
 *   positive    1: a negative pivot of that LDLᵀ refuses K (σ < 0 of a
 *               positive semi-definite K), at the first such row
 *   nearest     1: the run returns the eigenvalues nearest σ on either side
 *               (the largest |θ|), ascending; its check is the given count
 *               band_count of the eigenvalues in [band_lo, band_hi], which
 *               the pairs found (and the locked ones) must fill
 *   band_check  1: that check for a run that returns the lowest pairs
 *               above σ
 *   check_count ≥ 0: the count at check, known to the caller
 *   reuse       1 (sparse storage): P.factor holds the factor of K − σ·M
 *               at this σ from the previous run, with reuse_base negative
 *               pivots
 *   top         1: the pairs wanted are all the finite ones above σ, so
 *               none beyond them is settled */
struct lanczos_shift {
    double sigma;
    const double *locked;
    int32_t nlock;
    double check;
    double check_tiny;
    double tiny;
    int32_t positive;
    int32_t nearest = 0;
    double band_lo = 0.0, band_hi = 0.0;
    int32_t band_count = 0;
    int32_t band_check = 0;
    int32_t check_count = -1;
    int32_t reuse = 0, reuse_base = 0;
    int32_t top = 0;
};

/* Settings a caller may change; lanczos_defaults for the module. */
struct lanczos_settings {
    int32_t block;       /* vectors per block, 0: chosen from neig */
    int32_t basis;       /* largest basis before a thick restart, 0: chosen */
    const double *start; /* NULL, or n rows × block start vectors (tests) */
};
constexpr lanczos_settings lanczos_defaults = {0, 0, nullptr};

/* Lowest eigenpairs of K x = λ M x by shift-invert block Lanczos.
 *   K, M       band matrices of order n, half bandwidths hbw and hbw_m ≤ hbw
 *              (1: M diagonal), read only
 *   neig       wanted eigenpairs
 *   steps      in: limit of block steps; out: steps taken, negated when the
 *              limit stopped the iteration
 *   tolerance  a Ritz pair is settled when its residual bound, from the
 *              coupling to the next block, is below tolerance·θ, and it is
 *              returned only when its explicit backward error
 *              ‖K·y − λ·M·y‖ / ((‖K‖₁ + λ·‖M‖₁)·‖y‖) is at most tolerance too
 *   threads    threads for the kernels (as inverse_iteration)
 *   nconv      out: eigenpairs returned
 *   lambda     out: nconv eigenvalues, ascending (room for neig)
 *   modes      out: nconv vectors of unit length, stride nconv (room n·neig)
 *   why        out: the refusal, the Sturm count, the pairs held back
 *   settings   NULL: lanczos_defaults
 * Returns the solver_cause: solver_done when finished (settled, or stopped
 * by the step limit: then the settled leading pairs; fewer than wanted,
 * without the step limit, when A's range has no more or why->rejected says
 * so), else solver_refused, solver_no_rows, solver_interrupted,
 * solver_no_memory or solver_vectors_lost (M zero) with nconv 0. The
 * results are the same bits for every thread count. */
int32_t block_lanczos(const double *K, const double *M, int32_t n, int32_t hbw, int32_t hbw_m,
                      int32_t neig, int32_t *steps, double tolerance, int32_t threads,
                      int32_t *nconv, double *lambda, double *modes, lanczos_outcome *why,
                      const lanczos_settings *settings = nullptr);
/* block_lanczos at a shift (see lanczos_shift): the lowest neig
 * eigenvalues above σ; why->base is the count below σ, and the Sturm check
 * compares its count with why->base + the locked + the settled below its
 * shift. */
int32_t shifted_lanczos(const km_pencil &P, const lanczos_shift &shift, int32_t neig,
                        int32_t *steps, double tolerance, int32_t threads, int32_t *nconv,
                        double *lambda, double *modes, lanczos_outcome *why,
                        const lanczos_settings *settings = nullptr);
/* The same on a pencil of either storage. With sparse storage K is
 * factorised by CHOLMOD (a refusal as sparse_factorise finds it), the Sturm
 * count is sparse_inertia, the products are serial, and the interrupt poll
 * is asked between CHOLMOD's calls; a CHOLMOD memory failure is
 * solver_no_memory. */
int32_t block_lanczos(const km_pencil &P, int32_t neig, int32_t *steps, double tolerance,
                      int32_t threads, int32_t *nconv, double *lambda, double *modes,
                      lanczos_outcome *why, const lanczos_settings *settings = nullptr);

/* ---- free-free and windows (free_window.cpp) ----------------------- */

/* What a call asks beyond the lowest pairs of a positive definite K. */
struct spectrum_request {
    int32_t free;     /* 1: K positive semi-definite, rigid-body modes first */
    int32_t windowed; /* 1: the pairs with lo ≤ λ ≤ hi only */
    double lo, hi;    /* the window in λ = ω², 0 ≤ lo < hi, hi may be +Inf */
};

/* Shifts listed in a spectrum_outcome at most */
constexpr int32_t spectrum_shifts = 64;

/* What spectrum_lanczos learnt beyond its result. */
struct spectrum_outcome {
    /* The run whose Sturm check decides the status: the first that failed,
     * else the last; rejected is the sum over the runs. */
    lanczos_outcome run;
    /* With free: the eigenvalues below rigid_threshold·scale by a Sturm
     * count, −1 when not counted. */
    int32_t rigid;
    /* Windowed: the counts below lo and below hi (hi infinite: below the
     * last check's shift), −1 when not counted; in_window their difference
     * for a finite hi (−1), capped 1 when it exceeds neig. */
    int32_t count_lo, count_hi;
    int32_t in_window;
    int32_t capped;
    /* The shifts of the runs, in order (at most spectrum_shifts kept). */
    int32_t nshift;
    double shift[spectrum_shifts];
};

/* The lowest neig eigenpairs of K x = λ M x for a positive semi-definite K
 * (free), or those in a window, by runs of shifted_lanczos.
 *   free: the shift σ = −free_shift·scale (scale = pencil_scale). The
 *     eigenvalues below rigid_threshold·scale are counted first; when there
 *     are r > 0 of them, a first run finds those r (its Sturm check counts
 *     at that threshold), and a second run, kept M-orthogonal to them,
 *     finds the rest at σ = −half the first elastic eigenvalue as the first
 *     run estimated it (at least as far below zero): the rigid modes never
 *     enter its projected problem, and its factor is well conditioned. λ
 *     of a rigid mode is at least 0.
 *   windowed: the counts below lo (0 when lo is 0) and below hi give the
 *     pairs in the window; at most neig of them, the lowest, are wanted
 *     (capped). A finite window is cut into slices by further counts, each
 *     solved at its centre for the pairs nearest to it and proved by its
 *     two counts (the lowest slice from 0 at σ = 0, or at the free shift).
 *     Without an upper bound, runs of at most slice_pairs pairs go up from
 *     lo, each at a shift between the last pair found and the next, each
 *     proved by its factor's count and its Sturm check. A bound on an
 *     eigenvalue to rounding moves a little outward; counts at the bounds
 *     that contradict each other (fewer below hi than below lo) refuse the
 *     pencil at the weakest pivot of their factors.
 * Arguments as block_lanczos (steps: the limit of each run; out: the steps
 * of all runs, negated when a limit stopped one). Returns the solver_cause;
 * the pairs found before a run that stopped short are returned with it. */
int32_t spectrum_lanczos(const km_pencil &P, const spectrum_request &req, int32_t neig,
                         int32_t *steps, double tolerance, int32_t threads, int32_t *nconv,
                         double *lambda, double *modes, spectrum_outcome *why);

} // namespace torvak

#endif
