/* The sparse route of a Lanczos analysis: K and M assembled straight into
 * compressed columns of the free DOFs, CHOLMOD's factor of K, the solver
 * and the checks of solve_pencil, the modes expanded.
 *   neig, model, lambda, modes, opt, info   as eigen_analysis
 *   hbw    the band's half bandwidth, against which storage_auto weighs
 *          the sparse factor
 * With storage_auto the choice comes before anything is reported or
 * assembled: the band stays for fewer than sparse_least_order free DOFs
 * (microseconds either way), when its factor (nred·hbw entries) holds at
 * most band_kept_ratio times the entries of K's upper triangle (a sparse
 * factor cannot hold fewer than those), or when CHOLMOD's symbolic analysis
 * of the pattern predicts a factor of at least sparse_factor_ratio times the
 * band's (sparse_factor_ratio_small below sparse_large_order free DOFs,
 * where the fixed costs of the sparse route weigh more): the band kernels
 * do more per entry, so a model of small fixed bandwidth loses nothing.
 * The ratios are where the two storages took the same time on plates of
 * growing width and on beams and frames (bench/README.md). Then −1 comes back and the caller
 * runs the band. K and M for info (the keep_sparse hook) are assembled a
 * second time over all DOFs, before the supports, as the band route hands
 * them out. Returns nconv, or 0 when a phase failed (info->status says
 * which); everything obtained is released on every way out. */
#include "analysis.h"

#include "base/base.h"

#include "band/band.h"

namespace torvak {

namespace {

constexpr int64_t sparse_least_order = 200;
constexpr double band_kept_ratio = 3.0;
constexpr int64_t sparse_large_order = 5000;
constexpr double sparse_factor_ratio = 0.7;
constexpr double sparse_factor_ratio_small = 0.35;

/* Everything the route holds, released at once. */
struct route_state {
    int64_t *rank = nullptr;
    node_graph graph = {};
    sparse_km a = {};
    sparse_factor *factor = nullptr;
};
void release(route_state &r)
{
    sparse_factor_free(r.factor);
    sparse_km_free(&r.a);
    node_graph_free(&r.graph);
    zero_free(r.rank);
    r = route_state{};
}

int32_t fail(route_state &r, analysis_info *info, int32_t status)
{
    release(r);
    if (info != nullptr)
        info->status = status;
    return 0;
}

/* K and M over all DOFs, before the supports, to the keep_sparse hook.
 * Returns 1, or 0 when out of memory, the poll said stop in their assembly
 * or the hook could not keep them. */
int32_t keep_whole(const route_state &r, const model_view &m, const element_density *density,
                   analysis_info *info)
{
    sparse_km whole = {};
    int32_t ok =
        sparse_pattern(r.graph, m.ndof, nullptr, &whole) &&
        sparse_assemble_km(&whole, nullptr, whole.n, m.mk, m.sc, m.nelem, m.ncoor, m.ndof,
                           m.nenode, m.nepar, m.xy, m.km, m.eltype, m.ep, nullptr, density) &&
        info->keep_sparse(info->keep_context, k_view(whole), m_view(whole));
    sparse_km_free(&whole);
    return ok;
}

} // namespace

int32_t sparse_route(int32_t neig, const model_view &model, int32_t hbw, double *lambda,
                     double *modes, const analysis_options &opt, analysis_info *info)
{
    const bool chosen = opt.storage == storage_sparse;
    const int32_t nnode = model.nnode, ndof = model.ndof;
    const int64_t ndofs = static_cast<int64_t>(nnode) * ndof;
    route_state r;
    r.rank = static_cast<int64_t *>(zero_alloc(ndofs, sizeof(int64_t)));
    if (r.rank == nullptr)
        return fail(r, info, status_no_memory);
    const int64_t nred = free_dof_ranks(model.support_codes, nnode, ndof, r.rank);
    if (!build_node_graph(model.km, model.eltype, model.nelem, model.nenode, nnode, &r.graph) ||
        !sparse_pattern(r.graph, ndof, r.rank, &r.a))
        return fail(r, info, status_no_memory);
    const double band_entries = static_cast<double>(nred) * hbw;
    if (!chosen && (nred < sparse_least_order ||
                    band_entries <= band_kept_ratio * static_cast<double>(r.a.colptr[r.a.n]))) {
        release(r);
        return -1;
    }
    r.factor = sparse_analyse(k_view(r.a));
    if (r.factor == nullptr)
        return fail(r, info, status_no_memory);
    const double entries = sparse_factor_entries(r.factor);
    const double ratio =
        nred >= sparse_large_order ? sparse_factor_ratio : sparse_factor_ratio_small;
    if (!chosen && entries >= ratio * band_entries) {
        release(r);
        return -1;
    }
    if (info != nullptr) {
        info->storage = storage_sparse;
        info->factor_entries = entries;
    }
    report_step(report_assembly_begins);

    run_stats.phase_start = clock_seconds();
    const double wall = wall_seconds();
    const element_density density = {model.density, model.density_stride, opt.mass_kind};
    const element_density *rho = model.density != nullptr ? &density : nullptr;
    if (sparse_assemble_km(&r.a, r.rank, ndofs, model.mk, model.sc, model.nelem, model.ncoor,
                           ndof, model.nenode, model.nepar, model.xy, model.km, model.eltype,
                           model.ep, info != nullptr ? &info->skipped : nullptr, rho) == 0) {
        if (interrupt_latched())
            return fail(r, info, status_interrupted);
        notify(notify_error, error_assembly);
        return fail(r, info, status_assembly_failed);
    }
    run_stats.assembly_seconds = clock_seconds() - run_stats.phase_start;
    if (info != nullptr)
        info->assembly_seconds = wall_seconds() - wall;
    report_step(report_assembly_done);
    if (info != nullptr && info->keep_sparse != nullptr && !keep_whole(r, model, rho, info))
        return fail(r, info, interrupt_latched() ? status_interrupted : status_no_memory);
    if (interrupt_requested())
        return fail(r, info, status_interrupted);
    report_step(report_solution_begins);

    /* A diagonal M is multiplied as its diagonal (the same bits). */
    sparse_pack_diagonal(&r.a);
    int32_t status = status_converged;
    const int32_t nconv =
        solve_pencil(sparse_pencil(r.a, r.factor), neig, opt, lambda, modes, info, &status);
    if (nconv == 0 && status != status_converged)
        return fail(r, info, status);
    expand_modes(modes, 0, model.support_codes, nnode, ndof, static_cast<int32_t>(nred), nconv);
    release(r);
    return nconv;
}

} // namespace torvak
