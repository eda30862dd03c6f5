/*
 * Tests read_arguments, which checks the caller's column-major inputs and copies them row by row
 * into the global model, and support_code, which packs the supports of one node into decimal
 * digits. The tests take a valid list in the matrix form, where the shapes give the counts, or in
 * the counts form, where six scalars do, change a few inputs and run it through the fixture's
 * call, which keeps neig, message and identifier. Inputs with two errors fix the order of the
 * checks, since the earlier one must be reported. A refusal must leave the store empty; after a
 * success the test or TearDown releases it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "base/base.h"
#include "gateway/gateway.h"
#include "support/model_store_helpers.h"

using namespace torvak;

namespace {

const double nan_value = std::numeric_limits<double>::quiet_NaN();
const double inf_value = std::numeric_limits<double>::infinity();

// Expected both when an array of the store cannot be obtained and when an argument arrives in
// state arg_no_memory.
const std::string no_memory = "torvak_s: Nicht genuegend Speicher fuer FEM-Modell.";

/* One input: shape, column-major values and the adapter's state. */
struct input {
    // 64 bits wide, because one case presents 2147483648 rows, which no int32_t holds.
    int64_t rows, cols;
    // May hold fewer than rows × cols values: unreadable gives a 2 × 2 shape with none, so the
    // state has to be looked at before the data.
    std::vector<double> values;
    int32_t state;
};

// The caller lists rows × cols values column by column: [0 0; 1 0; 1 2] is written 0, 1, 1, 0, 0,
// 2.
input mat(int64_t rows, int64_t cols, std::vector<double> column_major)
{
    return {rows, cols, std::move(column_major), arg_ok};
}
input scalar(double v) { return mat(1, 1, {v}); }
input row(std::vector<double> v)
{
    // The size is taken in a statement of its own, because v may already be moved from when the
    // arguments of mat are evaluated.
    int64_t n = static_cast<int64_t>(v.size());
    return mat(1, n, std::move(v));
}
input column(std::vector<double> v)
{
    int64_t n = static_cast<int64_t>(v.size());
    return mat(n, 1, std::move(v));
}
// One dimension should be 0, since call passes a null pointer for the missing values.
input empty(int64_t rows, int64_t cols) { return mat(rows, cols, {}); }
input unreadable(int32_t state) { return {2, 2, {}, state}; }

/* Three plane nodes, two bars, two DOFs per node:
 *   xy = [0 0; 1 0; 1 2]   km = [1 2; 2 3]   ep = [10 11; 20 21]
 *   kr = [1 1; 0 0; 0 1]   mk = [1 2; 3 4; 5 6]   sc = [7 8; 9 10; 11 12] */
input xy_3x2() { return mat(3, 2, {0, 1, 1, 0, 0, 2}); }
// Symmetric, so the same four values serve as a column-major matrix here and as a vector read
// element by element in the counts form.
input km_2x2() { return mat(2, 2, {1, 2, 2, 3}); }
input ep_2x2() { return mat(2, 2, {10, 20, 11, 21}); }
input kr_3x2() { return mat(3, 2, {1, 0, 0, 1, 0, 1}); }
// Rows 1 2, 3 4 and 5 6 stored by columns; copied without transposing they would reach the model
// as 1, 3, 5, 2, 4, 6.
input mk_3x2() { return mat(3, 2, {1, 3, 5, 2, 4, 6}); }
input sc_3x2() { return mat(3, 2, {7, 9, 11, 8, 10, 12}); }

// The tests change this list by index: 0 neig, 1 xy, 2 km, 3 ep, 4 kr, 5 mk, 6 sc. Argument
// numbers in messages are one higher. The counts follow from the shapes: nnode = 3 and ncoor = 2
// from xy, ndof = 2 from the columns of kr.
std::vector<input> matrix_form()
{
    return {scalar(2), xy_3x2(), km_2x2(), ep_2x2(), kr_3x2(), mk_3x2(), sc_3x2()};
}

/* The same model in the counts form (ncoor, ndof, nenode, nepar, nelem, nnode). */
std::vector<input> counts_form()
{
    // By index: 0 neig, 1 to 6 the counts, 7 xy, 8 km, 9 ep, 10 kr, 11 mk, 12 sc. The 1 × 1 shape
    // of the second input is what selects this form.
    return {scalar(2), scalar(2), scalar(2), scalar(2), scalar(2), scalar(2), scalar(3),
            xy_3x2(),  km_2x2(),  ep_2x2(),  kr_3x2(),  mk_3x2(),  sc_3x2()};
}

// Runs read_arguments and keeps what it reported. The store is global, so every test has to hand
// it on empty and with no allocation failure armed; TearDown sees to both, even after a fatal
// assertion.
class ReadArguments : public ::testing::Test {
  protected:
    void SetUp() override { live_at_start = alloc_live_count(); }
    void TearDown() override
    {
        // An armed failure would otherwise hit an allocation of a later test.
        alloc_fail_at(0);
        model_free();
        EXPECT_EQ(alloc_live_count(), live_at_start);
    }

    // Returns the result of read_arguments and overwrites neig, message and identifier, so a test
    // must look at them before its next call. The default of two outputs is the fewest that are
    // accepted.
    int32_t call(const std::vector<input> &inputs, int32_t nlhs = 2)
    {
        std::vector<arg_matrix> args;
        // The entries point into the vectors of inputs, which outlive the call. An empty vector is
        // passed as an explicit NULL, because data() of an empty vector need not be null.
        for (const input &in : inputs)
            args.push_back({in.rows, in.cols, in.values.empty() ? nullptr : in.values.data(),
                            in.state});
        // A null id marks "no error reported" and becomes an empty identifier below.
        call_error error = {nullptr, ""};
        // No accepted call yields -1, so a neig that was not written shows up in the comparison.
        neig = -1;
        int32_t ok = read_arguments(nlhs, static_cast<int32_t>(args.size()),
                                    args.empty() ? nullptr : args.data(), &neig, &error);
        // Copied into strings of the fixture, since error ends with this function.
        message = error.text;
        identifier = error.id != nullptr ? error.id : "";
        return ok;
    }

