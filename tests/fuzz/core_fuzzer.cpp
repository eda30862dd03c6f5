/* libFuzzer harness of the platform-free core. The bytes of an input are
 * decoded into one call of torvak_s as the adapter presents it (the inputs as
 * arg_matrix, an optional options struct as option_value fields), which then
 * runs through read_options, read_arguments and build_results with plain
 * outputs. After every call the harness checks what must hold for any input
 * and traps when something does not, so that libFuzzer reports the input.
 *
 * Byte format, read from the front; a missing byte reads as 0:
 *   h0        bits 0-1 nlhs − 2 (3 reads as 0), bit 2 counts form, bit 3 mk
 *             given, bit 4 sc given (needs mk), bit 5 options struct, bit 6
 *             fault bytes follow, bit 7 run the call a second time with
 *             another thread count and compare the bits
 *   h1        element shape: h1 % 16 = k below the number of element types
 *             picks the k-th shape that identify_element accepts, in
 *             ascending (ncoor, ndof, nenode, nepar); otherwise four bytes
 *             follow: ncoor % 5, ndof % 11, nenode % 10, nepar % 8
 *             (the high half: storage of a Lanczos call, and whether free
 *             and range are asked for, see decode)
 *   nnode     % (node_dofs_cap / max(ndof, 1) + 1)
 *   nelem     % (nelem_cap + 1)
 *   neig      % (neig_cap + 1); neig / (neig_cap + 1) picks the window
 *   layout    two bytes, two bits per model matrix xy, km, ep, kr | mk, sc:
 *             0, 3 matrix, 1 row vector, 2 column vector; bit 12 asks for
 *             free, bits 13-14 for a range (0 none, 1 around eigenvalues of
 *             the dense reference, 2 the same up to Inf, 3 from a table of
 *             values), bit 15 picks the window too
 *   values    xy, km, ep, kr, mk, sc in model order (node by node, element
 *             by element), one value each (see value())
 *   options   count % 5, then per field: name, kind, shape, value(s)
 *   faults    the zero_alloc call that fails, the host callback that fails,
 *             the interrupt poll that says stop (0: none)
 *   changes   up to max_changes edits of the inputs to the end of the input:
 *             an op, an input, and what the op reads (see apply_change)
 *
 * The model is kept small in the decoder (nnode·ndof, nelem, neig, pass
 * limit), so that one input runs in a small fraction of a second; a call
 * whose edited inputs give a larger model is read but not analysed. The
 * core is called unchanged. Set TORVAK_FUZZ_VERBOSE=1 to print each decoded call
 * and its outcome, for instance when replaying a reproducer. */
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/base.h"
#include "dense_oracle.h"
#include "eigen/eigen.h"
#include "elements/elements.h"
#include "gateway/gateway.h"
#include "support/plain_results.h"

using namespace torvak;

