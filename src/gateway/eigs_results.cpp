/* Second half of a call of torvak_eigs: result buffers, matrix_analysis on
 * the checked pencil, the outputs and the release of everything.
 *   nlhs      number of requested outputs (0 to eigs_max_outputs; lambda is
 *             always made)
 *   p         K, M and k from read_matrices; released once the analysis is
 *             done, on every way out
 *   options   settings of the call (NULL: eigs_defaults)
 *   out       where the outputs are created and the buffers obtained; its
 *             info calls take the fields eigs_info_field
 *   error     receives the error when the call cannot complete: no memory
 *             for the buffers or the outputs, or an interrupt
 *   warnings  NULL, or receives the warnings of the call
 * Output 1 is the nconv × 1 eigenvalues, output 2 the n × nconv vectors
 * (column c from vector c of the row-major block), output 3 the struct
 * that tells how the call went. K and M are released before the first
 * output is created, so that a host that raises an error there finds only
 * its own buffers held. */
#include "gateway.h"

#include "base/base.h"

namespace torvak {

const char *const eigs_field_names[eigs_field_count] = {
    "status",        "n",       "storage", "factor_entries", "sturm", "residual", "passes",
    "solve_seconds", "threads", "row",     "pivot",          "rigid", "shift"};

namespace {

/* The third output after the analysis; 0 when a field cannot be created. */
int32_t fill_info(const result_output *out, const analysis_info &info, int64_t n, int32_t nconv,
                  const double *residual, const analysis_options &opt)
{
    const char *storage = info.storage == storage_sparse ? "sparse"
                          : info.storage == storage_band ? "band"
                                                         : "";
    if (out->info_text(out->context, eigs_status, status_name(info.status)) == 0 ||
        !info_scalar(out, eigs_n, static_cast<double>(n)) ||
        out->info_text(out->context, eigs_storage, storage) == 0 ||
        !info_scalar(out, eigs_factor_entries, info.factor_entries))
        return 0;
    if (!info_sturm_counts(out, eigs_sturm, info, opt))
        return 0;
    /* An nconv × 0 matrix has no data: a host may give NULL for it. */
    double *r = out->info_matrix(out->context, eigs_residual, nconv, 1);
    if (r == nullptr && nconv > 0)
        return 0;
    for (int32_t j = 0; j < nconv; j++)
        r[j] = residual[j];
    if (!info_scalar(out, eigs_passes, info.passes) ||
        !info_scalar(out, eigs_solve_seconds, info.solve_seconds) ||
        !info_scalar(out, eigs_threads, info.threads))
        return 0;
    if (info.status == status_not_positive_definite &&
        (!info_scalar(out, eigs_row, info.refused_row + 1.0) ||
         !info_scalar(out, eigs_pivot, info.pivot)))
        return 0;
    return info_rigid_shift(out, eigs_rigid, eigs_shift, info, opt);
}

/* Releases the pencil and the buffers, and records the error. */
int32_t fail(eigs_pencil *p, const result_output *out, result_buffers *buffers,
             call_error *error, const char *id, const char *text)
{
    eigs_pencil_free(p);
    release_buffers(out, buffers);
    return call_fail(error, id, text);
}

} // namespace

int32_t eigs_results(int32_t nlhs, eigs_pencil *p, const analysis_options *options,
                     const result_output *out, call_error *error, call_warnings *warnings)
{
    const analysis_options &opt = options != nullptr ? *options : eigs_defaults;
    const bool want_vectors = nlhs > eigs_output_vectors, want_info = nlhs > eigs_output_info;
    const int64_t n = p->n;
    const int32_t neig = p->neig;
    result_buffers buffers = {};
    if (!obtain_buffers(out, n, neig, want_info, &buffers))
        return fail(p, out, &buffers, error, id_eigs_no_memory, text_eigs_no_memory);
    double *lambda = buffers.lambda, *modes = buffers.modes, *residual = buffers.residual;

    analysis_info info = {};
    info.residual = residual;
    const int32_t nconv = matrix_analysis(neig, upper_view(p->K, n), upper_view(p->M, n),
                                          lambda, modes, opt, &info);
    eigs_pencil_free(p);
    if (info.status == status_interrupted)
        return fail(p, out, &buffers, error, id_eigs_interrupted, text_eigs_interrupted);

    double *values = out->create_matrix(out->context, eigs_output_lambda, nconv, 1);
    double *vectors = want_vectors
                          ? out->create_matrix(out->context, eigs_output_vectors, n, nconv)
                          : nullptr;
    if ((values == nullptr && nconv > 0) ||
        (want_vectors && vectors == nullptr && n * nconv > 0))
        return fail(p, out, &buffers, error, id_eigs_no_memory, text_eigs_no_memory);
    for (int32_t c = 0; c < nconv; c++)
        values[c] = lambda[c];
    if (vectors != nullptr)
        for (int64_t r = 0; r < n; r++)
            for (int64_t c = 0; c < nconv; c++)
                vectors[c * n + r] = modes[r * nconv + c];
    if (want_info && fill_info(out, info, n, nconv, residual, opt) == 0)
        return fail(p, out, &buffers, error, id_eigs_no_memory, text_eigs_no_memory);
    if (warnings != nullptr)
        add_eigs_warnings(warnings, info, neig, nconv, opt);
    release_buffers(out, &buffers);
    return 1;
}

} // namespace torvak