    /* A failed call must leave its message and release the whole store. */
    void expect_failure(const std::vector<input> &inputs, const std::string &expected,
                        int32_t nlhs = 2)
    {
        EXPECT_EQ(call(inputs, nlhs), 0);
        EXPECT_EQ(message, expected);
        // Counted before the test releases anything itself, so read_arguments must have given back
        // the arrays it obtained ahead of the failing check.
        EXPECT_EQ(alloc_live_count(), live_at_start);
        expect_store_empty();
    }

    // The parameters come in the order in which the counts form takes them.
    void expect_counts(int32_t ncoor, int32_t ndof, int32_t nenode, int32_t nepar,
                       int32_t nelem, int32_t nnode)
    {
        EXPECT_EQ(model.ncoor, ncoor);
        EXPECT_EQ(model.ndof, ndof);
        EXPECT_EQ(model.nenode, nenode);
        EXPECT_EQ(model.nepar, nepar);
        EXPECT_EQ(model.nelem, nelem);
        EXPECT_EQ(model.nnode, nnode);
    }

    /* The store holds the three-node model of the fixture. */
    void expect_fixture_model(bool with_mk, bool with_sc)
    {
        expect_counts(2, 2, 2, 2, 2, 3);
        // Node by node: the last pair, 1 and 2, is node 3. The column-major input was 0, 1, 1, 0,
        // 0, 2.
        EXPECT_EQ(std::vector<double>(model.xy, model.xy + 6),
                  (std::vector<double>{0, 0, 1, 0, 1, 2}));
        EXPECT_EQ(std::vector<int32_t>(model.km, model.km + 4),
                  (std::vector<int32_t>{1, 2, 2, 3}));
        // No input supplies eltype, so the five integers of each of the two elements keep the
        // zeros from the allocation.
        EXPECT_EQ(std::vector<int32_t>(model.eltype, model.eltype + 10),
                  std::vector<int32_t>(10, 0));
        EXPECT_EQ(std::vector<double>(model.ep, model.ep + 4),
                  (std::vector<double>{10, 11, 20, 21}));
        // The rows of kr are [1 1], [0 0] and [0 1]: both DOFs held gives 12, none gives 0, the
        // second alone gives 2.
        EXPECT_EQ(std::vector<int32_t>(model.support_codes, model.support_codes + 3),
                  (std::vector<int32_t>{12, 0, 2}));
        // Without mk the array still exists and holds zeros, so code that reads the model needs no
        // separate case for it.
        EXPECT_EQ(std::vector<double>(model.mk, model.mk + 6),
                  with_mk ? (std::vector<double>{1, 2, 3, 4, 5, 6})
                          : std::vector<double>(6, 0.0));
        EXPECT_EQ(std::vector<double>(model.sc, model.sc + 6),
                  with_sc ? (std::vector<double>{7, 8, 9, 10, 11, 12})
                          : std::vector<double>(6, 0.0));
    }

    int64_t live_at_start = 0;
    int32_t neig = -1;
    std::string message;
    std::string identifier;
};

TEST_F(ReadArguments, MatrixFormTransposesEveryMatrix)
{
    // Three outputs instead of the usual two: more than the minimum is accepted as well.
    ASSERT_EQ(call(matrix_form(), 3), 1) << message;
    EXPECT_EQ(neig, 2);
    expect_fixture_model(true, true);
    // Exactly the seven arrays remain; anything obtained only for the duration of the call must be
    // gone.
    EXPECT_EQ(alloc_live_count(), live_at_start + 7);
}

TEST_F(ReadArguments, CountsFormWithMatricesReadsTheSameModel)
{
    ASSERT_EQ(call(counts_form()), 1) << message;
    expect_fixture_model(true, true);
}

// Rows and columns are taken alike, in the order of the store: xy is given as 0, 0, 1, 0, 1, 2,
// node after node, where the 3 × 2 matrix lists 0, 1, 1, 0, 0, 2. Among the counts, 2.7 in a 2 × 2
// matrix gives nenode = 2 and 3.5 gives nnode = 3.
TEST_F(ReadArguments, CountsFormReadsVectorsNodeByNode)
{
    /* Counts taken from the first element whatever the shape, truncated. */
    std::vector<input> in = {scalar(2.9), scalar(2),      mat(2, 2, {2.7, 9, 9, 9}),
                             row({2, 8}), column({2, 7}), scalar(2), scalar(3.5),
                             row({0, 0, 1, 0, 1, 2}),     column({1, 2, 2, 3}),
                             row({10, 11, 20, 21}),       row({1, 1, 0, 0, 0, 1}),
                             column({1, 2, 3, 4, 5, 6}),  row({7, 8, 9, 10, 11, 12})};
    ASSERT_EQ(call(in), 1) << message;
    EXPECT_EQ(neig, 2);
    expect_fixture_model(true, true);
}

TEST_F(ReadArguments, OptionalMatricesStayZeroWhenAbsent)
{
    for (size_t optional = 0; optional <= 2; optional++) {
        SCOPED_TRACE(optional);
        std::vector<input> in = matrix_form();
        // Five inputs end with kr, six add mk and seven add sc; sc cannot be given without mk, as
        // position alone identifies an input.
        in.resize(5 + optional);
        ASSERT_EQ(call(in), 1) << message;
        expect_fixture_model(optional >= 1, optional >= 2);
        // An accepted call leaves its arrays allocated, so they are released before the next pass
        // fills the store again.
        model_free();
    }
    /* Inputs beyond sc are ignored, readable or not. */
    std::vector<input> in = counts_form();
    // This is the fourteenth input, one past sc; its state would be refused in any position that
    // is read.
    in.push_back(unreadable(arg_not_numeric));
    ASSERT_EQ(call(in), 1) << message;
    expect_fixture_model(true, true);
}

TEST_F(ReadArguments, KrVectorLongerThanNeededIsReadFromItsStart)
{
    std::vector<input> in = counts_form();
    // Three nodes with two DOFs need six values: the pairs (1, 0), (1, 1) and (0, 1) give 1, 12
    // and 2. The last two ones belong to no node.
    in[10] = column({1, 0, 1, 1, 0, 1, 1, 1});
    ASSERT_EQ(call(in), 1) << message;
    EXPECT_EQ(std::vector<int32_t>(model.support_codes, model.support_codes + 3),
              (std::vector<int32_t>{1, 12, 2}));
}

