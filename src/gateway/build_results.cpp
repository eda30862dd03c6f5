/* Second half of a call: result buffers, the analysis on the model store,
 * the outputs, and the release of everything.
 *
 *   nlhs        number of requested outputs (at least 2; a third is created
 *               only when more than 2 are requested, the fourth, info, only
 *               when more than 3 are)
 *   neig        wanted eigenpairs, not negative; lambda and the mode block
 *               hold min(neig, nnode·ndof) of them
 *   options     settings of the call (NULL: call_defaults)
 *   out         where the outputs are created and the buffers obtained
 *   error       receives the error when the call cannot complete: no memory
 *               for the buffers or the fourth output, or an interrupt
 *   warnings    NULL, or receives the warnings of the call
 * Output 1 is nconv, output 2 the 1 × nconv circular frequencies, output 3
 * the (nnode·ndof) × nconv mode matrix, column c receiving vector c of the
 * row-major block, output 4 the struct that tells how the call went. */
#include "gateway.h"

#include <cmath>
#include <cstdio>

#include "analysis/analysis.h"
#include "band/band.h"
#include "base/base.h"

namespace torvak {

const char *const info_field_names[info_field_count] = {"status",
                                                        "n",
                                                        "hbw",
                                                        "passes",
                                                        "assembly_seconds",
                                                        "solve_seconds",
                                                        "residual",
                                                        "row",
                                                        "node",
                                                        "dof",
                                                        "pivot",
                                                        "sturm",
                                                        "hbw_given",
                                                        "K",
                                                        "M",
                                                        "element_type",
                                                        "supports_seconds",
                                                        "threads",
                                                        "storage",
                                                        "factor_entries",
                                                        "rigid",
                                                        "shift"};

namespace {

const char *const status_names[] = {
    "converged",     "pass_limit",      "no_free_dof",  "not_positive_definite",
    "no_memory",     "assembly_failed", "vectors_lost", "no_vectors",
    "interrupted",   "sturm_mismatch",  "rejected",     "sturm_unchecked",
    "sturm_surplus", "overflow"};

} // namespace

const char *status_name(int32_t status) { return status_names[status]; }

namespace {

/* Keeps K and M as the sparse fields of the fourth output. */
struct keeper {
    const result_output *out;
    const int32_t *dof_order; /* NULL, or the caller's DOF of each analysed DOF */
    int32_t failed;           /* 1 when the host could not provide a field */
};

/* The host may raise an error instead of returning NULL; the analysis holds
 * its band matrices while this runs, so nothing may unwind through it: a
 * host error counts as a field that could not be provided. */
int32_t keep_matrices(void *context, const double *K, const double *M, int32_t n, int32_t hbw)
{
    keeper *k = static_cast<keeper *>(context);
    const double *band[2] = {K, M};
    const int32_t field[2] = {info_K, info_M};
    for (int i = 0; i < 2; i++) {
        int64_t count = band_sparse_count(band[i], n, hbw);
        int64_t *jc = nullptr, *ir = nullptr;
        double *pr = nullptr;
        int32_t got = 0;
        try {
            got = k->out->info_sparse(k->out->context, field[i], n, count, &jc, &ir, &pr);
        } catch (...) {
            got = 0;
        }
        if (got == 0) {
            k->failed = 1;
            return 0;
        }
        if (k->dof_order != nullptr)
            band_sparse_fill_permuted(band[i], n, hbw, k->dof_order, jc, ir, pr);
        else
            band_sparse_fill(band[i], n, hbw, jc, ir, pr);
    }
    return 1;
}

/* The same for K and M in sparse storage, by their upper triangles. */
int32_t keep_sparse_matrices(void *context, const csc_view &K, const csc_view &M)
{
    keeper *k = static_cast<keeper *>(context);
    const csc_view *matrix[2] = {&K, &M};
    const int32_t field[2] = {info_K, info_M};
    for (int i = 0; i < 2; i++) {
        int64_t count = sparse_full_count(*matrix[i]);
        int64_t *jc = nullptr, *ir = nullptr;
        double *pr = nullptr;
        int32_t got = 0;
        try {
            got = k->out->info_sparse(k->out->context, field[i], matrix[i]->n, count, &jc, &ir,
                                      &pr);
        } catch (...) {
            got = 0;
        }
        if (got == 0 || !sparse_full_fill(*matrix[i], k->dof_order, jc, ir, pr)) {
            k->failed = 1;
            return 0;
        }
    }
    return 1;
}

/* The fourth output after the analysis; 0 when a field cannot be created. */
int32_t fill_info(const result_output *out, const analysis_info &info, const model_view &m,
                  const refusal_place &where, int32_t nconv, const double *residual,
                  int32_t hbw_given, const analysis_options &opt)
{
    if (out->info_text(out->context, info_status, status_name(info.status)) == 0)
        return 0;
    if (!info_scalar(out, info_n, info.nred) || !info_scalar(out, info_hbw, info.hbw) ||
        !info_scalar(out, info_passes, info.passes) ||
        !info_scalar(out, info_assembly_seconds, info.assembly_seconds) ||
        !info_scalar(out, info_solve_seconds, info.solve_seconds))
        return 0;
    /* A 1 × 0 matrix has no data: a host may give NULL for it. */
    double *r = out->info_matrix(out->context, info_residual, 1, nconv);
    if (r == nullptr && nconv > 0)
        return 0;
    for (int32_t j = 0; j < nconv; j++)
        r[j] = residual[j];
    if (info.status == status_not_positive_definite) {
        if (!info_scalar(out, info_row, where.row) ||
            !info_scalar(out, info_node, where.node) ||
            !info_scalar(out, info_dof, where.dof) || !info_scalar(out, info_pivot, info.pivot))
            return 0;
    }
    if (!info_sturm_counts(out, info_sturm, info, opt) ||
        !info_scalar(out, info_hbw_given, hbw_given))
        return 0;
    /* The type the model's counts select (the store's type records are all
     * 0, so every element has it), 0 when none fits. */
    if (!info_scalar(out, info_element_type,
                     identify_element(m.ncoor, m.ndof, m.nenode, m.nepar)))
        return 0;
    if (!info_scalar(out, info_supports_seconds, info.supports_seconds) ||
        !info_scalar(out, info_threads, info.threads))
        return 0;
    /* What ran: no storage when the analysis ended before it was chosen. */
    const char *storage = info.storage == storage_sparse ? "sparse"
                          : info.storage == storage_band ? "band"
                                                         : "";
    if (out->info_text(out->context, info_storage, storage) == 0 ||
        !info_scalar(out, info_factor_entries, info.factor_entries))
        return 0;
    return info_rigid_shift(out, info_rigid, info_shift, info, opt);
}

/* Releases the store and the buffers obtained so far. */
void release(const result_output *out, result_buffers *buffers)
{
    model_free();
    release_buffers(out, buffers);
}

} // namespace

int32_t build_results(int32_t nlhs, int32_t neig, const call_options *options,
                      const result_output *out, call_error *error, call_warnings *warnings)
{
    const call_options &opt = options != nullptr ? *options : call_defaults;
    const bool want_info = nlhs > output_info;
    /* The store is read through this view from here on; it is released with
     * the buffers on every way out. */
    model_view store = view_of(model);
    if (!check_density(opt, store, error)) {
        model_free();
        return 0;
    }
    store.density = opt.density;
    store.density_stride = opt.density_count == 1 ? 0 : 1;
    const model_view &given = store;
    int64_t n = static_cast<int64_t>(given.nnode) * given.ndof;
    result_buffers buffers = {};
    if (!obtain_buffers(out, n, neig, want_info, &buffers)) {
        release(out, &buffers);
        return call_fail(error, id_no_memory, text_no_memory);
    }
    double *lambda = buffers.lambda, *modes = buffers.modes, *residual = buffers.residual;

    /* With renumbering the analysis runs on the renumbered arrays; K, M,
     * the modes and a refused DOF come back in the caller's order. */
    renumbered_model rm = {};
    if (opt.renumber != 0 && !renumber_model(given, &rm)) {
        release(out, &buffers);
        return call_fail(error, id_no_memory, text_no_memory);
    }
    /* The caller's numbering stays where the new one would not narrow the
     * band (a model already numbered across its short side). */
    int32_t n32 = 0;
    const int32_t hbw_given = half_bandwidth(given.km, given.eltype, given.nelem, given.nenode,
                                             given.ndof, given.nnode, &n32);
    if (opt.renumber != 0 && half_bandwidth(rm.km, given.eltype, given.nelem, given.nenode,
                                            given.ndof, given.nnode, &n32) >= hbw_given)
        renumbered_free(&rm);
    const bool renumbered = opt.renumber != 0 && rm.order != nullptr;
    const model_view ran = renumbered ? renumbered_view(given, rm) : given;
    keeper kept = {out, renumbered ? rm.dof_old_of_new : nullptr, 0};
    analysis_info info = {};
    info.keep = want_info ? keep_matrices : nullptr;
    info.keep_sparse = want_info ? keep_sparse_matrices : nullptr;
    info.keep_context = &kept;
    info.residual = residual;
    int32_t nconv = eigen_analysis(neig, ran, lambda, modes, &opt.analysis, &info);
    bool lost = kept.failed != 0;
    const refusal_place where =
        info.status == status_not_positive_definite
            ? locate_refusal(info.refused_row, renumbered ? rm.order : nullptr,
                             ran.support_codes, given.support_codes, given.nnode, given.ndof)
            : refusal_place{0, 0, 0};
    if (renumbered) {
        if (!restore_modes(&rm, given.nnode, given.ndof, modes, nconv))
            lost = true;
        renumbered_free(&rm);
    }
    if (info.status == status_interrupted) {
        release(out, &buffers);
        return call_fail(error, id_interrupted, text_interrupted);
    }
    if (lost) {
        release(out, &buffers);
        return call_fail(error, id_no_memory, text_no_memory);
    }

    double *count = out->create_matrix(out->context, output_nconv, 1, 1);
    double *omega = out->create_matrix(out->context, output_omega, 1, nconv);
    double *shapes = nlhs > output_modes
                         ? out->create_matrix(out->context, output_modes, n, nconv)
                         : nullptr;
    if (count != nullptr)
        count[0] = nconv;
    if (omega != nullptr)
        for (int32_t i = 0; i < nconv; i++)
            omega[i] = std::sqrt(lambda[i]);
    if (shapes != nullptr)
        for (int64_t r = 0; r < n; r++)
            for (int64_t c = 0; c < nconv; c++)
                shapes[c * n + r] = modes[r * nconv + c];
    if (want_info &&
        fill_info(out, info, given, where, nconv, residual, hbw_given, opt.analysis) == 0) {
        release(out, &buffers);
        return call_fail(error, id_no_memory, text_no_memory);
    }
    /* Elements left out of the assembly come first: they may be why fewer
     * pairs came back. */
    if (warnings != nullptr)
        add_skip_warning(warnings, info.skipped, given.ncoor, given.ndof, given.nenode,
                         given.nepar);
    if (warnings != nullptr)
        add_call_warnings(warnings, info, neig, nconv, where, opt.analysis);

    release(out, &buffers);
    return 1;
}

} // namespace torvak
