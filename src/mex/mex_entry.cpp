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

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "base/base.h"
#include "gateway/gateway.h"

using namespace torvak;

#if defined(TORVAK_HOST_OCTAVE)
#include "octave/quit.h"
#elif defined(MATLAB_MEX_FILE)
/* MATLAB's interrupt query (libut). */
extern "C" bool utIsInterruptPending(void);
#endif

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

void write_to_command_window(const char *text) { mexPrintf("%s", text); }

void write_nowhere(const char *) {}

/* ---- interrupt poll ---------------------------------------------------- */

#if defined(TORVAK_HOST_OCTAVE)
/* A request of the host to terminate, kept until the call has released all. */
std::exception_ptr host_exit;

/* Octave sets octave_signal_caught when a signal arrives during the call;
 * octave_handle_signal then tells an interrupt (SIGINT: it throws
 * interrupt_exception) from a request to terminate (SIGTERM, SIGHUP: it
 * throws exit_exception) and from signals that need nothing (SIGCHLD: it
 * returns). The interrupt is consumed here and becomes the call's error. */
int32_t poll_host(void)
{
    if (octave_signal_caught == 0)
        return 0;
    octave_signal_caught = 0;
    try {
        octave_handle_signal();
    } catch (const octave::interrupt_exception &) {
        octave_interrupt_state = 0;
        return 1;
    } catch (...) {
        host_exit = std::current_exception();
        return 1;
    }
    return 0;
}
#elif defined(MATLAB_MEX_FILE)
int32_t poll_host(void) { return utIsInterruptPending() ? 1 : 0; }
#else
int32_t poll_host(void) { return 0; }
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

template <typename T> bool any_nonzero(const void *data, size_t count)
{
    const T *values = static_cast<const T *>(data);
    for (size_t i = 0; i < count; i++)
        if (values[i] != 0)
            return true;
    return false;
}

/* true when a is complex and its imaginary part holds a value other than 0
 * (NaN included). */