TEST_F(ReadArguments, NeigIsTruncatedAndMustBeANonnegativeInt32)
{
    struct neig_case {
        input value;
        int32_t expected; /* -1: refused */
    };
    // The fraction is dropped before the range counts: -0.5 becomes 0 and 2147483647.5 the largest
    // int32_t, while 2147483648 is one too many. Converting that value, NaN or an infinity to
    // int32_t is undefined in C++, so they must be refused before the conversion. Of [4 -7] only
    // the 4 is used, though an input with no value at all is refused.
    const neig_case cases[] = {
        {scalar(3.9), 3},         {scalar(0), 0},           {scalar(-0.5), 0},
        {row({4, -7}), 4},        {scalar(2147483647.5), 2147483647},
        {scalar(-1), -1},         {scalar(2147483648.0), -1}, {scalar(nan_value), -1},
        {scalar(inf_value), -1},  {scalar(-inf_value), -1},  {empty(0, 0), -1},
        {empty(1, 0), -1},
    };
    for (const neig_case &c : cases) {
        // -99 stands for an input without values, which has no first element to print.
        SCOPED_TRACE(c.value.values.empty() ? -99.0 : c.value.values[0]);
        std::vector<input> in = matrix_form();
        in[0] = c.value;
        if (c.expected < 0) {
            expect_failure(in,
                           "Anzahl der Eigenwerte neig muss eine nichtnegative ganze Zahl sein.");
        } else {
            ASSERT_EQ(call(in), 1) << message;
            EXPECT_EQ(neig, c.expected);
            model_free();
        }
    }
}

// The six counts share one message, so it does not tell which of them was wrong; the trace adds
// the position.
TEST_F(ReadArguments, EachCountIsRefusedWhenNotANonnegativeInt32)
{
    const std::string text = "Modellgroessen ncoor, ndof, nenode, nepar, nelem und nnode "
                             "muessen nichtnegative ganze Zahlen sein.";
    // One value for each way to fail: negative, not a number, infinite, missing, and one above the
    // int32_t range.
    const input bad[] = {scalar(-1), scalar(nan_value), scalar(inf_value), empty(0, 1),
                         scalar(2147483648.0)};
    for (int position = 1; position <= 6; position++)
        for (const input &value : bad) {
            SCOPED_TRACE(position);
            std::vector<input> in = counts_form();
            in[position] = value;
            /* Argument 2 must stay 1 × 1 to select the counts form. */
            if (position == 1 && (value.rows != 1 || value.cols != 1))
                continue;
            expect_failure(in, text);
        }
    /* -0.5 truncates to 0: a valid count (here nepar = 0 with an empty ep). */
    std::vector<input> in = counts_form();
    in[4] = scalar(-0.5);
    // The shape has to follow the changed count: two elements with nepar = 0 parameters.
    in[9] = empty(2, 0);
    ASSERT_EQ(call(in), 1) << message;
    EXPECT_EQ(model.nepar, 0);
    // An ep without entries is still allocated; NULL would mean that it was not obtained.
    EXPECT_NE(model.ep, nullptr);
}

