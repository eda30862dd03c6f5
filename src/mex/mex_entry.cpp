/* MEX entry of torvak_s: the only code that knows the MATLAB interface.
 *
 * It presents every input as an arg_matrix of doubles (other numeric and
 * logical classes and sparse inputs are converted; a complex input whose
 * imaginary part is all zero is read as its real part, any other complex
 * input is presented as arg_complex, for read_arguments to refuse), takes a
 * trailing 1 × 1 struct off the inputs as the options, runs read_options,
 * read_arguments and build_results, routes the report to mexPrintf, builds
 * the fourth output as a struct, and installs the host's interrupt flag as
 * the core's interrupt poll. An error is raised with its identifier, and the
 * warnings of the call are raised, only after everything the call obtained
 * has been released. No C++ exception of the module leaves mexFunction; the
 * one exception that may pass is the host's own request to terminate (SIGTERM
 * in Octave), handed back to the host once the call has released everything. */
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

#ifdef TORVAK_TEST_THROW_AT
/* Test-only build (the module torvak_s_throwing, never shipped): the k-th
 * host call after the model store is filled raises a host error, k taken
 * from the global Octave variable torvak_s_throw_at (absent or 0: none); the
 * passes are: store filled, lambda buffer, mode buffer, (with info) residual
 * buffer, fields K and M, outputs 1, 2, 3, then (with info) each field set.
 * Every call ends by publishing the module's live blocks (alloc_live_count)
 * in the global torvak_s_live_blocks. */
int passes_to_throw = 0;

void seam_begin()
{
    const mxArray *k = mexGetVariablePtr("global", "torvak_s_throw_at");
    passes_to_throw = k != nullptr && !mxIsEmpty(k) ? static_cast<int>(mxGetScalar(k)) : 0;
}

void seam_pass()
{
    if (passes_to_throw > 0 && --passes_to_throw == 0)
        mexErrMsgIdAndTxt("torvak_s:test_throw", "host error raised by the test seam");
}

void seam_end()
{
    mexPutVariable("global", "torvak_s_live_blocks",
                   mxCreateDoubleScalar(static_cast<double>(alloc_live_count())));
}
#define TEST_SEAM(step) seam_##step()
#else
#define TEST_SEAM(step) ((void)0)
#endif

/* The inputs as the core sees them, and the converted copies of those that
 * are not full real doubles; released on every way out of the call,
 * exceptions from the host included. */
struct converted_inputs {
    arg_matrix *args = nullptr;
    double **copies = nullptr;
    int count = 0;
    ~converted_inputs() { release(); }
    void release()
    {
        for (int i = 0; i < count; i++)
            std::free(copies[i]);
        std::free(copies);
        std::free(args);
        args = nullptr;
        copies = nullptr;
        count = 0;
    }
};

/* One input as the core sees it. */
arg_matrix make_arg(const mxArray *a, converted_inputs &conv)
{
    arg_matrix m;
    m.rows = static_cast<int64_t>(mxGetM(a));
    m.cols = static_cast<int64_t>(mxGetN(a));
    m.data = nullptr;
    m.state = arg_ok;
    if (!(mxIsNumeric(a) || mxIsLogical(a))) {
        m.state = arg_not_numeric;
        return m;
    }
    if (imaginary_nonzero(a)) {
        m.state = arg_complex;
        return m;
    }
    if (mxIsDouble(a) && !mxIsSparse(a)) {
        m.data = mxGetPr(a);
        return m;
    }
    bool readable = true;
    double *copy = converted_copy(a, &readable);
    if (copy == nullptr) {
        m.state = arg_no_memory;
        return m;
    }
    conv.copies[conv.count++] = copy;
    if (!readable)
        m.state = arg_not_numeric;
    m.data = copy;
    return m;
}

/* ---- options ----------------------------------------------------------- */

/* Reads the options struct s over the defaults in *options; 0 with the
 * error set when a field is not valid or memory fails. f holds the
 * converted values, which the options may point to (density): the caller
 * keeps it for the call. */