namespace {

/* ---- caps of the decoded model --------------------------------------- */

constexpr int32_t node_dofs_cap = 60; /* nnode·ndof */
constexpr int32_t nelem_cap = 40;
constexpr int32_t neig_cap = 16;
constexpr int32_t nenode_cap = 10;
constexpr int32_t max_passes_cap = 100;
constexpr int32_t threads_cap = 4;
/* A count of the counts form above this (and within int32) is reduced, so
 * that read_arguments never allocates much; larger shapes come only with no
 * values (one dimension 0) and beyond int32, where they are refused. */
constexpr double count_value_cap = 1024;
constexpr int64_t max_values = 512; /* values of an input made by a change */
constexpr int max_changes = 8;

/* ---- bytes ------------------------------------------------------------ */

struct byte_reader {
    const uint8_t *p;
    size_t left;
    uint8_t byte()
    {
        if (left == 0)
            return 0;
        left--;
        return *p++;
    }
    double raw()
    {
        uint8_t b[8];
        for (uint8_t &x : b)
            x = byte();
        double v;
        std::memcpy(&v, b, sizeof v);
        return v;
    }
};

/* Bytes palette_first … 254 pick these, 255 takes the next eight bytes as a
 * double; below palette_first a byte means a value of its kind. */
const double palette[] = {0.0,  1.0,      -1.0,      0.5,           2.95,           1e-300,
                          1e300, NAN,     INFINITY,  -INFINITY,     -0.0,           2147483648.0,
                          4294967296.0,   1e-8,      2147483647.0};
constexpr int palette_first = 240;
static_assert(palette_first + sizeof palette / sizeof palette[0] == 255, "palette size");

enum value_kind {
    kind_real,   /* byte / 4: 0, 0.25, … 59.75 */
    kind_node,   /* 1 + byte % nnode: a valid node number */
    kind_support /* 0 (free) below 160, else 1 (supported) */
};

double value(byte_reader &in, value_kind kind, int32_t nnode)
{
    uint8_t b = in.byte();
    if (b == 255)
        return in.raw();
    if (b >= palette_first)
        return palette[b - palette_first];
    switch (kind) {
    case kind_node: return 1.0 + b % (nnode > 0 ? nnode : 1);
    case kind_support: return b < 160 ? 0.0 : 1.0;
    default: return b / 4.0;
    }
}

/* Dimensions beyond int32 for inputs without values. */
const int64_t huge_dims[] = {int64_t(1) << 31, int64_t(1) << 32, int64_t(1) << 40,
                             int64_t(1) << 62};

/* ---- the decoded call ------------------------------------------------- */

struct fuzz_arg {
    int64_t rows = 0, cols = 0;
    std::vector<double> values; /* column-major */
    int32_t state = arg_ok;
};

struct fuzz_option {
    const char *name;
    int32_t kind;
    int64_t rows, cols;
    std::vector<double> values;
    const char *text;
};

struct fuzz_call {
    int32_t nlhs = 2;
    bool counts_form = false;
    std::vector<fuzz_arg> args;
    bool has_options = false;
    std::vector<fuzz_option> options;
    int32_t alloc_fail = 0;   /* zero_alloc call that fails (alloc_fail_at) */
    int32_t host_fail = 0;    /* result_output call that fails */
    int32_t interrupt_at = 0; /* poll that answers stop */
    bool rerun = false;
    int32_t storage = 0; /* a Lanczos call: 0 the options' storage, else the storage_kind */
    /* Options free and range added to the call's struct (see decode) */
    bool free = false;
    int32_t range_kind = 0; /* 0 none, range_eigen, range_eigen_up, range_table */
    int32_t range_bits = 0; /* which window, 0..31 */
    bool range_on_eigen = false; /* bounds on eigenvalues rather than between */
};

enum { range_none = 0, range_eigen, range_eigen_up, range_table };

const char *const option_names[] = {"report", "threads", "tol",   "maxit",    "normalise",
                                    "solver", "Report",  "bogus", "renumber", ""};
const char *const option_words[] = {"length", "mass",    "inverse", "LENGTH", "Mass",
                                    "",       "lengthy", "inv",     "lanczos", "LANCZOS"};

/* The element shapes that identify_element accepts, found from the core's
 * own table at start-up. */
struct element_shape {
    int32_t ncoor, ndof, nenode, nepar;
};
std::vector<element_shape> shapes;

void find_shapes()
{
    for (int32_t ncoor = 0; ncoor <= 4; ncoor++)
        for (int32_t ndof = 0; ndof <= max_node_dofs; ndof++)
            for (int32_t nenode = 0; nenode <= nenode_cap; nenode++)
                for (int32_t nepar = 0; nepar <= 8; nepar++)
                    if (identify_element(ncoor, ndof, nenode, nepar) != 0)
                        shapes.push_back({ncoor, ndof, nenode, nepar});
}

fuzz_arg scalar_arg(double v)
{
    fuzz_arg a;
    a.rows = a.cols = 1;
    a.values = {v};
    return a;
}

/* A model matrix of nr × nc values read row by row, presented as a matrix
 * (column-major) or, by layout, as one row or one column in that order. */
fuzz_arg model_arg(byte_reader &in, int64_t nr, int64_t nc, value_kind kind, int32_t nnode,
                   int layout)
{
    std::vector<double> row_major(static_cast<size_t>(nr * nc));
    for (double &v : row_major)
        v = value(in, kind, nnode);
    fuzz_arg a;
    if (layout == 1 || layout == 2) {
        a.rows = layout == 1 ? 1 : nr * nc;
        a.cols = layout == 1 ? nr * nc : 1;
        a.values = row_major;
        return a;
    }
    a.rows = nr;
    a.cols = nc;
    a.values.resize(row_major.size());
    for (int64_t j = 0; j < nr; j++)
        for (int64_t k = 0; k < nc; k++)
            a.values[k * nr + j] = row_major[j * nc + k];
    return a;
}

int64_t small_dim(uint8_t b) { return b < 128 ? b % 9 : b % 65; }

/* An input of the shape of two bytes with values from the stream. */
fuzz_arg random_arg(byte_reader &in)
{
    fuzz_arg a;
    a.rows = small_dim(in.byte());
    a.cols = small_dim(in.byte());
    if (a.rows * a.cols > max_values)
        a.cols = max_values / (a.rows > 0 ? a.rows : 1);
    a.values.resize(static_cast<size_t>(a.rows * a.cols));
    for (double &v : a.values)
        v = value(in, kind_real, 0);
    return a;
}

void read_options_bytes(byte_reader &in, fuzz_call &c)
{
    int count = in.byte() % 5;
    for (int i = 0; i < count; i++) {
        fuzz_option o;
        o.name = option_names[in.byte() % (sizeof option_names / sizeof option_names[0])];
        o.kind = in.byte() % 4;
        uint8_t s = in.byte();
        o.rows = s < 192 ? 1 : s % 3;
        o.cols = s < 192 ? 1 : (s / 3) % 3;
        o.text = nullptr;
        if (o.kind == option_text) {
            o.text = option_words[in.byte() % (sizeof option_words / sizeof option_words[0])];
            o.cols = static_cast<int64_t>(std::strlen(o.text));
        } else if (o.kind == option_number || o.kind == option_logical) {
            o.values.resize(static_cast<size_t>(o.rows * o.cols));
            for (double &v : o.values) {
                v = value(in, kind_real, 0);
                if (o.kind == option_logical)
                    v = v != 0.0 ? 1.0 : 0.0;
            }
        }
        /* The adapter presents an empty value as a field of no kind. */
        if (o.rows * o.cols == 0) {
            o.kind = option_other;
            o.values.clear();
            o.text = nullptr;
        }
        c.options.push_back(o);
    }
}

/* One edit of the inputs: op, input, then what the op needs. */
void apply_change(byte_reader &in, fuzz_call &c)
{
    int op = in.byte() % 8;
    std::vector<fuzz_arg> &args = c.args;
    size_t a = args.empty() ? 0 : in.byte() % args.size();
    if (args.empty() && op != 5)
        return;
    switch (op) {
    case 0: /* state: readable, not numeric, no memory, complex */
        args[a].state = in.byte() % 4;
        break;
    case 1: /* a new shape with new values */
        args[a] = random_arg(in);
        break;
    case 2: { /* one value */
        size_t i = in.byte();
        i |= static_cast<size_t>(in.byte()) << 8;
        double v = value(in, kind_real, 0);
        if (!args[a].values.empty())
            args[a].values[i % args[a].values.size()] = v;
        break;
    }
    case 3: /* transposed shape, the values as they are */
        std::swap(args[a].rows, args[a].cols);
        break;
    case 4: /* fewer inputs */
        args.resize(in.byte() % (args.size() + 1));
        break;
    case 5: /* one more input */
        args.push_back(random_arg(in));
        break;
    case 6: /* two inputs swapped */
        std::swap(args[a], args[in.byte() % args.size()]);
        break;
    default: { /* a dimension beyond int32, the other 0 */
        uint8_t b = in.byte();
        int64_t huge = huge_dims[b % 4];
        args[a].rows = b & 4 ? huge : 0;
        args[a].cols = b & 4 ? 0 : huge;
        args[a].values.clear();
        break;
    }
    }
}

/* A first value that may be read as neig or as a count, within int32 but
 * above the cap, is reduced below it. */
void cap_count_value(fuzz_arg &a)
{
    if (a.values.empty())
        return;
    double &v = a.values[0];
    double t = std::trunc(v);
    if (std::isfinite(v) && t > count_value_cap && t <= largest_int32)
        v = std::fmod(t, count_value_cap + 1);
}

fuzz_call decode(const uint8_t *data, size_t size)
{
    byte_reader in = {data, size};
    fuzz_call c;
    uint8_t h0 = in.byte();
    c.nlhs = 2 + (h0 & 3) % 3;
    c.counts_form = (h0 & 4) != 0;
    bool with_mk = (h0 & 8) != 0, with_sc = with_mk && (h0 & 16) != 0;
    c.has_options = (h0 & 32) != 0;
    bool faults = (h0 & 64) != 0;
    c.rerun = (h0 & 128) != 0;

    /* The low half of the second byte picks the element shape, the high
     * half the storage of a Lanczos call. */
    const uint8_t b1 = in.byte();
    uint8_t h1 = b1 % 16;
    c.storage = (b1 >> 4) % 3 == 1 ? storage_band : (b1 >> 4) % 3 == 2 ? storage_sparse : 0;
    element_shape s;
    if (h1 < shapes.size()) {
        s = shapes[h1];
    } else {
        s.ncoor = in.byte() % 5;
        s.ndof = in.byte() % 11;
        s.nenode = in.byte() % 10;
        s.nepar = in.byte() % 8;
    }
    int32_t nnode = in.byte() % (node_dofs_cap / (s.ndof > 0 ? s.ndof : 1) + 1);
    int32_t nelem = in.byte() % (nelem_cap + 1);
    const uint8_t neig_byte = in.byte();
    int32_t neig = neig_byte % (neig_cap + 1);
    int layout = in.byte();
    layout |= in.byte() << 8;
    /* The bits left over ask for free and a range, in 7 of 16 values of
     * the second byte's high half, when TORVAK_FUZZ_SPECTRUM is set: the
     * dense reference does not yet tell the infinite eigenvalues of a
     * singular M from finite ones for every singular K, so these calls
     * stay out of the test command's run. */
    const int spectrum = (b1 >> 4) / 3;
    static const bool spectrum_on = std::getenv("TORVAK_FUZZ_SPECTRUM") != nullptr;
    if (spectrum >= 3 && spectrum_on) {
        c.free = (layout >> 12 & 1) != 0;
        c.range_kind = layout >> 13 & 3;
        c.range_bits = (layout >> 15 & 1) | (neig_byte / (neig_cap + 1)) << 1;
        c.range_on_eigen = (spectrum & 1) != 0;
    }

    c.args.push_back(scalar_arg(neig));
    if (c.counts_form)
        for (int32_t count : {s.ncoor, s.ndof, s.nenode, s.nepar, nelem, nnode})
            c.args.push_back(scalar_arg(count));
    int64_t ndof = s.ndof;
    c.args.push_back(model_arg(in, nnode, s.ncoor, kind_real, nnode, layout & 3));
    c.args.push_back(model_arg(in, nelem, s.nenode, kind_node, nnode, layout >> 2 & 3));
    c.args.push_back(model_arg(in, nelem, s.nepar, kind_real, nnode, layout >> 4 & 3));
    fuzz_arg kr = model_arg(in, nnode, ndof, kind_support, nnode, layout >> 6 & 3);
    if (with_mk)
        c.args.push_back(model_arg(in, nnode, ndof, kind_real, nnode, layout >> 8 & 3));
    if (with_sc)
        c.args.push_back(model_arg(in, nnode, ndof, kind_real, nnode, layout >> 10 & 3));
    /* kr comes fourth among the inputs but is read after mk. */
    c.args.insert(c.args.end() - (with_mk ? 1 : 0) - (with_sc ? 1 : 0), kr);

    if (c.has_options)
        read_options_bytes(in, c);
    if (faults) {
        c.alloc_fail = in.byte();
        c.host_fail = in.byte();
        c.interrupt_at = in.byte();
    }
    for (int i = 0; i < max_changes && in.left > 0; i++)
        apply_change(in, c);
    for (size_t i = 0; i < c.args.size() && i <= count_total; i++)
        cap_count_value(c.args[i]);
    return c;
}

/* ---- the host side ---------------------------------------------------- */

/* Plain outputs whose host_fail-th callback fails as a host without memory
 * would. */
struct failing_host {
    plain_results res;
    int32_t fail_at = 0;
    int32_t calls = 0;
    bool failed = false;