/* Every message of the checks, each from one small change of a valid call. */
TEST_F(ReadArguments, EachCheckGivesItsMessage)
{
    // change edits a fresh valid list, in the counts form if counts is set, and must leave the
    // stated check as the first that fails.
    struct error_case {
        const char *name;
        std::function<void(std::vector<input> &)> change;
        bool counts;
        std::string expected;
    };
    // Cases named "beats" break two rules at once, and the expected text says which check runs
    // first. The sequence they fix for the counts form is xy, km, ep, mk, kr, sc. Reordering
    // checks in read_arguments changes the message a caller sees for such inputs, and these cases
    // fail.
    const error_case cases[] = {
        {"four inputs", [](std::vector<input> &a) { a.resize(4); }, false,
         "Mindesetens 5 Eingabewerte werden von torvak_s erwartet."},
        {"ten inputs in the counts form", [](std::vector<input> &a) { a.resize(10); }, true,
         "Nicht genuegend Eingabewerte fuer torvak_s."},
        {"ep rows differ from km rows",
         [](std::vector<input> &a) { a[3] = mat(1, 2, {10, 11}); }, false,
         "Zeilenanzahl der Koinzidenzmatrix km und der Elementparametermatrix el muessen "
         "uebereinstimmen."},
        {"ep rows beat wrong kr rows",
         [](std::vector<input> &a) {
             // ep has one row against two of km, and kr has two against three of xy; the pair km
             // and ep is compared first.
             a[3] = mat(1, 2, {10, 11});
             a[4] = mat(2, 2, {1, 0, 0, 1});
         },
         false,
         "Zeilenanzahl der Koinzidenzmatrix km und der Elementparametermatrix el muessen "
         "uebereinstimmen."},
        {"kr rows differ from xy rows", [](std::vector<input> &a) { a[4] = mat(2, 2, {1, 0, 0, 1}); },
         false,
         "Zeilenanzahl der Koordinatenmatrix xy und der Randbedingungsmatrixmatrix kr muessen "
         "uebereinstimmen."},
        {"ndof 10 in the counts form", [](std::vector<input> &a) { a[2] = scalar(10); }, true,
         "Mehr als 9 Freiheitsgrade je Knoten werden von torvak_s nicht unterstuetzt."},
        {"ndof 10 in the matrix form",
         [](std::vector<input> &a) { a[4] = mat(3, 10, std::vector<double>(30, 0.0)); }, false,
         "Mehr als 9 Freiheitsgrade je Knoten werden von torvak_s nicht unterstuetzt."},
        {"row checks beat ndof",
         [](std::vector<input> &a) {
             // Here ndof would be 10, from the columns of kr, but the rows of ep are wrong too and
             // win.
             a[3] = mat(1, 2, {10, 11});
             a[4] = mat(3, 10, std::vector<double>(30, 0.0));
         },
         false,
         "Zeilenanzahl der Koinzidenzmatrix km und der Elementparametermatrix el muessen "
         "uebereinstimmen."},
        {"xy count", [](std::vector<input> &a) { a[7] = mat(2, 2, {0, 1, 0, 0}); }, true,
         "Anzahl der Elemente der Koordinatenmatrix xy ist nicht korrekt."},
        {"xy transposed", [](std::vector<input> &a) { a[7] = mat(2, 3, {0, 0, 1, 0, 1, 2}); },
         true, "Falsche Spaltenanzahl der Koordinatenmatrix xy."},
        {"xy count beats km", [](std::vector<input> &a) {
             // Two values instead of 3 × 2 = 6 for xy, and one instead of four for km.
             a[7] = row({0, 0});
             a[8] = row({1});
         },
         true, "Anzahl der Elemente der Koordinatenmatrix xy ist nicht korrekt."},
        {"km count", [](std::vector<input> &a) { a[8] = row({1, 2, 3}); }, true,
         "Anzahl der Elemente der Koinzidenzmatrix km ist nicht korrekt."},
        {"km transposed",
         [](std::vector<input> &a) {
             // The 2 × 3 matrix holds the expected 3 × 2 = 6 values and so passes the count check;
             // only its shape is wrong.
             a[5] = scalar(3); /* nelem 3: km expected 3 × 2 */
             a[8] = mat(2, 3, {1, 2, 2, 3, 3, 1});
         },
         true, "Falsche Spaltenanzahl der Koinzidenzmatrix km."},
        {"km node 0", [](std::vector<input> &a) { a[8] = mat(2, 2, {1, 2, 0, 3}); }, true,
         "Knotennummern der Koinzidenzmatrix km muessen zwischen 1 und nnode liegen."},
        {"km beats ep", [](std::vector<input> &a) {
             // Node 4 lies above nnode = 3, and ep has one value instead of four.
             a[8] = mat(2, 2, {1, 2, 4, 3});
             a[9] = row({1});
         },
         true, "Knotennummern der Koinzidenzmatrix km muessen zwischen 1 und nnode liegen."},
        {"ep count", [](std::vector<input> &a) { a[9] = row({1, 2, 3}); }, true,
         "Anzahl der Elemente der Elementparametermatrix ep ist nicht korrekt."},
        {"ep transposed",
         [](std::vector<input> &a) {
             // Again six values either way, so the columns alone give the transposed matrix away.
             a[4] = scalar(3); /* nepar 3: ep expected 2 × 3 */
             a[9] = mat(3, 2, {1, 2, 3, 4, 5, 6});
         },
         true, "Falsche Spaltenanzahl der Elementparametermatrix ep."},
        {"mk count", [](std::vector<input> &a) { a[11] = mat(2, 2, {1, 2, 3, 4}); }, true,
         "Anzahl der Elemente der Matrix der Knotenmassen mk ist nicht korrekt."},
        {"mk rows", [](std::vector<input> &a) { a[11] = mat(2, 3, {1, 2, 3, 4, 5, 6}); }, true,
         "Falsche Zeilenanzahl der Matrix der Knotenmassen mk."},
        {"mk beats kr", [](std::vector<input> &a) {
             // mk is checked ahead of kr although it follows kr in the argument list.
             a[10] = mat(2, 2, {1, 1, 1, 1});
             a[11] = row({1});
         },
         true, "Anzahl der Elemente der Matrix der Knotenmassen mk ist nicht korrekt."},
        {"kr matrix of wrong shape", [](std::vector<input> &a) { a[10] = mat(2, 3, {1, 0, 0, 1, 0, 1}); },
         true, "Falsche Dimension der Randbedingungsmatrix kr."},
        {"kr vector too short", [](std::vector<input> &a) { a[10] = row({1, 0, 0, 1, 0}); },
         true, "Falsche Dimension der Randbedingungsmatrix kr."},
        {"kr beats sc", [](std::vector<input> &a) {
             // kr needs at least six values and sc exactly six; both have one.
             a[10] = row({1});
             a[12] = row({1});
         },
         true, "Falsche Dimension der Randbedingungsmatrix kr."},
        {"sc count", [](std::vector<input> &a) { a[12] = row({1, 2, 3, 4, 5}); }, true,
         "Anzahl der Elemente der Federsteifigkeitsmatrix sc ist nicht korrekt."},
        {"sc rows", [](std::vector<input> &a) { a[12] = mat(2, 3, {1, 2, 3, 4, 5, 6}); }, true,
         "Falsche Zeilenanzahl der Federsteifigkeitsmatrix sc."},
        {"xy beyond the address space",
         [](std::vector<input> &a) {
             // With ndof = 1 the system order is 2147483647 and still fits, which leaves the size
             // of xy as the reason. The xy given is only 3 × 2, yet the memory message comes: the
             // store is obtained before the matrices are compared with the counts.
             a[1] = scalar(2147483647); /* ncoor */
             a[2] = scalar(1);          /* ndof */
             a[6] = scalar(2147483647); /* nnode: xy of 2^62 doubles */
         },
         true, "torvak_s: Nicht genuegend Speicher fuer FEM-Modell."},
        {"system order beyond 32 bits",
         [](std::vector<input> &a) {
             // ncoor = 0 leaves xy without entries, so the order 2 × 1073741824 = 2^31 is what
             // cannot be held.
             a[1] = scalar(0);
             a[2] = scalar(2);
             a[6] = scalar(1073741824);
         },
         true, "torvak_s: Nicht genuegend Speicher fuer FEM-Modell."},
        {"matrix form shape beyond 32 bits",
         [](std::vector<input> &a) {
             // The rows agree in both pairs (2^31 for xy and kr, 0 for km and ep), so the row
             // tests pass and the number of nodes itself is refused. No input needs any values for
             // this.
             a[1] = empty(2147483648LL, 0);
             a[2] = empty(0, 2);
             a[3] = empty(0, 2);
             a[4] = empty(2147483648LL, 0);
             a.resize(5);
         },
         false, "torvak_s: Nicht genuegend Speicher fuer FEM-Modell."},
    };
    // Every case starts from its own copy, so the changes do not add up.
    for (const error_case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<input> in = c.counts ? counts_form() : matrix_form();
        c.change(in);
        expect_failure(in, c.expected);
    }
}

