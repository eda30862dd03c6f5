/* MEX entry of torvak_eigs: the lowest eigenpairs of a K and M the caller
 * assembled, on the core of torvak_s.
 *
 * It takes a trailing 1 × 1 struct off the inputs as the options and reads
 * them (read_eigs_options), presents K, M and k as eigs_arg (a sparse input
 * by the host's own column starts, rows and values, never made full; full
 * doubles in place; other numeric and logical classes as converted copies;
 * a complex input whose imaginary part is all zero by its real part, any
 * other complex input as arg_complex, for read_matrices to refuse), runs
 * read_matrices and eigs_results, and builds the third output as a struct.
 * The host's interrupt flag is the core's interrupt poll during the call
 * and nothing is reported. An error is raised with its identifier, and the
 * warnings of the call are raised, only after everything the call obtained
 * has been released. No C++ exception of the module leaves mexFunction; the
 * one that may pass is the host's own request to terminate, handed back
 * once the call has released everything. */
#include "mex.h"

#include <cstdlib>

#include "base/base.h"
#include "gateway/gateway.h"
#include "host_io.h"

using namespace torvak;
using namespace torvak_mex;

namespace {

call_error error;
call_warnings warnings;

/* K, M and k as the core sees them, the converted copies of values that are
 * not real doubles, and the pencil read_matrices fills; released on every
 * way out of the call, exceptions from the host included. */
struct held_inputs {
    eigs_arg args[eigs_inputs] = {};
    double *copies[eigs_inputs] = {};
    eigs_pencil pencil = {};
    ~held_inputs()
    {
        release_copies();
        eigs_pencil_free(&pencil);
    }
    void release_copies()
    {
        for (int i = 0; i < eigs_inputs; i++) {
            std::free(copies[i]);
            copies[i] = nullptr;
        }
    }
};

/* The values of the sparse logical a as doubles (std::calloc), or NULL. */
double *sparse_logical_values(const mxArray *a)
{
    const size_t count = mxGetJc(a)[mxGetN(a)];
    double *copy = static_cast<double *>(std::calloc(count == 0 ? 1 : count, sizeof(double)));
    if (copy == nullptr)
        return nullptr;
    const mxLogical *values = mxGetLogicals(a);
    for (size_t k = 0; k < count; k++)
        copy[k] = values[k] ? 1.0 : 0.0;
    return copy;
}

/* Input a as the core sees it; *copy receives the converted values it
 * points to, if any. */
eigs_arg make_arg(const mxArray *a, double **copy)
{
    eigs_arg m = {};
    m.rows = static_cast<int64_t>(mxGetM(a));
    m.cols = static_cast<int64_t>(mxGetN(a));
    m.state = arg_ok;
    if (!(mxIsNumeric(a) || mxIsLogical(a))) {
        m.state = arg_not_numeric;
        return m;
    }
    if (imaginary_nonzero(a)) {
        m.state = arg_complex;
        return m;
    }
    if (mxIsSparse(a)) {
        m.colstart = reinterpret_cast<const int64_t *>(mxGetJc(a));
        m.rowidx = reinterpret_cast<const int64_t *>(mxGetIr(a));
        if (mxIsDouble(a)) {
            m.values = mxGetPr(a);
            return m;
        }
        *copy = sparse_logical_values(a);
    } else if (mxIsDouble(a)) {
        m.values = mxGetPr(a);
        return m;
    } else {
        bool readable = true;
        *copy = converted_copy(a, &readable);
        if (!readable)
            m.state = arg_not_numeric;
    }
    if (*copy == nullptr)
        m.state = arg_no_memory;
    m.values = *copy;
    return m;
}

/* ---- outputs ------------------------------------------------------------ */

double *create_output(void *context, int32_t slot, int64_t rows, int64_t cols)
{
    return output_matrix(&static_cast<mxArray **>(context)[slot], rows, cols);
}

double *alloc_buffer(void *, int64_t count) { return output_buffer(count); }

/* The third output, a struct of the fields eigs_field_names. */
struct_output info_of(void *context)
{
    return {&static_cast<mxArray **>(context)[eigs_output_info], eigs_field_count,
            eigs_field_names};
}

double *info_matrix(void *context, int32_t field, int64_t rows, int64_t cols)
{
    return field_matrix(info_of(context), field, rows, cols);
}

int32_t info_text(void *context, int32_t field, const char *text)
{
    return field_text(info_of(context), field, text);
}

/* The whole call; 0 with the error set when it must end in an error. */
int run_call(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[])
{
    if (!check_eigs_output_count(nlhs, &error))
        return 0;
    analysis_options options = eigs_defaults;
    option_fields fields; /* released when the call returns */
    if (nrhs > 0 && is_options(prhs[nrhs - 1])) {
        if (!present_options(prhs[nrhs - 1], fields))
            return call_fail(&error, id_eigs_no_memory, text_eigs_no_memory);
        if (!read_eigs_options(fields.count, fields.values, &options, &error))
            return 0;
        nrhs = nrhs - 1;
    }
    held_inputs in;
    if (nrhs == eigs_inputs)
        for (int i = 0; i < eigs_inputs; i++)
            in.args[i] = make_arg(prhs[i], &in.copies[i]);
    int32_t ok = read_matrices(nlhs, nrhs, in.args, &in.pencil, &error);
    in.release_copies(); /* the pencil holds its own copies */
    if (ok == 0)
        return 0;
    result_output out = {plhs,        create_output, alloc_buffer, free_output_buffer,
                         info_matrix, info_text,     nullptr};
    return eigs_results(nlhs, &in.pencil, &options, &out, &error, &warnings);
}

} // namespace

/* The module is built with hidden visibility; its entry point is the one
 * symbol the host must see. */
#if defined(__GNUC__)
__attribute__((visibility("default")))
#endif
void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[])
{
    int ok = 0;
    warnings.count = 0;
    interrupt_reset();
    set_interrupt_poll(poll_host);
    watch_unload();
    set_report_writer(write_nowhere);
    try {
        ok = run_call(nlhs, plhs, nrhs, prhs);
    } catch (...) {
        /* The host raised an error inside the call (for instance when it could
         * not provide memory); the inputs went with the unwinding. */
        call_fail(&error, id_eigs_no_memory, text_eigs_no_memory);
        ok = 0;
    }
    set_report_writer(nullptr);
    set_interrupt_poll(nullptr);
    finish_call(ok, error, warnings);
}
