/* The whole analysis of one model: half bandwidth, K and M in band storage,
 * nodal masses, assembly, springs, supports, the eigen solver (inverse
 * iteration, or block Lanczos when the options ask for it) and mode
 * expansion, timed and reported step by step.
 *
 *   neig                  wanted eigenpairs; the solver runs with
 *                         min(neig, nred, nmass) vectors, nred the order
 *                         after the supports and nmass its DOFs with mass,
 *                         since there are no more finite eigenpairs
 *   model                 counts and arrays, read only
 *   lambda                out: min(neig, nnode·ndof) doubles, the eigenvalues
 *   modes                 out: nnode·ndof·min(neig, nnode·ndof) doubles, the
 *                         mode block
 *   options               solver, threads, tolerance, pass limit,
 *                         normalisation (NULL: analysis_defaults)
 *   info                  NULL, or in: where K and M and the residuals go;
 *                         out: status, sizes, passes, wall-clock times of
 *                         the phases (the report prints processor time),
 *                         refusal
 * Every returned pair has a backward error of at most
 * residual_bound(tolerance); pairs above it are dropped and counted in
 * info->rejected.
 * Returns nconv, or 0 when a phase failed (K and M are released on every way
 * out; the report stops after the last step that ran). The interrupt poll is
 * asked by the assembly and the solver; an interrupted analysis ends as a
 * failed one, with status_interrupted. */
#include "analysis.h"

#include <cmath>

#include "base/base.h"

#include "band/band.h"
#include "eigen/eigen.h"
#include "lanczos/lanczos.h"