TEST_F(ReadArguments, OneOutputGivesTheFirstMessageWhateverTheInputs)
{
    // No inputs at all: the argument pointer is NULL and must not be read before the number of
    // outputs is checked.
    expect_failure({}, "Mindesetens zwei Ausgabewerte werden von torvak_s erzeugt.", 1);
    expect_failure({unreadable(arg_not_numeric)},
                   "Mindesetens zwei Ausgabewerte werden von torvak_s erzeugt.", 0);
    // Even a completely valid input list is refused with a single output.
    expect_failure(matrix_form(), "Mindesetens zwei Ausgabewerte werden von torvak_s erzeugt.",
                   1);
}

/* With nnode = 0 a matrix of zero rows passes the count and row checks, so
 * only its column count is wrong. */
TEST_F(ReadArguments, ColumnMessagesOfMkAndScWithNoNodes)
{
    // After neig come ncoor, ndof, nenode and nepar = 2, then nelem and nnode = 0, so each matrix
    // is expected as 0 × 2.
    std::vector<input> in = {scalar(1),    scalar(2),    scalar(2),    scalar(2),
                             scalar(2),    scalar(0),    scalar(0),    empty(0, 2),
                             empty(0, 2),  empty(0, 2),  empty(0, 2),  empty(0, 2),
                             empty(0, 2)};
    // Shows that the unchanged list is accepted, so the refusals below come from the changed
    // column count alone.
    ASSERT_EQ(call(in), 1) << message;
    model_free();

    // 0 × 3 has no entries and no rows, just as 0 × 2 has, which leaves the three columns as the
    // only difference.
    in[11] = empty(0, 3);
    expect_failure(in, "Falsche Spaltenanzahl der Matrix der Knotenmassen mk.");
    // mk is put right again, because its check runs before that of sc and would hide it.
    in[11] = empty(0, 2);
    in[12] = empty(0, 3);
    expect_failure(in, "Falsche Spaltenanzahl der Federsteifigkeitsmatrix sc.");
}

// Covers both that an argument in a bad state is refused and when: the cases further down pair
// such an argument with a second error to show which comes first.
TEST_F(ReadArguments, UnreadableArgumentIsRefusedWhereItIsFirstRead)
{
    /* Counts form: every argument from 1 to 13 in turn. */
    for (int32_t number = 1; number <= 13; number++) {
        SCOPED_TRACE(number);
        std::vector<input> in = counts_form();
        input bad = in[number - 1];
        bad.state = arg_not_numeric;
        in[number - 1] = bad;
        // The number in the message counts from 1, like the caller's argument list, while the
        // vector counts from 0.
        expect_failure(in, "Eingabewert " + std::to_string(number) +
                               " von torvak_s muss eine numerische Matrix sein.");
        in[number - 1].state = arg_complex;
        expect_failure(in, "Eingabewert " + std::to_string(number) +
                               " von torvak_s muss eine reelle Matrix sein (Imaginaerteil "
                               "nicht null).");
        // A complex argument shares the identifier of a non-numeric one; only the text tells them
        // apart.
        EXPECT_EQ(identifier, "torvak_s:notNumeric");
        in[number - 1].state = arg_no_memory;
        // This state gives the general memory message, which names no argument.
        expect_failure(in, no_memory);
    }
    struct order_case {
        const char *name;
        std::function<void(std::vector<input> &)> change;
        bool counts;
        std::string expected;
    };
    const order_case cases[] = {
        /* Matrix form: the four shapes are checked before the row tests. */
        {"kr before the row tests",
         [](std::vector<input> &a) {
             // ep has one row too few, but the shape of kr is needed before rows are compared, so
             // the state of argument 5 is reported.
             a[3] = mat(1, 2, {10, 11});
             a[4].state = arg_not_numeric;
         },
         false, "Eingabewert 5 von torvak_s muss eine numerische Matrix sein."},
        {"xy before ep", [](std::vector<input> &a) {
             // With two unreadable arguments the one with the lower number is named.
             a[1].state = arg_not_numeric;
             a[3].state = arg_not_numeric;
         },
         false, "Eingabewert 2 von torvak_s muss eine numerische Matrix sein."},
        {"complex kr before the row tests",
         [](std::vector<input> &a) {
             a[3] = mat(1, 2, {10, 11});
             a[4].state = arg_complex;
         },
         false,
         "Eingabewert 5 von torvak_s muss eine reelle Matrix sein (Imaginaerteil nicht null)."},
        {"count before complex xy",
         [](std::vector<input> &a) {
             // nenode is negative; the counts are settled before any matrix is looked at.
             a[3] = scalar(-2);
             a[7].state = arg_complex;
         },
         true,
         "Modellgroessen ncoor, ndof, nenode, nepar, nelem und nnode muessen nichtnegative "
         "ganze Zahlen sein."},
        /* mk is read at its own step, after km. */
        {"km range before mk",
         [](std::vector<input> &a) {
             // Node 9 is outside 1 to 3. That mk is unreadable goes unnoticed until km has been
             // read.
             a[2] = mat(2, 2, {1, 2, 2, 9});
             a[5].state = arg_not_numeric;
         },
         false, "Knotennummern der Koinzidenzmatrix km muessen zwischen 1 und nnode liegen."},
        {"mk in the matrix form", [](std::vector<input> &a) { a[5].state = arg_not_numeric; },
         false, "Eingabewert 6 von torvak_s muss eine numerische Matrix sein."},
        {"sc in the matrix form", [](std::vector<input> &a) { a[6].state = arg_no_memory; },
         false, no_memory},
        /* Values that could not be converted fail only where they are read:
         * the shape checks, which need none, come first. */
        {"row test before the values of xy",
         [](std::vector<input> &a) {
             // arg_no_memory still leaves a usable shape: xy has three rows, kr has two, and that
             // is reported before the missing values matter. The states arg_not_numeric and
             // arg_complex, in contrast, stop the call as soon as the shape is wanted.
             a[1].state = arg_no_memory;
             a[4] = mat(2, 2, {0, 0, 0, 0});
         },
         false,
         "Zeilenanzahl der Koordinatenmatrix xy und der Randbedingungsmatrixmatrix kr muessen "
         "uebereinstimmen."},
        {"mk count before the values of mk",
         [](std::vector<input> &a) {
             a[5] = mat(1, 3, {1, 2, 3});
             a[5].state = arg_no_memory;
         },
         false, "Anzahl der Elemente der Matrix der Knotenmassen mk ist nicht korrekt."},
        {"kr dimension before the values of kr",
         [](std::vector<input> &a) {
             // Three values are fewer than the six needed, which the shape alone shows.
             a[10] = mat(1, 3, {1, 0, 1});
             a[10].state = arg_no_memory;
         },
         true, "Falsche Dimension der Randbedingungsmatrix kr."},
        /* Counts form: xy is read after the count checks. */
        {"count before xy",
         [](std::vector<input> &a) {
             a[3] = scalar(-2);
             a[7].state = arg_not_numeric;
         },
         true,
         "Modellgroessen ncoor, ndof, nenode, nepar, nelem und nnode muessen nichtnegative "
         "ganze Zahlen sein."},
        {"xy shape before kr",
         [](std::vector<input> &a) {
             // Unlike in the matrix form, the shape of kr is not needed early here, so the wrong
             // size of xy comes first.
             a[7] = row({1});
             a[10].state = arg_not_numeric;
         },
         true, "Anzahl der Elemente der Koordinatenmatrix xy ist nicht korrekt."},
        /* A 1 × 1 argument 2 selects the counts form whatever its state. */
        {"unreadable 1 x 1 argument 2 with ten inputs",
         [](std::vector<input> &a) {
             // The shape alone decides the form, and the number of inputs is then checked before
             // the state of argument 2.
             a[1].state = arg_not_numeric;
             a.resize(10);
         },
         true, "Nicht genuegend Eingabewerte fuer torvak_s."},
    };
    for (const order_case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<input> in = c.counts ? counts_form() : matrix_form();
        c.change(in);
        expect_failure(in, c.expected);
    }
}