    bool fails()
    {
        if (++calls != fail_at)
            return false;
        failed = true;
        return true;
    }
    static failing_host &of(void *ctx) { return *static_cast<failing_host *>(ctx); }
    static double *create(void *ctx, int32_t slot, int64_t rows, int64_t cols)
    {
        return of(ctx).fails() ? nullptr
                               : plain_results::create(&of(ctx).res, slot, rows, cols);
    }
    static double *alloc(void *ctx, int64_t count)
    {
        return of(ctx).fails() ? nullptr : plain_results::alloc(&of(ctx).res, count);
    }
    static void release(void *ctx, double *p) { plain_results::release(&of(ctx).res, p); }
    static double *info_matrix(void *ctx, int32_t f, int64_t rows, int64_t cols)
    {
        return of(ctx).fails() ? nullptr
                               : plain_results::info_matrix(&of(ctx).res, f, rows, cols);
    }
    static int32_t info_text(void *ctx, int32_t f, const char *text)
    {
        return of(ctx).fails() ? 0 : plain_results::info_text(&of(ctx).res, f, text);
    }
    static int32_t info_sparse(void *ctx, int32_t f, int64_t order, int64_t count, int64_t **jc,
                               int64_t **ir, double **pr)
    {
        return of(ctx).fails() ? 0
                               : plain_results::info_sparse(&of(ctx).res, f, order, count, jc,
                                                            ir, pr);
    }
    result_output sink()
    {
        return {this, create, alloc, release, info_matrix, info_text, info_sparse};
    }
};

int32_t polls = 0;
int32_t stop_at_poll = 0;
int32_t poll(void) { return ++polls == stop_at_poll ? 1 : 0; }

void write_nowhere(const char *) {}

bool verbose = false;

/* ---- invariants ------------------------------------------------------- */

#define REQUIRE(condition)                                                                     \
    do {                                                                                       \
        if (!(condition)) {                                                                    \
            std::fprintf(stderr, "core_fuzzer: invariant failed: %s (line %d)\n", #condition, \
                         __LINE__);                                                            \
            __builtin_trap();                                                                  \
        }                                                                                      \
    } while (0)

bool store_empty()
{
    return model.xy == nullptr && model.km == nullptr && model.eltype == nullptr &&
           model.ep == nullptr && model.mk == nullptr && model.support_codes == nullptr &&
           model.sc == nullptr;
}

bool store_filled()
{
    return model.xy != nullptr && model.km != nullptr && model.eltype != nullptr &&
           model.ep != nullptr && model.mk != nullptr && model.support_codes != nullptr &&
           model.sc != nullptr;
}

bool one_of(const char *id, std::initializer_list<const char *> ids)
{
    if (id == nullptr)
        return false;
    for (const char *known : ids)
        if (std::strcmp(id, known) == 0)
            return true;
    return false;
}

void require_error(const call_error &error, std::initializer_list<const char *> ids)
{
    REQUIRE(one_of(error.id, ids));
    REQUIRE(error.text[0] != '\0');
    REQUIRE(std::memchr(error.text, '\0', sizeof error.text) != nullptr);
}

bool is_1x1(const plain_field &f) { return f.set && f.matrix.rows == 1 && f.matrix.cols == 1; }

/* A sparse field of the order given: column starts from 0 to the entry
 * count, rows ascending within a column and inside the matrix. */
void require_sparse(const plain_field &f, int64_t order)
{
    REQUIRE(f.matrix.rows == order && f.matrix.cols == order);
    REQUIRE(static_cast<int64_t>(f.jc.size()) == order + 1);
    REQUIRE(f.jc[0] == 0 && f.jc[order] == static_cast<int64_t>(f.ir.size()));
    for (int64_t c = 0; c < order; c++) {
        REQUIRE(f.jc[c] <= f.jc[c + 1]);
        for (int64_t k = f.jc[c]; k < f.jc[c + 1]; k++) {
            REQUIRE(f.ir[k] >= 0 && f.ir[k] < order);
            REQUIRE(k == f.jc[c] || f.ir[k - 1] < f.ir[k]);
        }
    }
}

/* The store's model as build_results will see it, kept for the checks. */
struct model_view {
    int32_t nnode, ndof;
    std::vector<bool> supported; /* per global DOF */
    int32_t free_dofs;
    int32_t nelem, type; /* elements, and the type their counts select (0: none) */
};

/* Every value that read_arguments stored is finite: NaN and Inf are refused. */
bool store_finite()
{
    auto finite = [](const double *a, int64_t count) {
        for (int64_t i = 0; i < count; i++)
            if (!std::isfinite(a[i]))
                return false;
        return true;
    };
    const int64_t nodal = static_cast<int64_t>(model.nnode) * model.ndof;
    return finite(model.xy, static_cast<int64_t>(model.nnode) * model.ncoor) &&
           finite(model.ep, static_cast<int64_t>(model.nelem) * model.nepar) &&
           finite(model.mk, nodal) && finite(model.sc, nodal);
}

model_view view_store()
{
    model_view v;
    v.nnode = model.nnode;
    v.ndof = model.ndof;
    v.supported.assign(static_cast<size_t>(v.nnode) * v.ndof, false);
    for (int32_t j = 0; j < v.nnode; j++)
        for (int32_t c = model.support_codes[j]; c > 0; c /= 10)
            if (c % 10 >= 1 && c % 10 <= v.ndof)
                v.supported[static_cast<size_t>(j) * v.ndof + c % 10 - 1] = true;
    v.free_dofs = 0;
    for (bool s : v.supported)
        v.free_dofs += s ? 0 : 1;
    v.nelem = model.nelem;
    v.type = identify_element(model.ncoor, model.ndof, model.nenode, model.nepar);
    return v;
}

int32_t status_of(const plain_field &f)
{
    static const char *const names[] = {"converged",  "pass_limit",      "no_free_dof",
                                        "not_positive_definite",         "no_memory",
                                        "assembly_failed", "vectors_lost", "no_vectors",
                                        "interrupted", "sturm_mismatch", "rejected",
                                        "sturm_unchecked", "sturm_surplus", "overflow"};
    for (int32_t s = 0; s < static_cast<int32_t>(sizeof names / sizeof names[0]); s++)
        if (f.text == names[s])
            return s;
    return -1;
}

/* The fourth output of a successful call. */
void require_info(const plain_results &r, const model_view &v, int32_t neig, int32_t nconv,
                  bool faults, const analysis_options &a)
{
    const int32_t method = a.method;
    REQUIRE(r.info_created);
    int32_t status = status_of(r.info[info_status]);
    REQUIRE(status >= 0 && status != status_interrupted);
    for (int32_t f : {info_n, info_hbw, info_passes, info_assembly_seconds, info_solve_seconds,
                      info_supports_seconds, info_threads, info_factor_entries})
        REQUIRE(is_1x1(r.info[f]));
    /* The storage that ran: the default solver always on the band. */
    const std::string &storage = r.info[info_storage].text;
    REQUIRE(storage == "band" || storage == "sparse" || storage.empty());
    REQUIRE(method == method_lanczos || storage != "sparse");
    REQUIRE(r.info[info_factor_entries].matrix.data[0] >= 0.0);
    REQUIRE(r.info[info_n].matrix.data[0] == v.free_dofs);
    const plain_field &residual = r.info[info_residual];
    /* A field without elements may come back as NULL, which does not tell a
     * failed host from an empty field. */
    REQUIRE(residual.set || (faults && nconv == 0));
    if (residual.set)
        REQUIRE(residual.matrix.rows == 1 && residual.matrix.cols == nconv);
    double passes = r.info[info_passes].matrix.data[0];
    bool refused = status == status_not_positive_definite;
    for (int32_t f : {info_row, info_node, info_dof, info_pivot})
        REQUIRE(refused ? is_1x1(r.info[f]) : !r.info[f].set);
    if (refused) {
        double row = r.info[info_row].matrix.data[0], node = r.info[info_node].matrix.data[0],
               dof = r.info[info_dof].matrix.data[0];
        if (verbose)
            std::fprintf(stderr, "refused: row %g, node %g, dof %g, pivot %g\n", row, node, dof,
                         r.info[info_pivot].matrix.data[0]);
        REQUIRE(row >= 1 && row <= v.free_dofs);
        REQUIRE(node >= 1 && node <= v.nnode && dof >= 1 && dof <= v.ndof);
        REQUIRE(!v.supported[static_cast<size_t>((node - 1) * v.ndof + dof - 1)]);
    }
    /* What each status says of the pairs: converged and pass_limit return
     * any count (the pass limit a leading run, its passes negated); the
     * Sturm statuses come only from the Lanczos solver, after a finished
     * run that returns pairs; rejected returns none of the pairs it
     * computed; every other status is a failure before or in the solver,
     * with no pass counted and no pair. */
    const bool lanczos = method == method_lanczos;
    const bool sturm_status = status == status_sturm_mismatch ||
                              status == status_sturm_surplus || status == status_sturm_unchecked;
    REQUIRE(lanczos || !sturm_status);
    REQUIRE(lanczos || status != status_overflow);
    /* A window that holds no pair needs no pass. */
    if (status == status_converged)
        REQUIRE(passes > 0 || (a.windowed != 0 && passes == 0 && nconv == 0));
    else if (status == status_pass_limit)
        REQUIRE(passes < 0);
    else if (sturm_status)
        REQUIRE(passes > 0 && nconv >= 1);
    else if (status == status_rejected)
        REQUIRE(passes != 0 && nconv == 0 && neig > 0);
    else
        REQUIRE(passes == 0 && nconv == 0);
    /* The Sturm count: only Lanczos makes one. A mismatch counts more
     * eigenvalues below its shift than were returned (all of them lie below
     * it), a surplus has a count, an unchecked run none; a converged run
     * that returns pairs has confirmed them all. With a range it is the
     * row of the counts below wlo² and whi² (−1 for one not made), and a
     * converged run's window holds its pairs. */
    const plain_field &sturm = r.info[info_sturm];
    if (a.windowed != 0) {
        REQUIRE(lanczos);
        REQUIRE(!sturm.set ||
                (sturm.matrix.rows == 1 && sturm.matrix.cols == 2 &&
                 sturm.matrix.data.size() == 2));
        if (sturm.set) {
            const double lo = sturm.matrix.data[0], hi = sturm.matrix.data[1];
            for (double count : {lo, hi})
                REQUIRE(count >= -1 && count <= v.free_dofs && count == std::trunc(count));
            REQUIRE(lo < 0 || hi < 0 || lo <= hi);
            if (a.range_lo == 0.0)
                REQUIRE(lo <= 0);
        }
        if (status == status_converged && nconv > 0)
            REQUIRE(sturm.set && sturm.matrix.data[0] >= 0 &&
                    sturm.matrix.data[1] - sturm.matrix.data[0] >= nconv);
    }
    /* With free the count of zero frequencies, when it was made; the
     * shifts of the factorisations with free or a range. */
    const plain_field &rigid = r.info[info_rigid], &shift = r.info[info_shift];
    REQUIRE(a.free_modes != 0 || !rigid.set);
    if (rigid.set)
        REQUIRE(is_1x1(rigid) && rigid.matrix.data[0] >= 0 &&
                rigid.matrix.data[0] <= v.free_dofs &&
                rigid.matrix.data[0] == std::trunc(rigid.matrix.data[0]));
    REQUIRE((a.free_modes != 0 || a.windowed != 0) || !shift.set);
    if (shift.set) {
        REQUIRE(shift.matrix.rows == 1 && shift.matrix.cols >= 1 &&
                shift.matrix.cols <= max_shifts);
        for (double sigma : shift.matrix.data)
            REQUIRE(std::isfinite(sigma));
    }
    if (a.windowed == 0) {
        REQUIRE(!sturm.set || is_1x1(sturm));
        if (!lanczos || status == status_sturm_unchecked)
            REQUIRE(!sturm.set);
        /* Above the pairs the count holds more than were returned; with
         * free the deciding count can be the one at the rigid threshold,
         * below elastic pairs that were returned, where it holds more
         * than the pairs below it only. */
        if (status == status_sturm_mismatch)
            REQUIRE(sturm.set && (sturm.matrix.data[0] > nconv ||
                                  (a.free_modes != 0 && sturm.matrix.data[0] >= 1)));
        if (status == status_sturm_surplus)
            REQUIRE(sturm.set && sturm.matrix.data[0] >= 0);
        if (lanczos && status == status_converged && nconv > 0)
            REQUIRE(sturm.set && sturm.matrix.data[0] >= nconv);
    }
    REQUIRE(nconv <= v.free_dofs);
    REQUIRE((status == status_no_free_dof) == (v.free_dofs == 0 && status != status_no_memory &&
                                               status != status_assembly_failed));
    if (status == status_no_vectors)
        REQUIRE(neig == 0);
    if (neig == 0)
        REQUIRE(status != status_converged && status != status_pass_limit &&
                status != status_vectors_lost);
    if (!faults)
        REQUIRE(status != status_no_memory && status != status_assembly_failed);
    REQUIRE(is_1x1(r.info[info_element_type]));
    REQUIRE(r.info[info_element_type].matrix.data[0] == v.type);
    /* K and M are kept once the assembly is complete. */
    bool assembled = status != status_no_memory && status != status_assembly_failed;
    int64_t order = static_cast<int64_t>(v.nnode) * v.ndof;
    for (int32_t f : {info_K, info_M}) {
        if (assembled)
            REQUIRE(r.info[f].set);
        if (r.info[f].set)
            require_sparse(r.info[f], order);
    }
}

/* The outputs of a successful call. */
void require_outputs(const plain_results &r, const fuzz_call &c, const model_view &v,
                     int32_t neig, const call_warnings &w, bool faults, const analysis_options &a)
{
    const plain_matrix &count = r.outputs[output_nconv];
    REQUIRE(count.created || faults);
    if (!count.created)
        return;
    REQUIRE(count.rows == 1 && count.cols == 1);
    double nconv_value = count.data[0];
    REQUIRE(nconv_value >= 0 && nconv_value <= neig && nconv_value == std::trunc(nconv_value));
    int32_t nconv = static_cast<int32_t>(nconv_value);
    const plain_matrix &omega = r.outputs[output_omega];
    REQUIRE(omega.created || faults);
    if (omega.created)
        REQUIRE(omega.rows == 1 && omega.cols == nconv);
    const plain_matrix &modes = r.outputs[output_modes];
    REQUIRE(modes.created == (c.nlhs > output_modes) || faults);
    if (modes.created) {
        int64_t n = static_cast<int64_t>(v.nnode) * v.ndof;
        REQUIRE(modes.rows == n && modes.cols == nconv);
        for (int64_t row = 0; row < n; row++)
            if (v.supported[static_cast<size_t>(row)])
                for (int64_t k = 0; k < nconv; k++)
                    REQUIRE(modes.data[static_cast<size_t>(k * n + row)] == 0.0);
    }
    REQUIRE(r.info_created == (c.nlhs > output_info));
    if (c.nlhs > output_info)
        require_info(r, v, neig, nconv, faults, a);
    REQUIRE(w.count >= 0 && w.count <= max_warnings);
    bool no_modes = false, skipped = false, capped = false;
    for (int32_t i = 0; i < w.count; i++) {
        REQUIRE(w.id[i] != nullptr && w.text[i][0] != '\0');
        no_modes = no_modes || std::strcmp(w.id[i], "torvak_s:noModes") == 0;
        skipped = skipped || std::strcmp(w.id[i], "torvak_s:elementSkipped") == 0;
        capped = capped || std::strcmp(w.id[i], "torvak_s:rangeCapped") == 0;
    }
    /* A window may hold no pair: then none comes back without noModes
     * (require_reasons knows the window's count). */
    if (a.windowed == 0)
        REQUIRE(no_modes == (nconv == 0 && neig > 0));
    else
        REQUIRE(!no_modes || (nconv == 0 && neig > 0));
    REQUIRE(!capped || a.windowed != 0);
    /* Elements of no type take no part, and the warning says so once the
     * assembly has run (it is the first warning, so it is never dropped). */
    if (!faults && v.type == 0 && v.nelem > 0)
        REQUIRE(skipped && std::strcmp(w.id[0], "torvak_s:elementSkipped") == 0);
}

bool is_id(const char *id, const char *known) { return std::strcmp(id, known) == 0; }

/* The warnings against the status (−1: not known, a fault without the
 * fourth output). A call that returns fewer pairs than asked says why:
 * noModes, passLimit or fewerModes, or the Sturm warning of a mismatch,
 * which reports a mode missing; the Sturm warnings of a surplus or of an
 * unchecked run do not explain a short count. The Sturm warning comes with
 * the Sturm statuses only, passLimit with the pass limit only. */
/* With a range the pairs wanted are those the window holds, up to neig
 * (window: its counts from info, both −1 when not known). */
struct window_counts {
    bool windowed = false, bounded = false; /* a range; its whi finite */
    double lo = -1, hi = -1;
};

void require_reasons(const call_warnings &w, int32_t neig, int32_t nconv, int32_t status,
                     const window_counts &window)
{
    bool reason = false, sturm = false, pass_limit = false, no_modes = false, capped = false;
    if (verbose)
        for (int32_t i = 0; i < w.count; i++)
            std::fprintf(stderr, "warning %s: %s\n", w.id[i], w.text[i]);
    for (int32_t i = 0; i < w.count; i++) {
        const char *id = w.id[i];
        sturm = sturm || is_id(id, "torvak_s:sturm");
        pass_limit = pass_limit || is_id(id, "torvak_s:passLimit");
        reason = reason || is_id(id, "torvak_s:noModes") ||
                 is_id(id, "torvak_s:passLimit") || is_id(id, "torvak_s:fewerModes") ||
                 (is_id(id, "torvak_s:sturm") &&
                  (status < 0 || status == status_sturm_mismatch));
        no_modes = no_modes || is_id(id, "torvak_s:noModes");
        capped = capped || is_id(id, "torvak_s:rangeCapped");
    }
    /* A window that holds fewer than neig pairs returns those it holds;
     * without info its count is not known. */
    const bool counted = window.lo >= 0 && window.hi >= 0;
    const int32_t held = counted ? static_cast<int32_t>(window.hi - window.lo) : neig;
    const int32_t wanted = !window.windowed ? neig : held < neig ? held : neig;
    if (!window.windowed || counted) {
        REQUIRE(nconv >= wanted || reason);
        if (window.windowed)
            REQUIRE(no_modes == (nconv == 0 && wanted > 0));
    }
    /* A bounded window is capped when it holds more than neig (the warning
     * comes last and may find the list full). */
    if (window.windowed && window.bounded && counted) {
        REQUIRE(!capped || held > neig);
        REQUIRE(capped || held <= neig || w.count == max_warnings);
    }
    if (status < 0)
        return;
    REQUIRE(sturm == (status == status_sturm_mismatch || status == status_sturm_surplus ||
                      status == status_sturm_unchecked));
    REQUIRE(!pass_limit || (status == status_pass_limit && nconv > 0 && nconv < neig));
}

/* ---- the dense oracle ------------------------------------------------- */

/* Above this condition number of K the band Cholesky may refuse it (its
 * pivots lie between K's extreme eigenvalues, and it refuses one below
 * pivot_ratio times an earlier one); two decades below 1 / pivot_ratio, a
 * refusal is wrong. */
constexpr double refusal_cond_limit = 1e-2 / pivot_ratio;
/* Relative agreement of a returned λ with the reference that needs no
 * residual argument. */
constexpr double oracle_rtol = 1e-6;
constexpr double double_eps = 2.220446049250313e-16;
/* How far apart, in windows of a pair, an eigenvalue below it must lie to
 * count as missed. */
constexpr double missed_windows = 4.0;
/* Relative distance from a bound of a window at which an eigenvalue is
 * clearly inside or outside it, and how far the solver may move a bound on
 * an eigenvalue (six moves of 1e-7). */
constexpr double clear_margin = 1e-5;
constexpr double bound_slack = 1e-6;

/* How often the values could be checked (printed in verbose mode). */
struct oracle_counts {
    long calls = 0;      /* successful calls without faults, with the fourth output */
    long with_pairs = 0; /* of them, with pairs */
    long checked = 0;    /* with pairs checked against the reference */
    long pairs = 0;      /* pairs checked against the reference */
    long refusals = 0;   /* refusals of a K checked to be beyond refusal_cond_limit */
    std::vector<std::string> reasons;
    std::vector<long> skipped;
} counts;

void count_skip(const char *why)
{
    for (size_t i = 0; i < counts.reasons.size(); i++)
        if (counts.reasons[i] == why) {
            counts.skipped[i]++;
            return;
        }
    counts.reasons.push_back(why);
    counts.skipped.push_back(1);
}

void print_counts()
{
    std::fprintf(stderr,
                 "core_fuzzer oracle: %ld calls without faults, %ld with pairs, %ld of them "
                 "value-checked (%ld pairs), %ld refusals checked",
                 counts.calls, counts.with_pairs, counts.checked, counts.pairs, counts.refusals);
    for (size_t i = 0; i < counts.reasons.size(); i++)
        std::fprintf(stderr, "%s %ld skipped (%s)", i == 0 ? "; values of" : ",",
                     counts.skipped[i], counts.reasons[i].c_str());
    std::fprintf(stderr, "\n");
}

/* A sparse field of order nnode·ndof reduced to the free DOFs, dense and
 * column-major; free_index maps a DOF to its reduced row (−1: supported). */
std::vector<double> reduced_dense(const plain_field &f, const std::vector<int32_t> &free_index,
                                  int32_t n)
{
    std::vector<double> a(static_cast<size_t>(n) * n, 0.0);
    for (size_t col = 0; col + 1 < f.jc.size(); col++)
        for (int64_t k = f.jc[col]; k < f.jc[col + 1]; k++) {
            const int32_t i = free_index[static_cast<size_t>(f.ir[static_cast<size_t>(k)])];
            const int32_t j = free_index[col];
            if (i >= 0 && j >= 0)
                a[static_cast<size_t>(j) * n + i] = f.matrix.data[static_cast<size_t>(k)];
        }
    return a;
}

/* free_index of a model: a DOF's reduced row, −1 when supported. */
std::vector<int32_t> free_indices(const model_view &v)
{
    std::vector<int32_t> free_index(v.supported.size(), -1);
    for (size_t d = 0, q = 0; d < v.supported.size(); d++)
        if (!v.supported[d])
            free_index[d] = static_cast<int32_t>(q++);
    return free_index;
}

/* info's K and M reduced to the free DOFs. */
dense_pencil reduced_pencil(const plain_results &r, const model_view &v)
{
    const std::vector<int32_t> free_index = free_indices(v);
    dense_pencil p;
    p.n = v.free_dofs;
    p.K = reduced_dense(r.info[info_K], free_index, p.n);
    p.M = reduced_dense(r.info[info_M], free_index, p.n);
    return p;
}

/* The rigid threshold of the reference's pencil. */
double rigid_tau(const dense_reference &ref)
{
    const double k1 = ref.by_mass ? ref.m_norm1 : ref.k_norm1;
    const double m1 = ref.by_mass ? ref.k_norm1 : ref.m_norm1;
    return m1 > 0.0 ? rigid_threshold * (k1 > 0.0 ? k1 / m1 : 1.0) : 0.0;
}

/* The bounds of a window in λ. With free, a bound at or below the rigid
 * threshold stands for it: the zero frequencies are inside the window
 * from zero, and a window ending below the threshold holds them all, the
 * eigenvalues below the threshold, and none clearly above it. */
double window_low(const dense_reference &ref, const analysis_options &a)
{
    const double lo = a.range_lo * a.range_lo;
    return a.free_modes != 0 && lo <= rigid_tau(ref) * (1.0 + clear_margin) ? 0.0 : lo;
}
double window_high(const dense_reference &ref, const analysis_options &a)
{
    const double hi = a.range_hi * a.range_hi, tau = rigid_tau(ref);
    return a.free_modes != 0 && hi <= tau * (1.0 + clear_margin) ? tau : hi;
}

/* A window's counts against the reference. Each eigenvalue is an interval
 * of λ (its value ± the reference's error); it lies clearly inside
 * [wlo², whi²] when the interval does, clear_margin away from a bound (any
 * eigenvalue is at least 0 = wlo² when wlo = 0), possibly when it meets
 * the window widened by clear_margin. A converged run whose short count
 * no warning explains returns min(neig, clearly inside) pairs at least,
 * and never more than possibly inside; info.sturm counts exactly the
 * eigenvalues below a bound that none lies close to. */
void check_window_counts(const plain_results &r, const dense_reference &ref,
                         const analysis_options &a, int32_t neig, int32_t nconv, int32_t status,
                         bool explained)
{
    const double hi = window_high(ref, a);
    const double lo = window_low(ref, a);
    int32_t inside = 0, maybe = 0, below_lo = 0, below_hi = 0;
    bool near_lo = false, near_hi = false;
    for (double value : ref.mu) {
        double low, high;
        lambda_interval(ref, value, ref.mu_error(value), &low, &high);
        inside += (lo == 0.0 || low >= lo * (1.0 + clear_margin)) && std::isfinite(high) &&
                          high <= hi * (1.0 - clear_margin)
                      ? 1
                      : 0;
        maybe += high >= lo * (1.0 - clear_margin) && std::isfinite(low) &&
                         low <= hi * (1.0 + clear_margin)
                     ? 1
                     : 0;
        near_lo = near_lo || (high >= lo * (1.0 - clear_margin) && low <= lo * (1.0 + clear_margin));
        near_hi = near_hi || (high >= hi * (1.0 - clear_margin) && low <= hi * (1.0 + clear_margin));
        below_lo += high < lo ? 1 : 0;
        below_hi += high < hi ? 1 : 0;
    }
    if (verbose)
        std::fprintf(stderr, "  window [%.17g, %.17g]: %d eigenvalues inside, %d possibly; "
                     "below wlo %d%s, below whi %d%s\n", lo, hi, static_cast<int>(inside),
                     static_cast<int>(maybe), static_cast<int>(below_lo), near_lo ? " (near)" : "",
                     static_cast<int>(below_hi), near_hi ? " (near)" : "");
    if (status == status_converged) {
        if (!explained)
            REQUIRE(nconv >= (inside < neig ? inside : neig));
        REQUIRE(nconv <= maybe);
    }
    const plain_field &sturm = r.info[info_sturm];
    if (!sturm.set)
        return;
    const double count_lo = sturm.matrix.data[0], count_hi = sturm.matrix.data[1];
    if (count_lo >= 0 && lo > 0.0 && !near_lo)
        REQUIRE(count_lo == below_lo);
    if (count_hi >= 0 && std::isfinite(hi) && !near_hi)
        REQUIRE(count_hi == below_hi);
}

/* The returned pairs checked against the dense pencil of info's K and M,
 * reduced to the free DOFs: each a true pair by its backward error (within
 * the bound the solver promises), its vector normalised as asked, its
 * residual as info says; and, when the reference can be trusted (K
 * positive definite, cond(K) at most oracle_cond_limit, M positive
 * semi-definite), the values: each λ within its window of an eigenvalue of
 * the pencil (μ = 1/λ; the window is the larger of oracle_rtol and the
 * bound from the pair's residual, each with the rounding of K and M). What
 * more is asked depends on the status: converged and pass_limit return the
 * lowest eigenvalues, the j-th returned within its window of the j-th
 * lowest (so no lower one is missing and no simple one comes twice); a
 * Sturm mismatch admits a missing mode and an unchecked run may miss one,
 * but each returned pair has an eigenvalue of its own; a surplus is the
 * Sturm count's report of a pair that is not a distinct eigenvalue, so
 * there each pair only lies at an eigenvalue. A refused K must not be
 * clearly positive definite. */
void check_values(const plain_results &r, const model_view &v, const call_options &o,
                  int32_t neig, const call_warnings &warnings)
{
    counts.calls++;
    const int32_t status = status_of(r.info[info_status]);
    const int32_t nconv = static_cast<int32_t>(r.outputs[output_nconv].data[0]);
    const plain_field &kf = r.info[info_K], &mf = r.info[info_M];
    if (!kf.set || !mf.set)
        return;
    const int32_t n = v.free_dofs;
    const std::vector<int32_t> free_index = free_indices(v);
    const dense_pencil p = reduced_pencil(r, v);
    if (status == status_not_positive_definite) {
        counts.refusals++;
        REQUIRE(!well_conditioned(p, refusal_cond_limit));
        return;
    }
    /* K of a free model is singular: its reference is made by M. */
    dense_reference ref = make_reference(p);
    if (ref.skip != nullptr && o.analysis.free_modes != 0) {
        dense_reference by_mass = make_mass_reference(p);
        if (by_mass.skip == nullptr)
            ref = by_mass;
    }
    bool explained = false;
    for (int32_t i = 0; i < warnings.count; i++)
        explained = explained || is_id(warnings.id[i], "torvak_s:fewerModes") ||
                    is_id(warnings.id[i], "torvak_s:passLimit") ||
                    is_id(warnings.id[i], "torvak_s:noModes");
    /* A free DOF without mass gives an infinite eigenvalue, which the
     * reference of a window may count as a finite one. */
    bool massless = p.M.empty();
    for (int32_t i = 0; i < p.n && !p.M.empty(); i++)
        massless = massless || !(p.M[static_cast<size_t>(i) * p.n + i] > 0.0);
    if (o.analysis.windowed != 0 && ref.skip == nullptr && !massless)
        check_window_counts(r, ref, o.analysis, neig, nconv, status, explained);
    if (nconv == 0)
        return;
    counts.with_pairs++;

    const bool lanczos = o.analysis.method == method_lanczos;
    const double tol = o.analysis.tolerance;
    /* Lanczos returns only pairs within the tolerance itself; the analysis
     * lets none pass above its square root. */
    const double eta_bound = lanczos ? tol : std::sqrt(tol);
    const plain_matrix &omega = r.outputs[output_omega], &modes = r.outputs[output_modes];
    const plain_matrix &residual = r.info[info_residual].matrix;
    const int64_t rows = modes.rows;
    bool finite = true;
    for (size_t i = 0; i < p.K.size(); i++)
        finite = finite && std::isfinite(p.K[i]) && std::isfinite(p.M[i]);
    const bool values = ref.skip == nullptr;
    std::vector<double> lambda(static_cast<size_t>(nconv)), mu(lambda.size()),
        window(lambda.size());
    std::vector<double> x(static_cast<size_t>(n));
    for (int32_t j = 0; j < nconv; j++) {
        const double w = omega.data[static_cast<size_t>(j)];
        lambda[j] = w * w;
        for (int64_t d = 0; d < rows; d++)
            if (free_index[static_cast<size_t>(d)] >= 0)
                x[static_cast<size_t>(free_index[static_cast<size_t>(d)])] =
                    modes.data[static_cast<size_t>(j * rows + d)];
        const pair_measure m = measure_pair(p, values ? &ref : nullptr, lambda[j], x.data());
        if (verbose)
            std::fprintf(stderr,
                         "  pair %d: lambda %.17g, eta %.3g (info %.3g, noise %.2g), "
                         "x'x %.17g, x'Mx %.17g, window %.3g\n",
                         static_cast<int>(j), lambda[j], m.eta,
                         residual.data[static_cast<size_t>(j)], m.eta_noise, m.xx, m.xmx,
                         m.window);
        if (!finite)
            continue;
        /* A rigid mode of a free model may come back at ω = 0. */
        REQUIRE(std::isfinite(w) && (w > 0.0 || (w == 0.0 && o.analysis.free_modes != 0)));
        REQUIRE(m.eta <= eta_bound * (1.0 + 1e-9) + m.eta_noise);
        const double info_eta = residual.data[static_cast<size_t>(j)];
        REQUIRE(std::fabs(m.eta - info_eta) <= 1e-10 * m.eta + m.eta_noise);
        if (o.analysis.mass_normalise != 0) {
            if (m.xmx > 2.0 * m.xmx_noise)
                REQUIRE(std::fabs(m.xmx - 1.0) <= m.xmx_noise + 8.0 * double_eps);
        } else {
            REQUIRE(std::fabs(m.xx - 1.0) <= (4.0 * n + 8.0) * double_eps);
        }
        mu[j] = reference_value(ref, lambda[j]);
        if (values)
            window[j] = std::fmax(m.window,
                                  oracle_rtol * std::fabs(mu[j]) + ref.mu_error(mu[j]));
    }
    if (lanczos)
        for (int32_t j = 1; j < nconv; j++)
            REQUIRE(lambda[j - 1] <= lambda[j]);
    if (!values) {
        count_skip(ref.skip);
        if (verbose)
            std::fprintf(stderr, "  values not checked: %s\n", ref.skip);
        return;
    }
    counts.checked++;
    counts.pairs += nconv;
    if (verbose) {
        std::fprintf(stderr, "  status %s, reference (cond(K) %.3g), lowest lambda:",
                     r.info[info_status].text.c_str(), ref.cond);
        for (int32_t i = 0; i < n && i < nconv + 4; i++)
            std::fprintf(stderr, " %.17g", 1.0 / ref.mu[static_cast<size_t>(i)]);
        std::fprintf(stderr, "\n");
    }
    if (verbose)
        for (int32_t j = 0; j < nconv; j++)
            for (int32_t k = j + 1; k < nconv; k++) {
                double jk = 0.0, jj = 0.0, kk = 0.0;
                for (int64_t d = 0; d < rows; d++) {
                    const double a = modes.data[static_cast<size_t>(j * rows + d)];
                    const double b = modes.data[static_cast<size_t>(k * rows + d)];
                    jk += a * b;
                    jj += a * a;
                    kk += b * b;
                }
                std::fprintf(stderr, "  cosine of modes %d and %d: %.6g\n",
                             static_cast<int>(j), static_cast<int>(k),
                             jk / std::sqrt(jj * kk));
            }
    /* The pairs by λ ascending, μ descending as the reference. */
    std::vector<int32_t> order(static_cast<size_t>(nconv));
    for (int32_t j = 0; j < nconv; j++)
        order[j] = j;
    std::sort(order.begin(), order.end(),
              [&](int32_t a, int32_t b) { return mu[a] > mu[b] || (mu[a] == mu[b] && a < b); });
    auto near = [&](int32_t j, double reference) {
        return std::fabs(mu[j] - reference) <= window[j];
    };
    /* Within a cluster (pairs whose windows overlap) the vectors may mix its
     * modes: each pair then lies within its window of some eigenvalue, but
     * pairs share them; the cluster's windows added up bound them all. */
    for (int32_t k = 0; k < nconv;) {
        int32_t end = k + 1;
        double sum = window[order[k]];
        while (end < nconv &&
               mu[order[end - 1]] - window[order[end - 1]] <= mu[order[end]] + window[order[end]]) {
            sum += window[order[end]];
            end++;
        }
        for (int32_t q = k; q < end; q++)
            window[order[q]] = sum;
        k = end;
    }
    /* With a range every pair lies in the window, to its own window and
     * the solver's moves of a bound on an eigenvalue. */
    if (o.analysis.windowed != 0)
        for (int32_t j = 0; j < nconv; j++) {
            double low, high;
            lambda_interval(ref, mu[j], window[j], &low, &high);
            const double lo = window_low(ref, o.analysis),
                         hi = window_high(ref, o.analysis);
            REQUIRE(high >= lo * (1.0 - bound_slack) && low <= hi * (1.0 + bound_slack));
        }
    if (status == status_sturm_surplus) {
        for (int32_t j = 0; j < nconv; j++) {
            bool found = false;
            for (double reference : ref.mu)
                found = found || near(j, reference);
            REQUIRE(found);
        }
        return;
    }
    /* An eigenvalue of its own for every pair (a simple one is not
     * returned twice): the windows taken by their upper ends, each given
     * the lowest free eigenvalue in it, which matches them all whenever any
     * assignment can. */
    std::vector<int32_t> by_top(order);
    std::sort(by_top.begin(), by_top.end(),
              [&](int32_t a, int32_t b) { return mu[a] + window[a] < mu[b] + window[b]; });
    std::vector<bool> used(ref.mu.size(), false);
    for (int32_t j : by_top) {
        int32_t pick = -1;
        for (int32_t i = n - 1; i >= 0 && pick < 0; i--)
            if (!used[static_cast<size_t>(i)] && near(j, ref.mu[static_cast<size_t>(i)]))
                pick = i;
        REQUIRE(pick >= 0);
        used[static_cast<size_t>(pick)] = true;
    }
    /* Inverse iteration stops when its estimates stop changing, which can
     * be before a lower mode has grown out of the start block: it does not
     * promise the lowest ones. The Lanczos solver's Sturm count does. */
    if (!lanczos || status != status_converged)
        return;
    /* The lowest ones: below the k-th returned λ (in ascending order) lie
     * no more than k − 1 eigenvalues clearly apart from it. Clearly is
     * missed_windows windows: within a cluster, vectors that mix its modes
     * settle on values that lie a window or so from any one of them. */
    /* With a range only those clearly above wlo count. */
    const double lo = o.analysis.windowed != 0 ? o.analysis.range_lo * o.analysis.range_lo : 0.0;
    for (int32_t k = 0; k < nconv; k++) {
        const int32_t j = order[static_cast<size_t>(k)];
        int32_t below = 0;
        for (double reference : ref.mu) {
            double low, high;
            lambda_interval(ref, reference, ref.mu_error(reference), &low, &high);
            below += reference > mu[j] + missed_windows * window[j] &&
                             (lo == 0.0 || low >= lo * (1.0 + clear_margin))
                         ? 1
                         : 0;
        }
        REQUIRE(below <= k);
    }
}

/* ---- one call --------------------------------------------------------- */

std::vector<arg_matrix> present(const fuzz_call &c)
{
    std::vector<arg_matrix> args;
    for (const fuzz_arg &a : c.args)
        args.push_back({a.rows, a.cols,
                        a.state == arg_ok && !a.values.empty() ? a.values.data() : nullptr,
                        a.state});
    return args;
}

std::vector<option_value> present_options(const fuzz_call &c)
{
    std::vector<option_value> fields;
    for (const fuzz_option &o : c.options)
        fields.push_back({o.name, o.kind, o.rows, o.cols,
                          o.values.empty() ? nullptr : o.values.data(), o.text});
    return fields;
}

bool within_run_caps(int32_t neig)
{
    return static_cast<int64_t>(model.nnode) * model.ndof <= node_dofs_cap &&
           model.nelem <= nelem_cap && model.nenode <= nenode_cap && neig <= neig_cap;
}

/* read_arguments and build_results; 1 when build_results succeeded. */
struct call_result {
    int32_t read_ok = 0, build_ok = 0, neig = -1;
    call_error error = {nullptr, ""};
    call_warnings warnings = {};
    model_view view;
};

void describe(const fuzz_call &c, const call_options &o)
{
    std::fprintf(stderr,
                 "call: nlhs %d, nrhs %zu, options %zu (maxit %d, threads %d, solver %s, tol "
                 "%g, normalise %s, renumber %d, storage %d, free %d, range %s [%.17g %.17g])\n",
                 static_cast<int>(c.nlhs), c.args.size(), c.options.size(),
                 static_cast<int>(o.analysis.max_passes), static_cast<int>(o.analysis.threads),
                 o.analysis.method == method_lanczos ? "lanczos" : "inverse", o.analysis.tolerance,
                 o.analysis.mass_normalise != 0 ? "mass" : "length", static_cast<int>(o.renumber),
                 static_cast<int>(o.analysis.storage), static_cast<int>(o.analysis.free_modes),
                 o.analysis.windowed != 0 ? "on" : "off", o.analysis.range_lo, o.analysis.range_hi);
    for (size_t i = 0; i < c.args.size(); i++) {
        const fuzz_arg &a = c.args[i];
        std::fprintf(stderr, "  input %zu: %lld x %lld, state %d:", i + 1,
                     static_cast<long long>(a.rows), static_cast<long long>(a.cols),
                     static_cast<int>(a.state));
        for (size_t k = 0; k < a.values.size() && k < 72; k++)
            std::fprintf(stderr, " %.17g", a.values[k]);
        std::fprintf(stderr, "%s\n", a.values.size() > 72 ? " ..." : "");
    }
    std::fprintf(stderr, "  faults: alloc %d, host %d, interrupt %d\n",
                 static_cast<int>(c.alloc_fail), static_cast<int>(c.host_fail),
                 static_cast<int>(c.interrupt_at));
}

call_result run_call(const fuzz_call &c, const call_options &options, failing_host &host)
{
    call_result r;
    std::vector<arg_matrix> args = present(c);
    int64_t live = alloc_live_count();
    polls = 0;
    stop_at_poll = c.interrupt_at;
    interrupt_reset();
    alloc_fail_at(c.alloc_fail);
    r.read_ok = read_arguments(c.nlhs, static_cast<int32_t>(args.size()),
                               args.empty() ? nullptr : args.data(), &r.neig, &r.error);
    if (!r.read_ok) {
        alloc_fail_at(0);
        require_error(r.error, {id_nargout, id_nargin, id_not_numeric, id_size, id_value,
                                id_no_memory});
        REQUIRE(store_empty());
        REQUIRE(alloc_live_count() == live);
        return r;
    }
    REQUIRE(store_filled());
    REQUIRE(store_finite());
    REQUIRE(r.neig >= 0);
    if (!within_run_caps(r.neig)) {
        alloc_fail_at(0);
        model_free();
        REQUIRE(alloc_live_count() == live);
        r.read_ok = 0;
        return r;
    }
    r.view = view_store();
    result_output out = host.sink();
    r.build_ok = build_results(c.nlhs, r.neig, &options, &out, &r.error, &r.warnings);
    alloc_fail_at(0);
    REQUIRE(store_empty());
    REQUIRE(alloc_live_count() == live);
    return r;
}

/* The decoder's caps of the pass limit and the thread count. */
void cap_options(call_options &options)
{
    if (options.analysis.max_passes > max_passes_cap)
        options.analysis.max_passes = max_passes_cap;
    if (options.analysis.threads > threads_cap)
        options.analysis.threads = 1 + options.analysis.threads % threads_cap;
}

/* The finite eigenvalues λ of the pencil of a call's K and M, ascending,
 * by the dense reference (by K, else by M); empty when neither can be
 * made. The call runs once with four outputs and no faults for them. */
std::vector<double> reference_lambdas(const fuzz_call &c, const call_options &options)
{
    fuzz_call probe = c;
    probe.nlhs = output_info + 1;
    probe.alloc_fail = probe.host_fail = probe.interrupt_at = 0;
    call_options plain = options;
    cap_options(plain);
    failing_host host;
    call_result r = run_call(probe, plain, host);
    std::vector<double> lambdas;
    if (!r.read_ok || !r.build_ok || !host.res.info[info_K].set || !host.res.info[info_M].set)
        return lambdas;
    const dense_pencil p = reduced_pencil(host.res, r.view);
    dense_reference ref = make_reference(p);
    if (ref.skip != nullptr)
        ref = make_mass_reference(p);
    if (ref.skip != nullptr)
        return lambdas;
    for (double v : ref.mu) {
        double low, high;
        lambda_interval(ref, v, 0.0, &low, &high);
        if (std::isfinite(low))
            lambdas.push_back(low > 0.0 ? low : 0.0);
    }
    return lambdas;
}

/* Bounds of windows in rad/s for range_table: wlo, and the width above it. */
const double table_lo[] = {0.0, 0.25, 1.0, 3.0, 10.0, 1e-8, 100.0, 1e4};
const double table_width[] = {INFINITY, 0.5, 10.0, 1e3};

/* The call with the options free and range of its bits added to its
 * struct (out); 0 when it asks for neither. A window from the reference
 * has a bits' choice of eigenvalues below wlo and 1 to 4 more below whi,
 * its bounds halfway between two (geometrically) or on them. */
bool add_spectrum(const fuzz_call &c, const call_options &options, fuzz_call &out)
{
    if (!c.free && c.range_kind == range_none)
        return false;
    out = c;
    out.has_options = true;
    if (c.free)
        out.options.push_back({"free", option_logical, 1, 1, {1.0}, nullptr});
    if (c.range_kind == range_none)
        return true;
    const int32_t below = c.range_bits & 7, more = 1 + (c.range_bits >> 3 & 3);
    double lo = table_lo[below], hi = lo + table_width[c.range_bits >> 3 & 3];
    if (c.range_kind != range_table) {
        const std::vector<double> l = reference_lambdas(c, options);
        const int32_t m = static_cast<int32_t>(l.size());
        /* The point above the k lowest λ. */
        auto between = [&](int32_t k) {
            if (k == 0)
                return 0.0;
            if (k == m)
                return l[m - 1] > 0.0 ? 2.0 * l[m - 1] : 1.0;
            if (c.range_on_eigen)
                return l[k - 1];
            return l[k - 1] > 0.0 ? std::sqrt(l[k - 1] * l[k]) : 0.5 * l[k];
        };
        if (m > 0) {
            const int32_t a = below % (m + 1), b = a + more < m ? a + more : m;
            const double l_lo = between(a), l_hi = between(b);
            lo = std::sqrt(l_lo);
            hi = c.range_kind == range_eigen_up ? INFINITY : std::sqrt(l_hi);
            if (!(hi > lo))
                hi = 2.0 * lo + 1.0;
            /* Reference eigenvalues near the end of the doubles give no
             * window the module takes (wlo finite, whi above it): the
             * table's instead. */
            if (!(std::isfinite(lo) && lo >= 0.0 && hi > lo)) {
                lo = table_lo[below];
                hi = lo + table_width[c.range_bits >> 3 & 3];
            }
        } else if (c.range_kind == range_eigen_up) {
            hi = INFINITY;
        }
    }
    out.options.push_back({"range", option_number, 1, 2, {lo, hi}, nullptr});
    return true;
}

void fuzz_one(const fuzz_call &c)
{
    call_options options = call_defaults;
    if (c.has_options) {
        std::vector<option_value> fields = present_options(c);
        call_error error = {nullptr, ""};
        if (!read_options(static_cast<int32_t>(fields.size()), fields.data(), &options,
                          &error)) {
            require_error(error, {id_options});
            if (verbose)
                std::fprintf(stderr, "options refused: %s\n", error.text);
            return;
        }
    }
    fuzz_call with_spectrum;
    const fuzz_call &call = add_spectrum(c, options, with_spectrum) ? with_spectrum : c;
    if (&call != &c) {
        /* The options struct once more, with free and range added: refused
         * only when it chose the other solver. */
        bool solver_named = false;
        for (const fuzz_option &o : c.options)
            solver_named = solver_named || (std::strcmp(o.name, "solver") == 0 &&
                                            o.kind != option_other);
        const bool inverse = options.analysis.method == method_inverse && solver_named;
        options = call_defaults;
        std::vector<option_value> fields = present_options(call);
        call_error error = {nullptr, ""};
        if (!read_options(static_cast<int32_t>(fields.size()), fields.data(), &options,
                          &error)) {
            REQUIRE(inverse);
            require_error(error, {id_options});
            if (verbose)
                std::fprintf(stderr, "options refused: %s\n", error.text);
            return;
        }
        REQUIRE(options.analysis.method == method_lanczos);
    }
    cap_options(options);
    /* The fuzzed models are small, where storage_auto keeps the band: the
     * sparse storage is asked for directly. */
    if (c.storage != 0 && options.analysis.method == method_lanczos &&
        (c.storage != storage_sparse || sparse_available()))
        options.analysis.storage = c.storage;
    if (verbose)
        describe(c, options);

    failing_host host;
    host.fail_at = c.host_fail;
    call_result r = run_call(c, options, host);
    bool faults = c.alloc_fail != 0 || host.failed || c.interrupt_at != 0;
    if (verbose)
        std::fprintf(stderr, "read %d, build %d, error %s: %s\n", static_cast<int>(r.read_ok),
                     static_cast<int>(r.build_ok), r.error.id ? r.error.id : "-", r.error.text);
    if (!r.read_ok)
        return;
    if (!r.build_ok) {
        /* Only a fault of memory, of the host or the user ends it in an error. */
        REQUIRE(faults);
        require_error(r.error, {id_no_memory, id_interrupted});
        return;
    }
    require_outputs(host.res, c, r.view, r.neig, r.warnings, faults, options.analysis);
    if (verbose && host.res.outputs[output_nconv].created)
        std::fprintf(stderr, "nconv %g, status %s\n", host.res.outputs[output_nconv].data[0],
                     host.res.info[info_status].text.c_str());

    /* The fourth output, for the status and the oracle: the call's own, or,
     * without faults, that of the same call with four outputs, which must
     * give the same outputs and warnings (keeping K and M only reads). */
    const plain_results *full = c.nlhs > output_info ? &host.res : nullptr;
    failing_host with_info;
    if (full == nullptr && !faults) {
        fuzz_call c4 = c;
        c4.nlhs = output_info + 1;
        call_result r4 = run_call(c4, options, with_info);
        REQUIRE(r4.read_ok && r4.build_ok);
        require_outputs(with_info.res, c4, r4.view, r4.neig, r4.warnings, false,
                        options.analysis);
        for (int slot = 0; slot < c.nlhs; slot++) {
            const plain_matrix &a = host.res.outputs[slot], &b = with_info.res.outputs[slot];
            REQUIRE(a.created && b.created && a.rows == b.rows && a.cols == b.cols);
            REQUIRE(a.data.empty() || std::memcmp(a.data.data(), b.data.data(),
                                                  a.data.size() * sizeof(double)) == 0);
        }
        REQUIRE(r4.warnings.count == r.warnings.count);
        for (int32_t i = 0; i < r.warnings.count; i++)
            REQUIRE(std::strcmp(r4.warnings.id[i], r.warnings.id[i]) == 0 &&
                    std::strcmp(r4.warnings.text[i], r.warnings.text[i]) == 0);
        full = &with_info.res;
    }
    const plain_matrix &count = host.res.outputs[output_nconv];
    window_counts window;
    window.windowed = options.analysis.windowed != 0;
    window.bounded = std::isfinite(options.analysis.range_hi);
    if (full != nullptr && full->info[info_sturm].set && window.windowed) {
        window.lo = full->info[info_sturm].matrix.data[0];
        window.hi = full->info[info_sturm].matrix.data[1];
    }
    if (count.created)
        require_reasons(r.warnings, r.neig, static_cast<int32_t>(count.data[0]),
                        full != nullptr ? status_of(full->info[info_status]) : -1, window);
    if (full != nullptr && !faults)
        check_values(*full, r.view, options, r.neig, r.warnings);
    if (!c.rerun || faults)
        return;

    /* The same call on another number of threads gives the same bits. */
    call_options other = options;
    other.analysis.threads = options.analysis.threads >= 2 ? 1 : 3;
    failing_host again;
    call_result r2 = run_call(c, other, again);
    REQUIRE(r2.read_ok && r2.build_ok);
    for (int slot = 0; slot < 3; slot++) {
        const plain_matrix &a = host.res.outputs[slot], &b = again.res.outputs[slot];
        REQUIRE(a.created == b.created && a.rows == b.rows && a.cols == b.cols);
        REQUIRE(a.data.empty() ||
                std::memcmp(a.data.data(), b.data.data(), a.data.size() * sizeof(double)) == 0);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    find_shapes();
    set_report_writer(write_nowhere);
    set_interrupt_poll(poll);
    verbose = std::getenv("TORVAK_FUZZ_VERBOSE") != nullptr;
    if (verbose)
        std::atexit(print_counts);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_one(decode(data, size));
    return 0;
}