bool imaginary_nonzero(const mxArray *a)
{
    if (!mxIsComplex(a))
        return false;
    if (mxIsSparse(a))
        return any_nonzero<double>(mxGetPi(a), mxGetJc(a)[mxGetN(a)]);
    const void *im = mxGetImagData(a);
    size_t count = mxGetNumberOfElements(a);
    switch (mxGetClassID(a)) {
    case mxDOUBLE_CLASS: return any_nonzero<double>(im, count);
    case mxSINGLE_CLASS: return any_nonzero<float>(im, count);
    case mxINT8_CLASS: return any_nonzero<int8_T>(im, count);
    case mxUINT8_CLASS: return any_nonzero<uint8_T>(im, count);
    case mxINT16_CLASS: return any_nonzero<int16_T>(im, count);
    case mxUINT16_CLASS: return any_nonzero<uint16_T>(im, count);
    case mxINT32_CLASS: return any_nonzero<int32_T>(im, count);
    case mxUINT32_CLASS: return any_nonzero<uint32_T>(im, count);
    case mxINT64_CLASS: return any_nonzero<int64_T>(im, count);
    case mxUINT64_CLASS: return any_nonzero<uint64_T>(im, count);
    default: return true;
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
    if (imaginary_nonzero(a)) {
        m.state = arg_complex;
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

/* ---- options ----------------------------------------------------------- */

/* The fields of the options struct as the core sees them, with the
 * converted values and texts; released on every way out of the call. */
struct option_fields {
    option_value *values = nullptr;
    double **numbers = nullptr;
    char **texts = nullptr;
    int count = 0;
    ~option_fields() { release(); }
    void release()
    {
        for (int i = 0; i < count; i++) {
            std::free(numbers[i]);
            if (texts[i] != nullptr)
                mxFree(texts[i]);
        }
        std::free(values);
        std::free(numbers);
        std::free(texts);
        values = nullptr;
        numbers = nullptr;
        texts = nullptr;
        count = 0;
    }
};

/* Presents field i of the struct s; false when memory fails. */
bool make_option(const mxArray *s, int i, option_fields &f)
{
    option_value &v = f.values[i];
    v.name = mxGetFieldNameByNumber(s, i);
    const mxArray *a = mxGetFieldByNumber(s, 0, i);
    v.kind = option_other;
    v.rows = a != nullptr ? static_cast<int64_t>(mxGetM(a)) : 0;
    v.cols = a != nullptr ? static_cast<int64_t>(mxGetN(a)) : 0;
    if (a == nullptr || mxIsEmpty(a))
        return true;
    if (mxIsChar(a)) {
        v.kind = option_text;
        f.texts[i] = mxArrayToString(a);
        v.text = f.texts[i];
        return v.text != nullptr;
    }
    if (mxIsComplex(a) || !(mxIsNumeric(a) || mxIsLogical(a)))
        return true;
    size_t count = mxGetNumberOfElements(a);
    if (count > SIZE_MAX / sizeof(double))
        return false;
    f.numbers[i] = static_cast<double *>(std::calloc(count, sizeof(double)));
    if (f.numbers[i] == nullptr || !convert_input(a, f.numbers[i], count))
        return f.numbers[i] != nullptr;
    v.kind = mxIsLogical(a) ? option_logical : option_number;
    v.data = f.numbers[i];
    return true;
}

/* Reads the options struct s over the defaults in *options; 0 with the
 * error set when a field is not valid or memory fails. f holds the
 * converted values, which the options may point to (density): the caller
 * keeps it for the call. */
int read_option_struct(const mxArray *s, call_options *options, option_fields &f)
{
    int count = mxGetNumberOfFields(s);
    if (count <= 0)
        return 1;
    f.values = static_cast<option_value *>(std::calloc(count, sizeof(option_value)));
    f.numbers = static_cast<double **>(std::calloc(count, sizeof(double *)));
    f.texts = static_cast<char **>(std::calloc(count, sizeof(char *)));
    if (f.values == nullptr || f.numbers == nullptr || f.texts == nullptr)
        return call_fail(&error, id_no_memory, text_no_memory);
    f.count = count;
    for (int i = 0; i < count; i++)
        if (!make_option(s, i, f))
            return call_fail(&error, id_no_memory, text_no_memory);
    return read_options(count, f.values, options, &error);
}

/* ---- outputs ------------------------------------------------------------ */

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

/* The fourth output, created with all its fields empty on first use. */
mxArray *info_struct(mxArray **plhs)
{
    if (plhs[output_info] == nullptr)
        plhs[output_info] = mxCreateStructMatrix(1, 1, info_field_count,
                                                 const_cast<const char **>(info_field_names));
    return plhs[output_info];
}

/* Sets a field of the fourth output; false when a is NULL. */
bool set_info_field(mxArray **plhs, int32_t field, mxArray *a)
{
    mxArray *s = info_struct(plhs);
    if (s == nullptr || a == nullptr) {
        if (a != nullptr)
            mxDestroyArray(a);
        return false;
    }
    mxSetFieldByNumber(s, 0, field, a);
    return true;
}

double *info_matrix(void *context, int32_t field, int64_t rows, int64_t cols)
{
    TEST_SEAM(pass);
    mxArray *a =
        mxCreateDoubleMatrix(static_cast<mwSize>(rows), static_cast<mwSize>(cols), mxREAL);
    if (!set_info_field(static_cast<mxArray **>(context), field, a))
        return nullptr;
    return mxGetPr(a);
}

int32_t info_text(void *context, int32_t field, const char *text)
{
    TEST_SEAM(pass);
    return set_info_field(static_cast<mxArray **>(context), field, mxCreateString(text)) ? 1
                                                                                         : 0;
}

/* A sparse field: the host's index type is 64 bits wide (large array
 * dimensions), so the core writes the column starts and rows in place. */
static_assert(sizeof(mwIndex) == sizeof(int64_t), "64-bit sparse indices expected");

int32_t info_sparse(void *context, int32_t field, int64_t order, int64_t count, int64_t **jc,
                    int64_t **ir, double **pr)
{
    TEST_SEAM(pass);
    mxArray *a = mxCreateSparse(static_cast<mwSize>(order), static_cast<mwSize>(order),
                                static_cast<mwSize>(count > 0 ? count : 1), mxREAL);
    if (!set_info_field(static_cast<mxArray **>(context), field, a))
        return 0;
    *jc = reinterpret_cast<int64_t *>(mxGetJc(a));
    *ir = reinterpret_cast<int64_t *>(mxGetIr(a));
    *pr = mxGetPr(a);
    return 1;
}

/* 1 when a is the options struct: a 1 × 1 struct. */
bool is_options(const mxArray *a) { return mxIsStruct(a) && mxGetNumberOfElements(a) == 1; }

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
    result_output out = {plhs,        create_output, alloc_buffer, free_buffer,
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
#if defined(TORVAK_HOST_OCTAVE)
    if (host_exit) {
        std::exception_ptr e = host_exit;
        host_exit = nullptr;
        std::rethrow_exception(e);
    }
#endif
    if (ok == 0)
        mexErrMsgIdAndTxt(error.id, "%s", error.text);
    for (int i = 0; i < warnings.count; i++)
        mexWarnMsgIdAndTxt(warnings.id[i], "%s", warnings.text[i]);
}