// The node is the integer part of v + 0.1, so a value slightly below a whole number still reaches
// it, and the result must lie between 1 and nnode = 3.
TEST_F(ReadArguments, KmValuesAreRoundedFromVPlusATenth)
{
    struct km_case {
        double value;
        int32_t node; /* 0: refused */
    };
    // 2.95 gives 3.05 and node 3, but 2.85 gives 2.95 and node 2. 0.9 just reaches 1, 0.85 stays
    // at 0 and is refused, and 3.9 becomes 4, above nnode. NaN, infinities and ±1e300 have no
    // int32_t value and get the same range message, not the message about finite values that the
    // other matrices use.
    const km_case cases[] = {
        {3.0, 3}, {2.95, 3}, {2.85, 2}, {0.9, 1}, {3.85, 3}, {-0.5, 0}, {0.85, 0},
        {3.9, 0}, {-1.0, 0}, {1e300, 0}, {-1e300, 0}, {nan_value, 0}, {inf_value, 0},
    };
    for (const km_case &c : cases) {
        SCOPED_TRACE(c.value);
        std::vector<input> in = matrix_form();
        in[2] = mat(2, 2, {1, 2, 2, c.value}); /* km(2, 2) */
        if (c.node == 0) {
            expect_failure(
                in, "Knotennummern der Koinzidenzmatrix km muessen zwischen 1 und nnode liegen.");
        } else {
            ASSERT_EQ(call(in), 1) << message;
            // Entry 3 is the second node of the second element, the place that was changed.
            EXPECT_EQ(model.km[3], c.node);
            model_free();
        }
    }
}

/* (A mass below zero is refused: NegativeMassIsRefused.) */
TEST_F(ReadArguments, FiniteValuesOtherThanKmAreCopiedAsTheyAre)
{
    std::vector<input> in = matrix_form();
    // The fifth value is row 2, column 2, and so lands in entry 3 of the store, the second
    // coordinate of node 2.
    in[1] = mat(3, 2, {-0.0, 1, 1, 0, -1e300, 2});
    in[3] = mat(2, 2, {-5, 20, 11, 1e-300});
    in[5] = mat(3, 2, {-0.0, 3, 5, 2, 4, 1e300});
    ASSERT_EQ(call(in), 1) << message;
    // -0.0 == 0.0 holds, so only the sign bit can show that the zero was copied unchanged.
    EXPECT_TRUE(std::signbit(model.xy[0]));
    EXPECT_EQ(model.xy[3], -1e300);
    EXPECT_EQ(model.ep[0], -5.0);
    EXPECT_EQ(model.ep[3], 1e-300);
    EXPECT_TRUE(std::signbit(model.mk[0]));
    EXPECT_EQ(model.mk[5], 1e300);
}

/* NaN, Inf or −Inf anywhere in an argument is refused with the value
 * message naming it, after that argument's other checks and before those of
 * the next argument. */
