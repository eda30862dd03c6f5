/* The solver and the checks after it on a reduced pencil of either
 * storage (solve_pencil), and the residual bound.
 *   P        K and M after the supports, read only
 *   neig     wanted pairs; the solver runs with min(neig, nred, nmass)
 *   opt      the settings
 *   lambda, modes   out: the pairs, reduced (the caller expands the modes)
 *   info     NULL, or out: nmass, threads, refusal, status, passes, Sturm
 *            count, rejected and repeated pairs, residuals, solve time
 *   status   out on failure: the analysis_status
 * The solution is timed and reported (report_solution_done); every pair
 * must meet residual_bound and be far from a repeat of an earlier one; the
 * modes are mass-normalised on request. Returns nconv, or 0 with *status
 * when the solver or the checks failed. */
#include "analysis.h"

#include <cmath>

#include "base/base.h"

#include "eigen/eigen.h"
#include "lanczos/lanczos.h"

namespace torvak {

namespace {

/* The status of a solver that did not finish (cause: solver_cause). */
int32_t solver_status(int32_t cause, int32_t neig)
{
    switch (cause) {
    case solver_no_rows: return status_no_free_dof;
    case solver_refused: return status_not_positive_definite;
    case solver_no_memory: return status_no_memory;
    case solver_interrupted: return status_interrupted;
    case solver_overflow: return status_overflow;
    default: return neig > 0 ? status_vectors_lost : status_no_vectors;
    }
}

/* The M-inner products of the pairs that mark_repeats compares:
 * G[j·nconv + i] = x_iᵀ·M·x_j for i ≤ j, each sum over the rows in
 * ascending order. Band storage takes them all in one pass over M per tile
 * of vectors (m_gram_upper); sparse storage forms M·x_j of the pairs whose
 * residual meets bound, one at a time, and their sums in blocks of rows
 * between polls. The same sums either way.
 *   work   nred doubles (sparse storage)
 * Returns 1, or 0 when the poll said stop. */
int32_t pair_gram(const km_pencil &P, const double *modes, int32_t nconv, double bound,
                  const double *residual, double *G, double *work, int64_t *meter)
{
    if (P.sparse == nullptr)
        return m_gram_upper(P.M, P.n, P.hbw_m, modes, nconv, nconv, G, meter);
    const int32_t nred = P.n;
    double *mj = work;
    for (int32_t j = 0; j < nconv; j++) {
        if (!(residual[j] <= bound))
            continue;
        if (pencil_m_vector(P, modes, mj, nconv, j, nullptr, meter) == 0)
            return 0;
        double *dot = G + static_cast<int64_t>(j) * nconv;
        for (int32_t i = 0; i <= j; i++)
            dot[i] = 0.0;
        const int64_t rows = items_in_work(j + 1, chunk_work());
        for (int64_t first = 0; first < nred; first += rows) {
            const int64_t stop = nred - first < rows ? nred : first + rows;
            for (int64_t r = first; r < stop; r++) {
                const double *x = modes + r * nconv;
                for (int32_t i = 0; i <= j; i++)
                    dot[i] = dot[i] + x[i] * mj[r];
            }
            if (meter != nullptr && interrupt_after(meter, (stop - first) * (j + 1)))
                return 0;
        }
    }
    return 1;
}

/* Marks a pair that repeats an earlier one: its vector far from
 * M-orthogonal (|cosine| above repeat_cosine) to an earlier pair's, as
 * inverse iteration can return when the masses span many decades. Distinct
 * eigenpairs, repeated eigenvalues included, have M-orthogonal vectors,
 * whatever their eigenvalues: a mixture of the modes of a cluster has a
 * Rayleigh quotient inside it and a small backward error, so only the angle
 * tells it from a mode. Each pair is compared with every earlier one kept.
 * A repeat's residual becomes +Inf, so that keep_true_pairs drops it.
 *   work   nconv² + nred doubles: the inner products (pair_gram), then its
 *          work
 *   meter  the interrupt meter, advanced in the products and the sums
 * Returns the repeats, or −1 when the poll said stop. */
constexpr double repeat_cosine = 0.5;
int32_t mark_repeats(const km_pencil &P, const double *modes, int32_t nconv, double bound,
                     double *residual, double *work, int64_t *meter)
{
    double *G = work;
    if (pair_gram(P, modes, nconv, bound, residual, G,
                  work + static_cast<int64_t>(nconv) * nconv, meter) == 0)
        return -1;
    int32_t repeats = 0;
    for (int32_t j = 0; j < nconv; j++) {
        if (!(residual[j] <= bound))
            continue;
        const double *dot = G + static_cast<int64_t>(j) * nconv;
        for (int32_t i = 0; i < j; i++)
            if (residual[i] <= bound &&
                std::fabs(dot[i]) >
                    repeat_cosine *
                        std::sqrt(G[static_cast<int64_t>(i) * nconv + i] * dot[j])) {
                residual[j] = INFINITY;
                repeats = repeats + 1;
                break;
            }
    }
    return repeats;
}

/* Keeps only the pairs whose backward error is at most bound: the kept
 * pairs close up in their order (lambda, the block of nred rows from stride
 * nconv to the new count, and the residuals beside them). Returns the kept
 * count. A NaN residual fails the test. */
int32_t keep_true_pairs(double *lambda, double *modes, double *residual, int32_t nred,
                        int32_t nconv, double bound)
{
    int32_t kept = 0;
    for (int32_t j = 0; j < nconv; j++)
        if (residual[j] <= bound)
            kept = kept + 1;
    if (kept == nconv)
        return kept;
    /* A value moves to a place at or before its own, and ascending rows
     * never overwrite one still to be moved. */
    for (int64_t r = 0; r < nred; r++) {
        int32_t q = 0;
        for (int32_t j = 0; j < nconv; j++)
            if (residual[j] <= bound)
                modes[r * kept + q++] = modes[r * nconv + j];
    }
    int32_t q = 0;
    for (int32_t j = 0; j < nconv; j++)
        if (residual[j] <= bound) {
            lambda[q] = lambda[j];
            residual[q] = residual[j];
            q = q + 1;
        }
    return kept;
}

/* Backward errors of the nconv reduced pairs into info->residual. */
void measure_residuals(const km_pencil &P, const double *modes, const double *lambda,
                       int32_t nconv, double *residual)
{
    const int32_t nred = P.n;
    double *work =
        static_cast<double *>(zero_alloc(2 * static_cast<int64_t>(nred), sizeof(double)));
    if (work == nullptr) {
        for (int32_t j = 0; j < nconv; j++)
            residual[j] = NAN;
        return;
    }
    pencil_residuals(P, modes, nconv, lambda, nconv, residual, work);
    zero_free(work);
}

/* What a free or windowed run adds to info (neig: the pairs asked). */
void spectrum_info(const spectrum_outcome &got, int32_t neig, analysis_info *info)
{
    info->threads = got.run.threads;
    info->rigid = got.rigid;
    info->window_count[0] = got.count_lo;
    info->window_count[1] = got.count_hi;
    info->window_modes = got.in_window;
    /* Capped against the pairs asked: a window the free DOFs with mass
     * cap is no cap of neig (fewerModes says why). */
    info->capped = got.capped != 0 && got.in_window > neig ? 1 : 0;
    info->nshift = got.nshift < max_shifts ? got.nshift : max_shifts;
    for (int32_t i = 0; i < info->nshift; i++)
        info->shift[i] = got.shift[i];
}

} // namespace

double residual_bound(double tolerance) { return std::sqrt(tolerance); }

/* The solver and the checks after it on the reduced pencil P (band or
 * sparse), from report_solution_begins on: the solution is timed and
 * reported, every returned pair tested, the modes scaled (option) and their
 * residuals kept for info. Returns nconv, or 0 with the status in *status
 * (left alone on success: the caller has set status_converged). */
int32_t solve_pencil(const km_pencil &P, int32_t neig, const analysis_options &opt,
                     double *lambda, double *modes, analysis_info *info, int32_t *status)
{
    const int32_t nred = P.n;
    run_stats.phase_start = clock_seconds();
    const double wall = wall_seconds();
    int32_t iteration = opt.max_passes;
    int32_t nconv = 0;
    band_refusal refusal = {-1, 0.0};
    lanczos_outcome sturm = {{-1, 0.0}, -1, 0, 0.0};
    /* Surplus vectors could never settle and would keep the iteration to its
     * pass limit, or settle on rounding into spurious pairs: the block holds
     * at most nred vectors, and at most as many as free DOFs carry mass (a
     * model without any mass keeps nred, and its vectors vanish). */
    const int32_t nmass = pencil_mass_count(P);
    if (info != nullptr)
        info->nmass = nmass;
    int32_t block = neig < nred ? neig : nred;
    if (nmass > 0 && block > nmass)
        block = nmass;
    int32_t cause = solver_done;
    if (opt.method == method_lanczos && (opt.free_modes != 0 || opt.windowed != 0)) {
        const spectrum_request req = {opt.free_modes, opt.windowed, opt.range_lo * opt.range_lo,
                                      opt.range_hi * opt.range_hi};
        spectrum_outcome got;
        cause = spectrum_lanczos(P, req, block, &iteration, opt.tolerance, opt.threads, &nconv,
                                 lambda, modes, &got);
        sturm = got.run;
        refusal = sturm.refusal;
        if (info != nullptr)
            spectrum_info(got, neig, info);
    } else if (opt.method == method_lanczos) {
        cause = block_lanczos(P, block, &iteration, opt.tolerance, opt.threads, &nconv, lambda,
                              modes, &sturm);
        refusal = sturm.refusal;
        if (info != nullptr)
            info->threads = sturm.threads;
    } else {
        /* The count is chosen here, once, so that info tells the one the
         * iteration runs with. */
        const int32_t threads = solver_threads(opt.threads, nred, P.hbw, P.hbw_m, block);
        if (info != nullptr)
            info->threads = threads;
        cause = inverse_iteration(P.K, P.M, nred, P.hbw, P.hbw_m, block, &iteration,
                                  opt.tolerance, &nconv, lambda, modes, threads, &refusal);
    }
    /* A Lanczos factorisation of K − σ·M whose pivot left the doubles
     * (entries near their limit, or a shift far above the spectrum) tells
     * nothing of K's definiteness. */
    if (cause == solver_refused && opt.method == method_lanczos &&
        !std::isfinite(refusal.pivot))
        cause = solver_overflow;
    if (cause != solver_done) {
        if (cause != solver_interrupted)
            notify(notify_error, error_solver);
        if (info != nullptr && cause == solver_refused) {
            info->refused_row = refusal.row;
            info->pivot = refusal.pivot;
        }
        *status = solver_status(cause, neig);
        return 0;
    }
    run_stats.iterations = iteration;
    run_stats.solve_seconds = clock_seconds() - run_stats.phase_start;
    const double solve_wall = wall_seconds() - wall;
    report_step(report_solution_done);

    /* Only true eigenpairs leave: each pair's backward error, measured on
     * the unit-length vectors, must meet residual_bound. What the mass count
     * cannot see (a rank-deficient M with a positive diagonal) ends here. */
    const int64_t gram = static_cast<int64_t>(nconv) * nconv;
    double *check = static_cast<double *>(
        zero_alloc(2 * static_cast<int64_t>(nred) + gram + nconv, sizeof(double)));
    /* check: work for the residuals (2·nred doubles) or for the repeat test
     * (nconv² + nred), then the residuals. */
    if (check == nullptr) {
        notify(notify_error, error_solver);
        *status = status_no_memory;
        return 0;
    }
    double *measured = check + 2 * static_cast<int64_t>(nred) + gram;
    /* The test reads K and M once more per pair: on a large model that is
     * long enough to need the interrupt meter. */
    int64_t meter = 0;
    if (pencil_residuals(P, modes, nconv, lambda, nconv, measured, check, &meter) == 0) {
        zero_free(check);
        *status = status_interrupted;
        return 0;
    }
    const int32_t repeats =
        mark_repeats(P, modes, nconv, residual_bound(opt.tolerance), measured, check, &meter);
    if (repeats < 0) {
        zero_free(check);
        *status = status_interrupted;
        return 0;
    }
    const int32_t kept =
        keep_true_pairs(lambda, modes, measured, nred, nconv, residual_bound(opt.tolerance));
    /* Lanczos holds back the pairs that miss its own, tighter residual test
     * (the tolerance itself); they count as rejected with that bound. */
    const int32_t held_back = opt.method == method_lanczos ? sturm.rejected : 0;
    if (info != nullptr) {
        info->rejected = nconv - kept - repeats + held_back;
        info->repeats = repeats;
        if (held_back > 0)
            info->residual_limit = opt.tolerance;
    }
    const bool all_rejected = kept == 0 && nconv + held_back > 0;
    nconv = kept;

    if (opt.mass_normalise != 0)
        pencil_m_normalise(P, modes, nconv, check);
    if (info != nullptr) {
        info->status = iteration < 0 ? status_pass_limit : status_converged;
        /* A stop at the step limit comes before the Sturm check. */
        if (opt.method == method_lanczos && nconv > 0 && iteration > 0 && sturm.sturm_ok == 0)
            info->status = sturm.sturm < 0             ? status_sturm_unchecked
                           : sturm.sturm > sturm.below ? status_sturm_mismatch
                                                       : status_sturm_surplus;
        if (all_rejected)
            info->status = status_rejected;
        info->sturm = sturm.sturm;
        info->sturm_shift = sturm.sigma;
        info->passes = iteration;
        info->solve_seconds = solve_wall;
        /* Unit-length vectors have been measured already; mass-normalised
         * ones are measured as they are returned. */
        if (info->residual != nullptr && opt.mass_normalise != 0)
            measure_residuals(P, modes, lambda, nconv, info->residual);
        else if (info->residual != nullptr)
            for (int32_t j = 0; j < nconv; j++)
                info->residual[j] = measured[j];
    }
    zero_free(check);
    return nconv;
}

} // namespace torvak