namespace torvak {

namespace {

/* Ends a failed analysis: the status, K and M released, result 0. */
int32_t fail(analysis_info *info, int32_t status, double *K, double *M)
{
    if (info != nullptr)
        info->status = status;
    zero_free(K);
    zero_free(M);
    return 0;
}

/* The status of a solver that did not finish (cause: solver_cause). */
int32_t solver_status(int32_t cause, int32_t neig)
{
    switch (cause) {
    case solver_no_rows: return status_no_free_dof;
    case solver_refused: return status_not_positive_definite;
    case solver_no_memory: return status_no_memory;
    case solver_interrupted: return status_interrupted;
    default: return neig > 0 ? status_vectors_lost : status_no_vectors;
    }
}

/* Free DOFs whose diagonal of the reduced M is positive. For a positive
 * semi-definite M a zero diagonal means a zero row and column: such a DOF
 * cannot carry a finite eigenvalue, so the finite pairs number at most this
 * count, and a vector beyond it would only collect rounding. */
int32_t mass_dof_count(const double *M, int32_t nred, int32_t hbw)
{
    int32_t count = 0;
    for (int64_t i = 0; i < nred; i++)
        if (M[i * hbw] > 0.0)
            count = count + 1;
    return count;
}

/* Marks a pair that repeats an earlier one: its vector far from
 * M-orthogonal (|cosine| above repeat_cosine) to an earlier pair's, as
 * inverse iteration can return when the masses span many decades. Distinct
 * eigenpairs, repeated eigenvalues included, have M-orthogonal vectors,
 * whatever their eigenvalues: a mixture of the modes of a cluster has a
 * Rayleigh quotient inside it and a small backward error, so only the angle
 * tells it from a mode. Each pair is compared with every earlier one kept.
 * A repeat's residual becomes +Inf, so that keep_true_pairs drops it.
 *   work   nred + 2·nconv doubles (nconv ≤ nred)
 *   meter  the interrupt meter, advanced in the products and the sums
 * Returns the repeats, or −1 when the poll said stop. */
constexpr double repeat_cosine = 0.5;
int32_t mark_repeats(const double *M, int32_t nred, int32_t hbw, const double *modes,
                     int32_t nconv, double bound, double *residual, double *work,
                     int64_t *meter)
{
    int32_t repeats = 0;
    double *mj = work, *norm = work + nred, *dot = norm + nconv;
    for (int32_t j = 0; j < nconv; j++) {
        if (!(residual[j] <= bound))
            continue;
        if (band_vector_product(M, modes, mj, nred, hbw, nconv, j, nullptr, meter) == 0)
            return -1;
        /* x_iᵀ·(M·x_j) for all i ≤ j at once, each sum over the rows in
         * ascending order, in blocks of rows between polls. */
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
                return -1;
        }
        norm[j] = dot[j];
        for (int32_t i = 0; i < j; i++)
            if (residual[i] <= bound &&
                std::fabs(dot[i]) > repeat_cosine * std::sqrt(norm[i] * norm[j])) {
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
void measure_residuals(const double *K, const double *M, int32_t nred, int32_t hbw,
                       int32_t hbw_m, const double *modes, const double *lambda, int32_t nconv,
                       double *residual)
{
    double *work =
        static_cast<double *>(zero_alloc(2 * static_cast<int64_t>(nred), sizeof(double)));
    if (work == nullptr) {
        for (int32_t j = 0; j < nconv; j++)
            residual[j] = NAN;
        return;
    }
    pair_residuals(K, M, nred, hbw, hbw_m, modes, nconv, lambda, nconv, residual, work);
    zero_free(work);
}

} // namespace

double residual_bound(double tolerance) { return std::sqrt(tolerance); }

int32_t eigen_analysis(int32_t neig, const model_view &model, double *lambda, double *modes,
                       const analysis_options *options, analysis_info *info)
{
    const analysis_options &opt = options != nullptr ? *options : analysis_defaults;
    const int32_t ncoor = model.ncoor, ndof = model.ndof, nenode = model.nenode;
    const int32_t nepar = model.nepar, nelem = model.nelem, nnode = model.nnode;
    const double *xy = model.xy, *ep = model.ep, *mk = model.mk, *sc = model.sc;
    const int32_t *km = model.km, *eltype = model.eltype, *support_codes = model.support_codes;
    if (info != nullptr) {
        info->status = status_converged;
        info->nred = free_dof_count(support_codes, nnode, ndof);
        info->passes = 0;
        info->assembly_seconds = 0.0;
        info->supports_seconds = 0.0;
        info->solve_seconds = 0.0;
        info->refused_row = -1;
        info->pivot = 0.0;
        info->sturm = -1;
        info->sturm_shift = 0.0;
        info->skipped = assembly_skips{};
        info->nmass = 0;
        info->rejected = 0;
        info->repeats = 0;
        info->threads = 0;
        info->residual_limit = residual_bound(opt.tolerance);
    }

    int32_t n = 0;
    int32_t hbw = half_bandwidth(km, eltype, nelem, nenode, ndof, nnode, &n);
    run_stats.n = n;
    run_stats.hbw = hbw;
    if (info != nullptr)
        info->hbw = hbw;
    report_step(report_sizes);

    int64_t band_size = static_cast<int64_t>(n) * hbw;
    double *K = static_cast<double *>(zero_alloc(band_size, sizeof(double)));
    if (K == nullptr) {
        notify(notify_error, error_no_km);
        return fail(info, status_no_memory, nullptr, nullptr);
    }
    double *M = static_cast<double *>(zero_alloc(band_size, sizeof(double)));
    if (M == nullptr) {
        notify(notify_error, error_no_km);
        return fail(info, status_no_memory, K, nullptr);
    }
    for (int64_t i = 0; i < n; i++)
        M[i * hbw] = mk[i];
    report_step(report_assembly_begins);

    run_stats.phase_start = clock_seconds();
    double wall = wall_seconds();
    const element_density density = {model.density, model.density_stride, opt.mass_kind};
    if (assemble_km(K, M, n, hbw, nelem, nnode, ncoor, ndof, nenode, nepar, xy, km, eltype, ep,
                    info != nullptr ? &info->skipped : nullptr,
                    model.density != nullptr ? &density : nullptr) == 0) {
        if (interrupt_latched())
            return fail(info, status_interrupted, K, M);
        notify(notify_error, error_assembly);
        return fail(info, status_assembly_failed, K, M);
    }
    run_stats.assembly_seconds = clock_seconds() - run_stats.phase_start;
    if (info != nullptr)
        info->assembly_seconds = wall_seconds() - wall;
    report_step(report_assembly_done);

    add_springs(K, hbw, sc, nnode, ndof);
    if (info != nullptr && info->keep != nullptr &&
        info->keep(info->keep_context, K, M, n, hbw) == 0)
        return fail(info, status_no_memory, K, M);
    wall = wall_seconds();
    int32_t nred = apply_supports(K, M, hbw, support_codes, nnode, ndof);
    if (interrupt_latched())
        return fail(info, status_interrupted, K, M);
    if (info != nullptr)
        info->supports_seconds = wall_seconds() - wall;
    report_step(report_solution_begins);

    run_stats.phase_start = clock_seconds();
    wall = wall_seconds();
    int32_t iteration = opt.max_passes;
    int32_t nconv = 0;
    band_refusal refusal = {-1, 0.0};
    lanczos_outcome sturm = {{-1, 0.0}, -1, 0, 0.0};
    /* Surplus vectors could never settle and would keep the iteration to its
     * pass limit, or settle on rounding into spurious pairs: the block holds
     * at most nred vectors, and at most as many as free DOFs carry mass (a
     * model without any mass keeps nred, and its vectors vanish). */
    const int32_t nmass = mass_dof_count(M, nred, hbw);
    if (info != nullptr)
        info->nmass = nmass;
    int32_t block = neig < nred ? neig : nred;
    if (nmass > 0 && block > nmass)
        block = nmass;
    /* A diagonal M (nodal masses, lumped element mass) goes to the solvers
     * and the checks after them as its diagonal alone, packed in place, with
     * the same bits (band_diagonal): each product reads one value per row
     * instead of a band of zeros. */
    int32_t hbw_m = hbw;
    if (hbw > 1 && band_diagonal(M, nred, hbw, M) == 1)
        hbw_m = 1;
    int32_t cause = solver_done;
    if (opt.method == method_lanczos) {
        cause = block_lanczos(K, M, nred, hbw, hbw_m, block, &iteration, opt.tolerance,
                              opt.threads, &nconv, lambda, modes, &sturm);
        refusal = sturm.refusal;
        if (info != nullptr)
            info->threads = sturm.threads;
    } else {
        /* The count is chosen here, once, so that info tells the one the
         * iteration runs with. */
        const int32_t threads = solver_threads(opt.threads, nred, hbw, hbw_m, block);
        if (info != nullptr)
            info->threads = threads;
        cause = inverse_iteration(K, M, nred, hbw, hbw_m, block, &iteration, opt.tolerance,
                                  &nconv, lambda, modes, threads, &refusal);
    }
    if (cause != solver_done) {
        if (cause != solver_interrupted)
            notify(notify_error, error_solver);
        if (info != nullptr && cause == solver_refused) {
            info->refused_row = refusal.row;
            info->pivot = refusal.pivot;
        }
        return fail(info, solver_status(cause, neig), K, M);
    }
    run_stats.iterations = iteration;
    run_stats.solve_seconds = clock_seconds() - run_stats.phase_start;
    const double solve_wall = wall_seconds() - wall;
    report_step(report_solution_done);

    /* Only true eigenpairs leave: each pair's backward error, measured on
     * the unit-length vectors, must meet residual_bound. What the mass count
     * cannot see (a rank-deficient M with a positive diagonal) ends here. */
    double *check = static_cast<double *>(
        zero_alloc(2 * (static_cast<int64_t>(nred) + nconv) + nconv, sizeof(double)));
    /* check: work for the residuals (2·nred doubles) and the repeat test
     * (nred + 2·nconv), then the residuals. */
    if (check == nullptr) {
        notify(notify_error, error_solver);
        return fail(info, status_no_memory, K, M);
    }
    double *measured = check + 2 * (static_cast<int64_t>(nred) + nconv);
    /* The test reads K and M once more per pair: on a large model that is
     * long enough to need the interrupt meter. */
    int64_t meter = 0;
    if (pair_residuals(K, M, nred, hbw, hbw_m, modes, nconv, lambda, nconv, measured, check,
                       &meter) == 0) {
        zero_free(check);
        return fail(info, status_interrupted, K, M);
    }
    const int32_t repeats = mark_repeats(
        M, nred, hbw_m, modes, nconv, residual_bound(opt.tolerance), measured, check, &meter);
    if (repeats < 0) {
        zero_free(check);
        return fail(info, status_interrupted, K, M);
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
        m_normalise_columns(modes, M, nred, hbw_m, nconv);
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
            measure_residuals(K, M, nred, hbw, hbw_m, modes, lambda, nconv, info->residual);
        else if (info->residual != nullptr)
            for (int32_t j = 0; j < nconv; j++)
                info->residual[j] = measured[j];
    }
    zero_free(check);
    expand_modes(modes, hbw, support_codes, nnode, ndof, nred, nconv);
    zero_free(K);
    zero_free(M);
    return nconv;
}

} // namespace torvak