int read_option_struct(const mxArray *s, call_options *options, option_fields &f)
{
    if (!present_options(s, f))
        return call_fail(&error, id_no_memory, text_no_memory);
    return read_options(f.count, f.values, options, &error);
}

/* ---- outputs ------------------------------------------------------------ */

/* Output side: MATLAB matrices and mxCalloc'd buffers (host_io.h); each
 * host call is one pass of the test seam. */
double *create_output(void *context, int32_t slot, int64_t rows, int64_t cols)
{
    TEST_SEAM(pass);
    return output_matrix(&static_cast<mxArray **>(context)[slot], rows, cols);
}

double *alloc_buffer(void *, int64_t count)
{
    TEST_SEAM(pass);
    return output_buffer(count);
}

/* The fourth output, a struct of the fields info_field_names. */
struct_output info_of(void *context)
{
    return {&static_cast<mxArray **>(context)[output_info], info_field_count, info_field_names};
}

double *info_matrix(void *context, int32_t field, int64_t rows, int64_t cols)
{
    TEST_SEAM(pass);
    return field_matrix(info_of(context), field, rows, cols);
}

int32_t info_text(void *context, int32_t field, const char *text)
{
    TEST_SEAM(pass);
    return field_text(info_of(context), field, text);
}

/* A sparse field: the host's index type is 64 bits wide (host_io.h), so the
 * core writes the column starts and rows in place. */
int32_t info_sparse(void *context, int32_t field, int64_t order, int64_t count, int64_t **jc,
                    int64_t **ir, double **pr)
{
    TEST_SEAM(pass);
    mxArray *a = mxCreateSparse(static_cast<mwSize>(order), static_cast<mwSize>(order),
                                static_cast<mwSize>(count > 0 ? count : 1), mxREAL);
    if (!set_field(info_of(context), field, a))
        return 0;
    *jc = reinterpret_cast<int64_t *>(mxGetJc(a));
    *ir = reinterpret_cast<int64_t *>(mxGetIr(a));
    *pr = mxGetPr(a);
    return 1;
}

/* The whole call; 0 with the error set when it must end in an error. */
int run_call(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[])
{
    if (!check_output_count(nlhs, &error))
        return 0;
    call_options options = call_defaults;
    option_fields fields; /* released when the call returns */
    if (nrhs > 0 && is_options(prhs[nrhs - 1])) {
        if (read_option_struct(prhs[nrhs - 1], &options, fields) == 0)
            return 0;
        nrhs = nrhs - 1;
    }
    converted_inputs conv;
    if (nrhs > 0) {
        conv.copies = static_cast<double **>(std::calloc(nrhs, sizeof(double *)));
        conv.args = static_cast<arg_matrix *>(std::calloc(nrhs, sizeof(arg_matrix)));
        if (conv.copies == nullptr || conv.args == nullptr)
            return call_fail(&error, id_no_memory, text_no_memory);
        for (int i = 0; i < nrhs; i++)
            conv.args[i] = make_arg(prhs[i], conv);
    }
    int32_t neig = 0;
    int32_t ok = read_arguments(nlhs, nrhs, conv.args, &neig, &error);
    conv.release(); /* the model store now holds its own copies */
    if (ok == 0)
        return 0;
    TEST_SEAM(pass);
    result_output out = {plhs,        create_output, alloc_buffer, free_output_buffer,
                         info_matrix, info_text,     info_sparse};
    set_report_writer(options.report != 0 ? write_to_command_window : write_nowhere);
    ok = build_results(nlhs, neig, &options, &out, &error, &warnings);
    set_report_writer(nullptr);
    return ok;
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
    TEST_SEAM(begin);
    interrupt_reset();
    set_interrupt_poll(poll_host);
    watch_unload();
    try {
        ok = run_call(nlhs, plhs, nrhs, prhs);
    } catch (...) {
        /* The host raised an error inside the call (for instance when it could
         * not provide memory): release the model store, then report it. */
        set_report_writer(nullptr);
        model_free();
        call_fail(&error, id_no_memory, text_no_memory);
        ok = 0;
    }
    set_interrupt_poll(nullptr);
    TEST_SEAM(end);
    finish_call(ok, error, warnings);
}
