/* The host side that both MEX entries share: the interrupt poll, the exit
 * handler, the conversion of numeric and logical inputs to doubles, the
 * presentation of an options struct's fields, the outputs and the report's
 * writers (host_io.h). */
#include "host_io.h"

#include <cstdlib>
#include <exception>

#include "base/background.h"

#if defined(TORVAK_HOST_OCTAVE)
#include "octave/quit.h"
#elif defined(MATLAB_MEX_FILE)
/* MATLAB's interrupt query (libut). */
extern "C" bool utIsInterruptPending(void);
#endif

using namespace torvak;

namespace torvak_mex {

// The text goes through "%s", so a percent sign in it is printed rather than read as a format.
void write_to_command_window(const char *text) { mexPrintf("%s", text); }

void write_nowhere(const char *) {}

/* ---- interrupt poll ---------------------------------------------------- */

#if defined(TORVAK_HOST_OCTAVE)
/* A request of the host to terminate, kept until the call has released all. */
static std::exception_ptr host_exit;

/* Octave sets octave_signal_caught when a signal arrives during the call;
 * octave_handle_signal then tells an interrupt (SIGINT: it throws
 * interrupt_exception) from a request to terminate (SIGTERM, SIGHUP: it
 * throws exit_exception) and from signals that need nothing (SIGCHLD: it
 * returns). The interrupt is consumed here and becomes the call's error. */
int32_t poll_host(void)
{
    if (octave_signal_caught == 0)
        return 0;
    // Cleared before the handler runs, because the handler leaves by exception on both stop paths
    // and a later clear would be skipped.
    octave_signal_caught = 0;
    try {
        octave_handle_signal();
    } catch (const octave::interrupt_exception &) {
        // The exception ends here, so the host's interrupt state is reset with it; left set, the
        // same interrupt could be acted on again after this call.
        octave_interrupt_state = 0;
        return 1;
    } catch (...) {
        // Any exception but an interrupt is stored, not passed on: the core sees an ordinary stop
        // (1), returns through its own release code, and finish_call rethrows the stored one.
        host_exit = std::current_exception();
        return 1;
    }
    return 0;
}

static void hand_back_host_exit(void)
{
    if (host_exit) {
        std::exception_ptr e = host_exit;
        // Emptied before the rethrow, which never returns here. The variable is static and
        // outlives the call, so a leftover would be thrown again at the end of the next one.
        host_exit = nullptr;
        std::rethrow_exception(e);
    }
}
#elif defined(MATLAB_MEX_FILE)
int32_t poll_host(void) { return utIsInterruptPending() ? 1 : 0; }
static void hand_back_host_exit(void) {}
#else
int32_t poll_host(void) { return 0; }
static void hand_back_host_exit(void) {}
#endif

static void drain_at_exit(void) { torvak::background_drain(); }

void watch_unload(void)
{
    // mexAtExit gives 0 on success. A failed registration leaves the flag false, so the next call
    // tries again.
    static bool watched = false;
    if (!watched)
        watched = mexAtExit(drain_at_exit) == 0;
}

// The order matters, since the first two steps may not return: a kept request to terminate wins
// over the call's own error, and mexErrMsgIdAndTxt leaves the function, so warnings are raised
// only for a call that succeeded. The caller must have released everything before this, as no code
// after it is sure to run.
void finish_call(int ok, const call_error &error, const call_warnings &warnings)
{
    hand_back_host_exit();
    if (ok == 0)
        mexErrMsgIdAndTxt(error.id, "%s", error.text);
    for (int i = 0; i < warnings.count; i++)
        mexWarnMsgIdAndTxt(warnings.id[i], "%s", warnings.text[i]);
}

/* ---- inputs ------------------------------------------------------------ */

namespace {

// 64-bit integers beyond 2^53 are rounded to a neighbouring double: 9007199254740993 becomes
// 9007199254740992.
template <typename T> void convert_full(const void *data, double *out, size_t count)
{
    const T *values = static_cast<const T *>(data);
    for (size_t i = 0; i < count; i++)
        out[i] = static_cast<double>(values[i]);
}

// Stops at the first hit. NaN compares unequal to 0 and so counts; negative zero does not.
template <typename T> bool any_nonzero(const void *data, size_t count)
{
    const T *values = static_cast<const T *>(data);
    for (size_t i = 0; i < count; i++)
        if (values[i] != 0)
            return true;
    return false;
}

} // namespace

bool convert_input(const mxArray *a, double *out, size_t count)
{
    // Only stored entries are written in the sparse branch, which is why out must arrive zeroed.
    // Sparse values are either logicals or doubles, so no switch over classes is needed.
    if (mxIsSparse(a)) {
        const mwIndex *ir = mxGetIr(a);
        const mwIndex *jc = mxGetJc(a);
        size_t rows = mxGetM(a), cols = mxGetN(a);
        const void *values = mxIsLogical(a) ? static_cast<const void *>(mxGetLogicals(a))
                                            : static_cast<const void *>(mxGetPr(a));
        // Column c owns the entries jc[c] up to jc[c + 1] − 1, and out is column-major: with 3
        // rows, an entry in row 1 of column 2 lands in out[2 · 3 + 1] = out[7].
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
    // Characters, cells, structs and the like end here with out untouched.
    default: return false;
    }
}

double *converted_copy(const mxArray *a, bool *readable)
{
    size_t rows = mxGetM(a), cols = mxGetN(a);
    // Dividing tests the byte count without overflowing. With rows = 2^40 the limit on cols is
    // 2^21 − 1, so cols = 2^22 gives count 0. An empty input gives 0 too, and the next test tells
    // the two apart by looking at rows and cols.
    size_t count = (rows != 0 && cols > SIZE_MAX / sizeof(double) / rows) ? 0 : rows * cols;
    double *copy = nullptr;
    // An empty input still gets one double, so NULL means only that memory was short or the size
    // too large. In that case *readable stays true, and the caller does not mistake it for a wrong
    // class.
    if (rows == 0 || cols == 0 || count != 0)
        copy = static_cast<double *>(std::calloc(count == 0 ? 1 : count, sizeof(double)));
    *readable = copy == nullptr || convert_input(a, copy, count);
    return copy;
}

bool imaginary_nonzero(const mxArray *a)
{
    if (!mxIsComplex(a))
        return false;
    // The last column start, jc[n], is the number of stored entries; the allocated room (nzmax)
    // may be larger and hold no values.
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
    // An unlisted class counts as nonzero, so make_arg reports the input as complex instead of
    // dropping its imaginary part.
    default: return true;
    }
}

