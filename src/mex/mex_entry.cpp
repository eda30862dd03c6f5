/* MEX entry of torvak_s: the only code that knows the MATLAB interface.
 *
 * It presents every input as an arg_matrix of doubles (other numeric and
 * logical classes and sparse inputs are converted; of a complex input only
 * the real part is read), runs read_arguments and build_results, routes the
 * report to mexPrintf, and raises an argument error with mexErrMsgTxt only
 * after everything the call obtained has been released. No C++ exception
 * leaves mexFunction. */
#include "mex.h"

#include <cstdio>
#include <cstdlib>

#include "base/base.h"
#include "gateway/gateway.h"

namespace {

char error_text[error_text_size];

#ifdef TORVAK_TEST_THROW_AT
/* Test-only build (the module torvak_s_throwing, never shipped): the k-th
 * host call after the model store is filled raises a host error, k taken
 * from the global Octave variable torvak_s_throw_at (absent or 0: none); the
 * passes are: store filled, lambda buffer, mode buffer, outputs 1, 2, 3.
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

void write_to_command_window(const char *text) { mexPrintf("%s", text); }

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

template <typename T> void convert_full(const void *data, double *out, size_t count)
{
    const T *values = static_cast<const T *>(data);
    for (size_t i = 0; i < count; i++)
        out[i] = static_cast<double>(values[i]);
}

/* Fills out (rows·cols doubles, zeroed) from a numeric or logical input. */
bool convert_input(const mxArray *a, double *out, size_t count)
{
    if (mxIsSparse(a)) {
        const mwIndex *ir = mxGetIr(a);
        const mwIndex *jc = mxGetJc(a);
        size_t rows = mxGetM(a), cols = mxGetN(a);
        const void *values = mxIsLogical(a) ? static_cast<const void *>(mxGetLogicals(a))
                                            : static_cast<const void *>(mxGetPr(a));
        for (size_t c = 0; c < cols; c++)
            for (mwIndex k = jc[c]; k < jc[c + 1]; k++)
                out[c * rows + ir[k]] =
                    mxIsLogical(a) ? (static_cast<const mxLogical *>(values)[k] ? 1.0 : 0.0)
                                   : static_cast<const double *>(values)[k];
        return true;
    }
    const void *data =
        mxIsLogical(a) ? static_cast<const void *>(mxGetLogicals(a)) : mxGetData(a);
    switch (mxGetClassID(a)) {
    case mxLOGICAL_CLASS: convert_full<mxLogical>(data, out, count); return true;
    case mxDOUBLE_CLASS: convert_full<double>(data, out, count); return true;
    case mxSINGLE_CLASS: convert_full<float>(data, out, count); return true;
    case mxINT8_CLASS: convert_full<int8_T>(data, out, count); return true;
    case mxUINT8_CLASS: convert_full<uint8_T>(data, out, count); return true;
    case mxINT16_CLASS: convert_full<int16_T>(data, out, count); return true;
    case mxUINT16_CLASS: convert_full<uint16_T>(data, out, count); return true;
    case mxINT32_CLASS: convert_full<int32_T>(data, out, count); return true;
    case mxUINT32_CLASS: convert_full<uint32_T>(data, out, count); return true;
    case mxINT64_CLASS: convert_full<int64_T>(data, out, count); return true;
    case mxUINT64_CLASS: convert_full<uint64_T>(data, out, count); return true;
    default: return false;
    }
}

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
    if (mxIsDouble(a) && !mxIsSparse(a)) {
        m.data = mxGetPr(a);
        return m;
    }
    size_t rows = mxGetM(a), cols = mxGetN(a);
    size_t count = (rows != 0 && cols > SIZE_MAX / sizeof(double) / rows) ? 0 : rows * cols;
    double *copy = nullptr;
    if (rows == 0 || cols == 0 || count != 0)
        copy = static_cast<double *>(std::calloc(count == 0 ? 1 : count, sizeof(double)));
    if (copy == nullptr) {
        m.state = arg_no_memory;
        return m;
    }
    conv.copies[conv.count++] = copy;
    if (!convert_input(a, copy, count))
        m.state = arg_not_numeric;
    m.data = copy;
    return m;
}

/* Output side: MATLAB matrices and mxCalloc'd buffers. */
double *create_output(void *context, int32_t slot, int64_t rows, int64_t cols)
{
    TEST_SEAM(pass);
    mxArray **plhs = static_cast<mxArray **>(context);
    plhs[slot] =
        mxCreateDoubleMatrix(static_cast<mwSize>(rows), static_cast<mwSize>(cols), mxREAL);
    return plhs[slot] != nullptr ? mxGetPr(plhs[slot]) : nullptr;
}

double *alloc_buffer(void *, int64_t count)
{
    TEST_SEAM(pass);
    return static_cast<double *>(
        mxCalloc(count == 0 ? 1 : static_cast<size_t>(count), sizeof(double)));
}

void free_buffer(void *, double *p) { mxFree(p); }

/* The whole call; 0 with error_text set when it must end in an error. */
int run_call(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[])
{
    converted_inputs conv;
    if (nrhs > 0) {
        conv.copies = static_cast<double **>(std::calloc(nrhs, sizeof(double *)));
        conv.args = static_cast<arg_matrix *>(std::calloc(nrhs, sizeof(arg_matrix)));
        if (conv.copies == nullptr || conv.args == nullptr) {
            std::snprintf(error_text, sizeof error_text, "%s", text_no_memory);
            return 0;
        }
        for (int i = 0; i < nrhs; i++)
            conv.args[i] = make_arg(prhs[i], conv);
    }
    int32_t neig = 0;
    int32_t ok = read_arguments(nlhs, nrhs, conv.args, &neig, error_text);
    conv.release(); /* the model store now holds its own copies */
    if (ok == 0)
        return 0;
    TEST_SEAM(pass);
    result_output out = {plhs, create_output, alloc_buffer, free_buffer};
    set_report_writer(write_to_command_window);
    ok = build_results(nlhs, neig, &out, error_text);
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
    TEST_SEAM(begin);
    try {
        ok = run_call(nlhs, plhs, nrhs, prhs);
    } catch (...) {
        /* The host raised an error inside the call (for instance when it could
         * not provide memory): release the model store, then report it. */
        set_report_writer(nullptr);
        model_free();
        std::snprintf(error_text, sizeof error_text, "%s", text_no_memory);
        ok = 0;
    }
    TEST_SEAM(end);
    if (ok == 0)
        mexErrMsgTxt(error_text);
}
