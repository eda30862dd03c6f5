/* read_matrices: the checks of torvak_eigs's K, M and k in their order, and
 * the upper triangles it leaves, from full and from sparse inputs. */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "base/base.h"
#include "gateway/gateway.h"
#include "support/failure_probe.h"

using namespace torvak;

namespace {

const double nan_value = std::numeric_limits<double>::quiet_NaN();
const double inf_value = std::numeric_limits<double>::infinity();

/* One argument as the adapter presents it, owning its arrays. */
struct input {
    // Values lie column by column. In the sparse form they run parallel to rowidx, and column j
    // owns positions colstart[j] up to colstart[j + 1]. A default object is 0 × 0, full and
    // arg_ok.
    int64_t rows = 0, cols = 0;
    std::vector<double> values;
    std::vector<int64_t> colstart, rowidx; /* empty colstart: full */
    int32_t state = arg_ok;
    // The result borrows the vectors of this object, so the input must outlive it and must not be
    // changed meanwhile. Both index pointers are null for a full input. A sparse one is recognised
    // by colstart, which sparse_of gives cols + 1 entries, so a sparse matrix with no stored
    // entries still counts as sparse.
    eigs_arg arg() const
    {
        return {rows, cols, values.data(), colstart.empty() ? nullptr : colstart.data(),
                colstart.empty() ? nullptr : rowidx.data(), state};
    }
};

/* A full rows × cols input from its values given row by row. */
input full(int64_t rows, int64_t cols, const std::vector<double> &by_rows)
{
    input in;
    in.rows = rows;
    in.cols = cols;
    in.values.resize(by_rows.size());
    // Turns row order into column order, and reads rows * cols values, so by_rows must hold at
    // least that many. In a 2 × 3 input the entry (1, 1) is by_rows[1 * 3 + 1] = by_rows[4] and
    // goes to values[1 * 2 + 1] = values[3].
    for (int64_t i = 0; i < rows; i++)
        for (int64_t j = 0; j < cols; j++)
            in.values[j * rows + i] = by_rows[i * cols + j];
    return in;
}

input scalar(double v) { return full(1, 1, {v}); }

/* The host's compressed columns of a full input: its entries that are not
 * zero, and explicit zeros at the positions listed in `zeros` (i, j). */
input sparse_of(const input &f, const std::vector<std::pair<int64_t, int64_t>> &zeros = {})
{
    input s;
    s.rows = f.rows;
    s.cols = f.cols;
    s.colstart.push_back(0);
    // With columns outside and rows inside, the row indices ascend within each column, and the end
    // pushed after a column is the start of the next.
    for (int64_t j = 0; j < f.cols; j++) {
        for (int64_t i = 0; i < f.rows; i++) {
            const double v = f.values[j * f.rows + i];
            bool stored_zero = false;
            for (const auto &z : zeros)
                stored_zero = stored_zero || (z.first == i && z.second == j);
            // NaN compares unequal to zero, so it is stored like any other value. A position
            // listed in `zeros` whose value is not zero is still stored once, with its own value.
            if (v != 0.0 || stored_zero) {
                s.rowidx.push_back(i);
                s.values.push_back(v);
            }
        }
        s.colstart.push_back(static_cast<int64_t>(s.rowidx.size()));
    }
    return s;
}

/* A 1 × 1 input the adapter could not present as numbers. */
input with_state(int32_t state)
{
    // The shape and the value are those of a valid k, which leaves the state as the reason for a
    // refusal when this stands in for k.
    input in = scalar(1);
    in.state = state;
    return in;
}

const input K3 = full(3, 3, {4, -1, 0, -1, 4, -2, 0, -2, 5});
// The last column is empty and the diagonal ends in 0. The successful calls below use this matrix,
// so a zero on M's diagonal has to be accepted.
const input M3 = full(3, 3, {2, 0.5, 0, 0.5, 1, 0, 0, 0, 0});

// After a success the caller owns the pencil and releases it with eigs_pencil_free; the error is
// meaningful only when ok is 0.
struct call_result {
    int32_t ok;
    eigs_pencil p;
    call_error error;
};

// Runs read_matrices on borrowed views of `in`. The default of 3 outputs is the most it accepts.
// Callers pass a temporary vector that is gone once the statement ends, so the returned triangles
// must hold arrays of their own to be read afterwards.
call_result call(const std::vector<input> &in, int32_t nlhs = 3)
{
    std::vector<eigs_arg> args;
    for (const input &i : in)
        args.push_back(i.arg());
    // Pencil and error start out empty, so a refusal that touches only the error leaves null
    // arrays in p.
    call_result r = {0, {}, {nullptr, ""}};
    r.ok = read_matrices(nlhs, static_cast<int32_t>(args.size()), args.data(), &r.p, &r.error);
    return r;
}

/* The upper triangle of a full input by its entries that are not zero:
 * column starts, rows, values. */
struct triangle {
    std::vector<int64_t> colptr, rowidx;
    std::vector<double> values;
    // Values are compared exactly, without a tolerance, so a rounded or averaged entry counts as a
    // difference.
    bool operator==(const triangle &o) const
    {
        return colptr == o.colptr && rowidx == o.rowidx && values == o.values;
    }
};

// Builds the expected result independently of read_matrices. For K3 the columns give colptr {0, 1,
// 3, 5}, rowidx {0, 0, 1, 1, 2} and values {4, -1, 4, -2, 5}: the zero at (0, 2) is left out.
triangle upper_of(const input &f)
{
    triangle t;
    t.colptr.push_back(0);
    for (int64_t j = 0; j < f.cols; j++) {
        for (int64_t i = 0; i <= j; i++)
            if (f.values[j * f.rows + i] != 0.0) {
                t.rowidx.push_back(i);
                t.values.push_back(f.values[j * f.rows + i]);
            }
        t.colptr.push_back(static_cast<int64_t>(t.rowidx.size()));
    }
    return t;
}

// Copies the arrays of a triangle of order n so that they can be compared. The column starts come
// first because the last of them, colptr[n], is the length of the other two arrays. The arrays
// must exist, so this is for successful calls only.
triangle held(const upper_matrix &u, int64_t n)
{
    triangle t;
    t.colptr.assign(u.colptr, u.colptr + n + 1);
    t.rowidx.assign(u.rowidx, u.rowidx + t.colptr[n]);
    t.values.assign(u.values, u.values + t.colptr[n]);
    return t;
}

struct error_case {
    const char *what;
    std::vector<input> in;
    int32_t nlhs;
    const char *id;
    std::string text;
};

// Most cases have one fault. Those with two fix the order: the error expected is that of the
// earlier check, as with K_nan beside a 3 × 2 M, where the shape is reported and not the NaN.
TEST(ReadMatrices, EachCheckRefusesInItsOrder)
{
    // The pair (1,2), (2,1) differs by 0.5, far above the limit of 1e-12 * 5 = 5e-12.
    const input K_asym = full(3, 3, {4, -1, 0, -1.5, 4, -2, 0, -2, 5});
    // The NaN sits on the diagonal, where it has no mirrored partner, so a comparison of pairs off
    // the diagonal would not meet it.
    const input K_nan = full(3, 3, {4, -1, 0, -1, nan_value, -2, 0, -2, 5});
    /* M(3,1) stored below the diagonal alone. */
    const input M_lower = sparse_of(full(3, 3, {2, 0, 0, 0, 1, 0, 0.25, 0, 1}));
    const input M_inf = sparse_of(full(3, 3, {2, 0, 0, 0, inf_value, 0, 0, 0, 1}));
    // Tiny as it is, the value is refused: the symmetry tolerance, here 2e-12, does not excuse a
    // negative diagonal entry.
    const input M_negative = full(3, 3, {2, 0, 0, 0, -1e-300, 0, 0, 0, 1});
    // The message counts rows and columns from 1 and names the entry above the diagonal first.
    const std::string not_symmetric_k =
        "K ist nicht symmetrisch: K(1,2) = -1, K(2,1) = -1.5 (zulaessig: Abweichung bis "
        "1e-12 mal max|K|).";
    const std::string k_text = "k muss eine nichtnegative ganze Zahl (ein Skalar) sein.";
    // The k beyond 32 bits is 2^32, whose low 32 bits are all zero; a conversion that merely cut
    // it down would yield 0 and let it pass.
    const error_case cases[] = {
        {"four outputs", {K3, M3, scalar(1)}, 4, id_eigs_nargout,
         "Hoechstens drei Ausgabewerte werden von torvak_eigs erzeugt."},
        {"two inputs", {K3, M3}, 3, id_eigs_nargin,
         "torvak_eigs erwartet drei Eingabewerte K, M und k (und eine Optionsstruktur)."},
        {"four inputs", {K3, M3, scalar(1), scalar(1)}, 1, id_eigs_nargin,
         "torvak_eigs erwartet drei Eingabewerte K, M und k (und eine Optionsstruktur)."},
        {"K not numeric", {with_state(arg_not_numeric), M3, scalar(1)}, 2, id_eigs_not_numeric,
         "Eingabewert 1 (K) von torvak_eigs muss eine numerische Matrix sein."},
        {"M complex", {K3, with_state(arg_complex), scalar(1)}, 2, id_eigs_not_numeric,
         "Eingabewert 2 (M) von torvak_eigs muss reell sein (Imaginaerteil nicht null)."},
        {"k not numeric", {K3, M3, with_state(arg_not_numeric)}, 2, id_eigs_not_numeric,
         "Eingabewert 3 (k) von torvak_eigs muss eine numerische Matrix sein."},
        {"K not square", {full(2, 3, {1, 0, 0, 0, 1, 0}), M3, scalar(1)}, 2, id_eigs_size,
         "K muss eine quadratische, nicht leere Matrix sein."},
        {"K empty", {full(0, 0, {}), full(0, 0, {}), scalar(0)}, 2, id_eigs_size,
         "K muss eine quadratische, nicht leere Matrix sein."},
        {"M of another order", {K3, full(2, 2, {1, 0, 0, 1}), scalar(1)}, 2, id_eigs_size,
         "M muss quadratisch sein und die Ordnung von K haben (3 x 3)."},
        {"M's shape before K's values", {K_nan, full(3, 2, {1, 0, 0, 1, 0, 0}), scalar(1)}, 2,
         id_eigs_size, "M muss quadratisch sein und die Ordnung von K haben (3 x 3)."},
        {"k a row", {K3, M3, full(1, 2, {1, 2})}, 2, id_eigs_value, k_text},
        {"k a fraction", {K3, M3, scalar(1.5)}, 2, id_eigs_value, k_text},
        {"k negative", {K3, M3, scalar(-1)}, 2, id_eigs_value, k_text},
        {"k NaN", {K3, M3, scalar(nan_value)}, 2, id_eigs_value, k_text},
        {"k beyond 32 bits", {K3, M3, scalar(4294967296.0)}, 2, id_eigs_value, k_text},
        {"k's value before K's symmetry", {K_asym, M3, scalar(0.5)}, 2, id_eigs_value, k_text},
        {"k's conversion failed", {K3, M3, with_state(arg_no_memory)}, 2, id_eigs_no_memory,
         text_eigs_no_memory},
        {"NaN in K", {K_nan, M3, scalar(1)}, 2, id_eigs_value,
         "Werte von K muessen endlich sein (kein NaN oder Inf)."},
        {"Inf in a sparse M", {K3, M_inf, scalar(1)}, 2, id_eigs_value,
         "Werte von M muessen endlich sein (kein NaN oder Inf)."},
        {"K not symmetric", {K_asym, M3, scalar(1)}, 2, id_eigs_not_symmetric, not_symmetric_k},
        {"K not symmetric, sparse", {sparse_of(K_asym), M3, scalar(1)}, 2,
         id_eigs_not_symmetric, not_symmetric_k},
        {"K's symmetry before M's values", {K_asym, M_inf, scalar(1)}, 2, id_eigs_not_symmetric,
         not_symmetric_k},
        {"sparse M with an entry below the diagonal alone", {K3, M_lower, scalar(1)}, 2,
         id_eigs_not_symmetric,
         "M ist nicht symmetrisch: M(1,3) = 0, M(3,1) = 0.25 (zulaessig: Abweichung bis "
         "1e-12 mal max|M|)."},
        {"M with a negative diagonal", {K3, M_negative, scalar(1)}, 2, id_eigs_value,
         "M muss positiv semidefinit sein; M(2,2) = -1e-300 ist negativ."},
    };
    for (const error_case &c : cases) {
        SCOPED_TRACE(c.what);
        // Taken just before the call and compared after it, so a refusal that comes after some
        // arrays were already allocated must have released them.
        const int64_t live = alloc_live_count();
        call_result r = call(c.in, c.nlhs);
        EXPECT_EQ(r.ok, 0);
        EXPECT_STREQ(r.error.id, c.id);
        EXPECT_EQ(r.error.text, c.text);
        EXPECT_EQ(r.p.K.colptr, nullptr);
        EXPECT_EQ(r.p.M.colptr, nullptr);
        EXPECT_EQ(alloc_live_count(), live);
    }
}

TEST(ReadMatrices, FullAndSparseInputsGiveTheSameUpperTriangles)
{
    /* K with a zero on its diagonal, M with explicit zeros stored in its
     * sparse form (above, on and below the diagonal). */
    const input K = full(4, 4, {3, 1, 0, -2, 1, 0, 0.5, 0, 0, 0.5, 6, 0, -2, 0, 0, 7});
    const input M = full(4, 4, {1, 0, 0.25, 0, 0, 2, 0, 0, 0.25, 0, 0, 0, 0, 0, 0, 1});
    // All three positions are zero in M and become stored zeros there. In K only (3, 2) is zero;
    // the other two keep their values 1 and 6. Either way no stored zero may reach the triangles.
    const std::vector<std::pair<int64_t, int64_t>> zeros = {{0, 1}, {2, 2}, {3, 2}};
    struct form_case {
        const char *what;
        input K, M;
    };
    const form_case forms[] = {
        {"full", K, M},
        {"sparse", sparse_of(K), sparse_of(M, zeros)},
        {"mixed", sparse_of(K, zeros), M},
    };
    for (const form_case &f : forms) {
        SCOPED_TRACE(f.what);
        call_result r = call({f.K, f.M, scalar(3)});
        // Ends the test on a refusal, since held would otherwise read through null arrays.
        ASSERT_EQ(r.ok, 1) << r.error.text;
        EXPECT_EQ(r.p.n, 4);
        EXPECT_EQ(r.p.neig, 3);
        EXPECT_EQ(held(r.p.K, 4), upper_of(K));
        EXPECT_EQ(held(r.p.M, 4), upper_of(M));
        eigs_pencil_free(&r.p);
    }
}

TEST(ReadMatrices, SymmetryIsWithinTheToleranceOfTheLargestMagnitude)
{
    /* The largest magnitude is 2: a pair may differ by up to 2e-12, however
     * small its own values. */
    struct tolerance_case {
        const char *what;
        double upper, lower;
        bool symmetric;
    };
    // The bound is 1e-12 * 2 = 2e-12, so 0.9 of it is 1.8e-12 and 1.1 of it is 2.2e-12. When the
    // upper side is 0 and the lower 1.5e-12, the pair passes and the triangle has no entry there
    // at all.
    const tolerance_case cases[] = {
        {"equal", 1e-6, 1e-6, true},
        {"apart by 0.9 of the bound", 1e-6, 1e-6 + 1.8e-12, true},
        {"apart by 1.1 of the bound", 1e-6, 1e-6 + 2.2e-12, false},
        {"opposite signs within the bound", 5e-13, -5e-13, true},
        {"one side absent within the bound", 0.0, 1.5e-12, true},
        {"one side absent beyond the bound", 0.0, 3e-12, false},
    };
    for (const tolerance_case &c : cases)
        for (bool sparse : {false, true}) {
            SCOPED_TRACE(::testing::Message() << c.what << (sparse ? ", sparse" : ", full"));
            const input K = full(3, 3, {2, c.upper, 0, c.lower, 1, 0, 0, 0, 1});
            call_result r = call({sparse ? sparse_of(K) : K, M3, scalar(1)});
            EXPECT_EQ(r.ok, c.symmetric ? 1 : 0) << r.error.text;
            // The entry kept is exactly the upper one, neither the lower nor a mean of the two.
            if (c.symmetric)
                EXPECT_EQ(held(r.p.K, 3), upper_of(K)) << "the upper triangle is kept";
            else
                EXPECT_STREQ(r.error.id, id_eigs_not_symmetric);
            // Runs for refused calls too, so it has to cope with a pencil that holds nothing.
            eigs_pencil_free(&r.p);
        }
}

// Fails the first allocation, then the second, and so on, until a call finishes without reaching
// the failing one. The inputs are valid, so any refusal comes from the allocation.
TEST(ReadMatrices, EveryFailedAllocationGivesTheMemoryErrorAndHoldsNothing)
{
    for (bool sparse : {false, true}) {
        const input K = sparse ? sparse_of(K3) : K3, M = sparse ? sparse_of(M3) : M3;
        // Declared outside the loop because its final value is checked below: it is one more than
        // the number of allocations a successful call makes.
        int k = 1;
        for (;; k++) {
            SCOPED_TRACE(::testing::Message() << (sparse ? "sparse" : "full") << ", allocation "
                                              << k);
            const int64_t live = alloc_live_count();
            alloc_fail_at(k);
            call_result r = call({K, M, scalar(2)});
            const bool reached = failure_reached(k);
            // The call made fewer than k allocations, so it must have succeeded, and freeing its
            // pencil must bring the live count back to where it began.
            if (!reached) {
                ASSERT_EQ(r.ok, 1);
                eigs_pencil_free(&r.p);
                EXPECT_EQ(alloc_live_count(), live);
                break;
            }
            EXPECT_EQ(r.ok, 0);
            EXPECT_STREQ(r.error.id, id_eigs_no_memory);
            EXPECT_STREQ(r.error.text, text_eigs_no_memory);
            EXPECT_EQ(alloc_live_count(), live);
        }
        /* Three arrays per triangle, and the transposed lower triangle of
         * each sparse input besides. */
        EXPECT_EQ(k, sparse ? 13 : 7);
    }
}

} // namespace