TEST_F(ReadArguments, NonFiniteValueIsRefusedNamingItsArgument)
{
    // Kept in variables because the loop below also uses them to recognise which cases must carry
    // the value identifier.
    const std::string neig_text =
        "Anzahl der Eigenwerte neig muss eine nichtnegative ganze Zahl sein.";
    const std::string counts_text = "Modellgroessen ncoor, ndof, nenode, nepar, nelem und nnode "
                                    "muessen nichtnegative ganze Zahlen sein.";
    const std::string tail = " muessen endlich sein (kein NaN oder Inf).";
    const std::string xy = "Werte der Koordinatenmatrix xy" + tail;
    const std::string ep = "Werte der Elementparametermatrix ep" + tail;
    const std::string mk = "Werte der Matrix der Knotenmassen mk" + tail;
    const std::string kr = "Werte der Randbedingungsmatrix kr" + tail;
    const std::string sc = "Werte der Federsteifigkeitsmatrix sc" + tail;
    // change receives the value to insert, so each case runs once with NaN, once with Inf and once
    // with -Inf.
    struct value_case {
        const char *name;
        std::function<void(std::vector<input> &, double)> change; /* puts the value in */
        bool counts;
        std::string expected;
    };
    const value_case cases[] = {
        /* neig and the counts: only the first value is read, the others must be finite too */
        {"neig after its first value", [](std::vector<input> &a, double v) { a[0] = row({2, v}); },
         false, neig_text},
        {"nelem after its first value",
         [](std::vector<input> &a, double v) { a[5] = column({2, v}); }, true, counts_text},
        {"xy", [](std::vector<input> &a, double v) { a[1].values[4] = v; }, false, xy},
        {"xy as a row", [](std::vector<input> &a, double v) { a[7] = row({0, 0, 1, 0, v, 2}); },
         true, xy},
        {"ep", [](std::vector<input> &a, double v) { a[3].values[3] = v; }, false, ep},
        {"mk", [](std::vector<input> &a, double v) { a[5].values[0] = v; }, false, mk},
        {"kr", [](std::vector<input> &a, double v) { a[4].values[2] = v; }, false, kr},
        /* the unread tail of a longer kr vector too */
        {"kr vector beyond nnode*ndof",
         [](std::vector<input> &a, double v) { a[10] = row({1, 1, 0, 0, 0, 1, v}); }, true, kr},
        {"sc", [](std::vector<input> &a, double v) { a[6].values[5] = v; }, false, sc},
        /* an earlier failed check keeps its message */
        {"xy shape before its values",
         [](std::vector<input> &a, double v) { a[7] = row({v, 0}); }, true,
         "Anzahl der Elemente der Koordinatenmatrix xy ist nicht korrekt."},
        {"km range before the values of ep",
         [](std::vector<input> &a, double v) {
             // Both km and ep are wrong; km is finished, range included, before the values of ep
             // are read.
             a[2] = mat(2, 2, {1, 2, 2, 4});
             a[3].values[0] = v;
         },
         false, "Knotennummern der Koinzidenzmatrix km muessen zwischen 1 und nnode liegen."},
        {"values of xy before the range of km",
         [](std::vector<input> &a, double v) {
             // The reverse pair: the values of xy are tested before km is begun.
             a[1].values[0] = v;
             a[2] = mat(2, 2, {1, 2, 2, 4});
         },
         false, xy},
        {"mk count before its values",
         [](std::vector<input> &a, double v) { a[5] = row({1, 2, v}); }, false,
         "Anzahl der Elemente der Matrix der Knotenmassen mk ist nicht korrekt."},
        {"values of mk before the dimension of kr",
         [](std::vector<input> &a, double v) {
             // The mk value is refused first although kr has one value instead of six, so shape
             // checks of later arguments wait for the values of earlier ones.
             a[11].values[1] = v;
             a[10] = row({1});
         },
         true, mk},
        {"kr dimension before the values of sc",
         [](std::vector<input> &a, double v) {
             a[10] = row({1});
             a[12].values[0] = v;
         },
         true, "Falsche Dimension der Randbedingungsmatrix kr."},
        {"values of kr before the shape of sc",
         [](std::vector<input> &a, double v) {
             // kr is completed, values included, before the shape of sc is compared.
             a[10].values[0] = v;
             a[12] = row({1});
         },
         true, kr},
    };
    for (const value_case &c : cases)
        for (double v : {nan_value, inf_value, -inf_value}) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(v));
            std::vector<input> in = c.counts ? counts_form() : matrix_form();
            c.change(in, v);
            expect_failure(in, c.expected);
            // Some cases expect an earlier check to win, with a size or node number message. Those
            // texts do not start with "Werte der", and their identifier is left to
            // EachErrorCarriesTheIdentifierOfItsGroup.
            const bool value_error = c.expected.find("Werte der") == 0 ||
                                     c.expected == neig_text || c.expected == counts_text;
            if (value_error) {
                EXPECT_EQ(identifier, "torvak_s:value");
            }
        }
}

/* A mass below zero is refused after the finite test of mk, -0 is not
 * below zero; the springs in sc may be negative (a softening support). */
TEST_F(ReadArguments, NegativeMassIsRefused)
{
    const std::string negative = "Werte der Matrix der Knotenmassen mk duerfen nicht negativ sein.";
    struct mass_case {
        const char *name;
        std::function<void(std::vector<input> &)> change;
        bool counts;
        const char *expected; /* NULL: accepted */
    };
    // -1e-300 is refused, so the comparison with zero has no tolerance. The accepted cases mark
    // the limits of the rule: minus zero for a mass, and a negative value in sc.
    const mass_case cases[] = {
        {"one negative mass", [](std::vector<input> &a) { a[5].values[2] = -1e-300; }, false,
         negative.c_str()},
        {"negative mass, counts form", [](std::vector<input> &a) { a[11].values[0] = -2.0; }, true,
         negative.c_str()},
        {"NaN before a negative mass",
         [](std::vector<input> &a) {
             // The negative mass comes first in the matrix, yet the NaN is reported: all of mk is
             // tested for finite values before any sign is.
             a[5].values[0] = -1.0;
             a[5].values[1] = nan_value;
         },
         false, "Werte der Matrix der Knotenmassen mk muessen endlich sein (kein NaN oder Inf)."},
        {"minus zero", [](std::vector<input> &a) { a[5].values[2] = -0.0; }, false, nullptr},
        {"negative spring", [](std::vector<input> &a) { a[6].values[5] = -3.0; }, false, nullptr},
    };
    for (const mass_case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<input> in = c.counts ? counts_form() : matrix_form();
        c.change(in);
        if (c.expected == nullptr) {
            EXPECT_EQ(call(in), 1) << message;
            // Released here, as the next case may be a refusal, which expects no arrays left from
            // an earlier call.
            model_free();
            continue;
        }
        expect_failure(in, c.expected);
        EXPECT_EQ(identifier, "torvak_s:value");
    }
}

