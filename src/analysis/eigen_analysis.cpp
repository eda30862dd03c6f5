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

} // namespace

int32_t eigen_analysis(int32_t neig, const model_view &model, double *lambda, double *modes,
                       const analysis_options *options, analysis_info *info)
{
    const analysis_options &opt = options != nullptr ? *options : analysis_defaults;
    const int32_t ncoor = model.ncoor, ndof = model.ndof, nenode = model.nenode;
    const int32_t nepar = model.nepar, nelem = model.nelem, nnode = model.nnode;
    const double *xy = model.xy, *ep = model.ep, *mk = model.mk, *sc = model.sc;
    const int32_t *km = model.km, *eltype = model.eltype, *support_codes = model.support_codes;
    if (info != nullptr)
        start_info(info, free_dof_count(support_codes, nnode, ndof), opt.tolerance);

    int32_t n = 0;
    int32_t hbw = half_bandwidth(km, eltype, nelem, nenode, ndof, nnode, &n);
    run_stats.n = n;
    run_stats.hbw = hbw;
    if (info != nullptr)
        info->hbw = hbw;
    report_step(report_sizes);
    if (opt.method == method_lanczos && opt.storage != storage_band &&
        (opt.storage == storage_sparse || sparse_available())) {
        const int32_t nconv = sparse_route(neig, model, hbw, lambda, modes, opt, info);
        if (nconv >= 0)
            return nconv;
    }
    if (info != nullptr) {
        info->storage = storage_band;
        info->factor_entries = static_cast<double>(info->nred) * hbw;
    }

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

    /* A diagonal M (nodal masses, lumped element mass) goes to the solvers
     * and the checks after them as its diagonal alone, packed in place, with
     * the same bits (band_diagonal): each product reads one value per row
     * instead of a band of zeros. */
    int32_t hbw_m = hbw;
    if (hbw > 1 && band_diagonal(M, nred, hbw, M) == 1)
        hbw_m = 1;
    int32_t status = status_converged;
    const int32_t nconv = solve_pencil(band_pencil(K, M, nred, hbw, hbw_m), neig, opt, lambda,
                                       modes, info, &status);
    if (nconv == 0 && status != status_converged)
        return fail(info, status, K, M);
    expand_modes(modes, hbw, support_codes, nnode, ndof, nred, nconv);
    zero_free(K);
    zero_free(M);
    return nconv;
}

} // namespace torvak