/* ---- options ----------------------------------------------------------- */

void option_fields::release()
{
    // Numbers come from calloc and texts from mxArrayToString, hence the two ways of freeing.
    // Entries never filled are NULL. The reset at the end makes a second call, such as the
    // destructor's, do nothing.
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

bool is_options(const mxArray *a) { return mxIsStruct(a) && mxGetNumberOfElements(a) == 1; }

namespace {

/* Presents field i of the struct s; false when memory fails. */
bool make_option(const mxArray *s, int i, option_fields &f)
{
    option_value &v = f.values[i];
    v.name = mxGetFieldNameByNumber(s, i);
    const mxArray *a = mxGetFieldByNumber(s, 0, i);
    // The kind stays option_other for a missing, empty, complex or otherwise unreadable field.
    // Those return true, because false is kept for memory failure.
    v.kind = option_other;
    v.rows = a != nullptr ? static_cast<int64_t>(mxGetM(a)) : 0;
    v.cols = a != nullptr ? static_cast<int64_t>(mxGetN(a)) : 0;
    if (a == nullptr || mxIsEmpty(a))
        return true;
    if (mxIsChar(a)) {
        v.kind = option_text;
        // Stored in f before the NULL test, so f owns the text from the start and release frees it
        // on any way out.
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
    // Two failures meet here: no memory returns false, while a class that cannot be converted
    // returns true with the kind still option_other and no data set.
    if (f.numbers[i] == nullptr || !convert_input(a, f.numbers[i], count))
        return f.numbers[i] != nullptr;
    v.kind = mxIsLogical(a) ? option_logical : option_number;
    v.data = f.numbers[i];
    return true;
}

} // namespace

bool present_options(const mxArray *s, option_fields &f)
{
    int count = mxGetNumberOfFields(s);
    if (count <= 0)
        return true;
    // Zeroed arrays let release run after a stop halfway through the fields.
    f.values = static_cast<option_value *>(std::calloc(count, sizeof(option_value)));
    f.numbers = static_cast<double **>(std::calloc(count, sizeof(double *)));
    f.texts = static_cast<char **>(std::calloc(count, sizeof(char *)));
    if (f.values == nullptr || f.numbers == nullptr || f.texts == nullptr)
        return false;
    // Set only once all three arrays exist, since release indexes numbers and texts up to count.
    f.count = count;
    for (int i = 0; i < count; i++)
        if (!make_option(s, i, f))
            return false;
    return true;
}

/* ---- outputs ----------------------------------------------------------- */

double *output_matrix(mxArray **slot, int64_t rows, int64_t cols)
{
    *slot = mxCreateDoubleMatrix(static_cast<mwSize>(rows), static_cast<mwSize>(cols), mxREAL);
    return *slot != nullptr ? mxGetPr(*slot) : nullptr;
}

double *output_buffer(int64_t count)
{
    return static_cast<double *>(
        mxCalloc(count == 0 ? 1 : static_cast<size_t>(count), sizeof(double)));
}

void free_output_buffer(void *, double *p) { mxFree(p); }

// Takes ownership of a in every case: the struct holds it on success, and it is destroyed on
// failure. The struct itself is made by the first field set, so with no field set the slot stays
// as it was.
bool set_field(const struct_output &s, int32_t field, mxArray *a)
{
    if (*s.slot == nullptr)
        *s.slot = mxCreateStructMatrix(1, 1, s.count, const_cast<const char **>(s.names));
    if (*s.slot == nullptr || a == nullptr) {
        if (a != nullptr)
            mxDestroyArray(a);
        return false;
    }
    mxSetFieldByNumber(*s.slot, 0, field, a);
    return true;
}

double *field_matrix(const struct_output &s, int32_t field, int64_t rows, int64_t cols)
{
    mxArray *a =
        mxCreateDoubleMatrix(static_cast<mwSize>(rows), static_cast<mwSize>(cols), mxREAL);
    if (!set_field(s, field, a))
        return nullptr;
    // The struct holds a itself, not a copy, so this pointer writes straight into the output.
    return mxGetPr(a);
}

int32_t field_text(const struct_output &s, int32_t field, const char *text)
{
    return set_field(s, field, mxCreateString(text)) ? 1 : 0;
}

} // namespace torvak_mex