TEST_F(ReadArguments, OneNodeWithOneCoordinateSelectsTheCountsForm)
{
    /* A 1 × 1 xy in argument 2 is taken as ncoor: with five inputs the call
     * is short of arguments. */
    expect_failure({scalar(1), scalar(0.5), scalar(1), scalar(1), scalar(0)},
                   "Nicht genuegend Eingabewerte fuer torvak_s.");
    /* In the counts form the same model is accepted. */
    std::vector<input> in = {scalar(1), scalar(1), scalar(1), scalar(1),
                             scalar(1), scalar(0), scalar(1), scalar(0.5),
                             empty(0, 1), empty(0, 1), scalar(1.0)};
    // Eleven inputs, ending with kr, are enough for this form, while ten are refused. With nelem =
    // 0 both km and ep are 0 × 1 and carry no values.
    ASSERT_EQ(call(in), 1) << message;
    expect_counts(1, 1, 1, 1, 0, 1);
    EXPECT_EQ(model.xy[0], 0.5);
    // The single value 1.0 in kr holds DOF 1 of the only node.
    EXPECT_EQ(model.support_codes[0], 1);
}

TEST_F(ReadArguments, FailedAllocationOfEachArrayGivesTheMemoryMessage)
{
    // One pass for each of the seven arrays. The later the failure, the more arrays read_arguments
    // has to give back before it returns.
    for (int k = 1; k <= 7; k++) {
        SCOPED_TRACE(k);
        alloc_fail_at(k);
        expect_failure(matrix_form(), no_memory);
        alloc_fail_at(0);
    }
}

// support_code takes the first value of a node, the stride to its next DOF and ndof. Each held DOF
// adds its number as a decimal digit, in ascending order, which is why ndof cannot exceed 9.
TEST(SupportCode, DigitsOfTheDofsThatAreExactlyOne)
{
    // The nearest double below 1. It must not count as held, so the comparison has to be exact.
    const double below_one = 0.9999999999999999;
    struct code_case {
        std::vector<double> kr;
        int32_t expected;
    };
    // Position gives the digit: 1, 0, 1 holds DOFs 1 and 3 and yields 13. Values such as 2, -1,
    // NaN or the next double above 1 leave their DOF free without an error. Nine held DOFs give
    // 123456789, which still fits an int32_t, and an empty kr gives 0.
    const code_case cases[] = {
        {{1, 0, 1}, 13},         {{1, 1, 1}, 123},      {{0, 0, 0}, 0},
        {{0, 1, 1}, 23},         {{0, 1, 0}, 2},        {{below_one, 1, 0}, 2},
        {{2.0, -1.0, 1}, 3},     {{nan_value, 1, 1.0000000000000002}, 2},
        {{1, 1, 1, 1, 1, 1, 1, 1, 1}, 123456789},        {{}, 0},
    };
    for (const code_case &c : cases)
        EXPECT_EQ(support_code(c.kr.data(), 1, static_cast<int32_t>(c.kr.size())), c.expected)
            << ::testing::PrintToString(c.kr);
    /* A stride steps over the values of other nodes (a column-major matrix). */
    const double kr[] = {0, 9, 1, 9, 1, 9};
    // Stride 2 picks 0, 1, 1 and gives 23. Starting one value later it picks 9, 9, 9, none of
    // which is 1.
    EXPECT_EQ(support_code(kr, 2, 3), 23);
    EXPECT_EQ(support_code(kr + 1, 2, 3), 0);
}

} // namespace

namespace {

/* Each error carries the identifier of its group: one check of each. */
TEST_F(ReadArguments, EachErrorCarriesTheIdentifierOfItsGroup)
{
    // The identifier is the part a caller can test without comparing message texts, so a check
    // moved to another group would show here.
    struct id_case {
        const char *name;
        std::function<void(std::vector<input> &)> change;
        int32_t nlhs;
        // Number of the allocation that is to fail, counted from the start of the call; 0 arms
        // nothing.
        int fail_at;
        const char *id;
    };
    const id_case cases[] = {
        {"one output", [](std::vector<input> &) {}, 1, 0, "torvak_s:nargout"},
        {"four inputs", [](std::vector<input> &a) { a.resize(4); }, 2, 0, "torvak_s:nargin"},
        {"ten inputs in the counts form",
         [](std::vector<input> &a) {
             // The loop always builds the matrix form, so a case for the counts form replaces the
             // whole list.
             a = counts_form();
             a.resize(10);
         },
         2, 0, "torvak_s:nargin"},
        {"xy not numeric", [](std::vector<input> &a) { a[1].state = arg_not_numeric; }, 2, 0,
         "torvak_s:notNumeric"},
        {"rows of ep and km differ", [](std::vector<input> &a) { a[3] = mat(1, 2, {10, 11}); }, 2,
         0, "torvak_s:size"},
        {"mk of wrong count", [](std::vector<input> &a) { a[5] = row({1, 2}); }, 2, 0,
         "torvak_s:size"},
        {"kr vector too short",
         [](std::vector<input> &a) {
             a = counts_form();
             a[10] = row({1, 0, 0, 1, 0});
         },
         2, 0, "torvak_s:size"},
        {"negative neig", [](std::vector<input> &a) { a[0] = scalar(-1); }, 2, 0, "torvak_s:value"},
        {"node number 0", [](std::vector<input> &a) { a[2] = mat(2, 2, {1, 2, 0, 3}); }, 2, 0,
         "torvak_s:value"},
        {"ndof 10", [](std::vector<input> &a) { a[4] = mat(3, 10, std::vector<double>(30, 0.0)); },
         2, 0, "torvak_s:value"},
        {"store not obtained", [](std::vector<input> &) {}, 2, 3, "torvak_s:noMemory"},
        {"conversion of ep not stored", [](std::vector<input> &a) { a[3].state = arg_no_memory; },
         2, 0, "torvak_s:noMemory"},
    };
    for (const id_case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<input> in = matrix_form();
        c.change(in);
        // Armed after the inputs are built and directly before the call, so that the count starts
        // with the allocations of read_arguments.
        alloc_fail_at(c.fail_at);
        EXPECT_EQ(call(in, c.nlhs), 0);
        // Disarmed before the next case, whose own error might otherwise be hidden by a failed
        // allocation.
        alloc_fail_at(0);
        EXPECT_EQ(identifier, c.id) << message;
        EXPECT_EQ(alloc_live_count(), live_at_start);
    }
}

} // namespace
