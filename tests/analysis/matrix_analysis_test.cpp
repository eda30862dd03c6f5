/* matrix_analysis and the union pattern it builds: a caller's K and M by
 * their upper triangles, solved in sparse and in band storage, against
 * LAPACK's dense dsygv. */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "analysis/analysis.h"
#include "base/base.h"
#include "lanczos/pencils.h"
#include "support/capture.h"
#include "support/failure_probe.h"
#include "support/scripted_poll.h"

using namespace torvak;

namespace {

/* A dense symmetric matrix, column-major n × n. */
struct dense_matrix {
    int32_t n = 0;
    std::vector<double> a;
    // Reads and writes a single entry; symmetry is not kept here. The builders below set (i, j)
    // and (j, i) together, which matters because upper_of reads one triangle while the dense
    // reference takes the whole array.
    double &at(int32_t i, int32_t j) { return a[static_cast<size_t>(j) * n + i]; }
    double at(int32_t i, int32_t j) const { return a[static_cast<size_t>(j) * n + i]; }
};

dense_matrix zeros(int32_t n) { return {n, std::vector<double>(static_cast<size_t>(n) * n)}; }

/* An upper triangle in compressed columns, owning its arrays. */
struct upper_csc {
    int64_t n = 0;
    std::vector<int64_t> colptr, rowidx;
    std::vector<double> values;
    // The view borrows the three arrays: it holds as long as this object lives and its vectors are
    // not resized.
    csc_view view() const { return {n, colptr.data(), rowidx.data(), values.data()}; }
};

/* The entries of d's upper triangle that are not zero, rows ascending:
 * an absent diagonal where it is zero. */
upper_csc upper_of(const dense_matrix &d)
{
    // colptr starts at 0 and takes one more value after each column, an empty one included, so it
    // ends with n + 1 values. For the rows (4, −1), (−1, 0) the result is colptr {0, 1, 2}, rowidx
    // {0, 0}, values {4, −1}: the zero at (1, 1) gets no entry.
    upper_csc u;
    u.n = d.n;
    u.colptr.push_back(0);
    for (int32_t j = 0; j < d.n; j++) {
        for (int32_t i = 0; i <= j; i++)
            if (d.at(i, j) != 0.0) {
                u.rowidx.push_back(i);
                u.values.push_back(d.at(i, j));
            }
        u.colptr.push_back(static_cast<int64_t>(u.rowidx.size()));
    }
    return u;
}

// A linear congruential generator, so that a seed gives the same matrix on every platform and a
// failing case can be repeated. The product wraps modulo 2³², which unsigned arithmetic defines.
struct lcg {
    uint32_t s;
    double operator()()
    {
        s = s * 1664525u + 1013904223u;
        // The upper 24 bits over 2²⁴: at most 16777215 / 16777216, so the result lies in [0, 1)
        // and is never 1. random_spd relies on that, since a share of 1.0 then sets every pair.
        return (s >> 8) / 16777216.0;
    }
};

/* A random symmetric matrix with about `share` of its entries off the
 * diagonal set, made positive definite by a dominant diagonal (plus
 * `lift`). */
dense_matrix random_spd(int32_t n, double share, uint32_t seed, double lift)
{
    dense_matrix d = zeros(n);
    // The draws are taken in a fixed order: one for each pair to decide, a second only where the
    // pair is set, then one per diagonal entry. Changing the share or the loop order therefore
    // changes the whole matrix, not just its density.
    lcg rnd{seed};
    for (int32_t j = 0; j < n; j++)
        for (int32_t i = 0; i < j; i++)
            if (rnd() < share)
                d.at(i, j) = d.at(j, i) = rnd() - 0.5;
    // Each diagonal entry exceeds the sum of the absolute values beside it by lift plus a number
    // in [0, 1). With a positive lift the matrix is strictly diagonally dominant, hence positive
    // definite without any check by factorisation.
    for (int32_t i = 0; i < n; i++) {
        double sum = 0.0;
        for (int32_t j = 0; j < n; j++)
            sum += i != j ? std::fabs(d.at(i, j)) : 0.0;
        d.at(i, i) = sum + lift + rnd();
    }
    return d;
}

/* A diagonal matrix of random positive values, the rows listed in `none`
 * left at zero. */
dense_matrix random_diagonal(int32_t n, uint32_t seed, const std::set<int32_t> &none = {})
{
    dense_matrix d = zeros(n);
    lcg rnd{seed};
    // Values lie in [0.5, 1.5). A row in `none` takes no draw, so listing a row also shifts the
    // values of the rows after it.
    for (int32_t i = 0; i < n; i++)
        d.at(i, i) = none.count(i) != 0 ? 0.0 : 0.5 + rnd();
    return d;
}

/* The five-point Laplacian of an nx × ny grid, numbered across. */
dense_matrix grid_laplacian(int32_t nx, int32_t ny)
{
    dense_matrix d = zeros(nx * ny);
    for (int32_t y = 0; y < ny; y++)
        for (int32_t x = 0; x < nx; x++) {
            const int32_t i = y * nx + x;
            // The diagonal is 4 at the border too, where a node has fewer neighbours, as if the
            // grid were surrounded by fixed nodes. This keeps the matrix positive definite; with
            // the neighbour count on the diagonal the constant vector would give K x = 0.
            d.at(i, i) = 4.0;
            // Without this bound the last node of a line would be tied to the first of the next:
            // with nx = 3, nodes 2 and 3 are numbered in sequence but are not neighbours.
            if (x + 1 < nx)
                d.at(i, i + 1) = d.at(i + 1, i) = -1.0;
            if (y + 1 < ny)
                d.at(i, i + nx) = d.at(i + nx, i) = -1.0;
        }
    return d;
}

/* The finite eigenvalues of K x = λ M x, ascending, K positive definite,
 * M positive semi-definite: M x = μ K x by dsygv, λ = 1/μ for the μ above
 * 1e-12 of the largest (μ = 0 on M's null space). */
std::vector<double> dense_finite_eigenvalues(const dense_matrix &K, const dense_matrix &M)
{
    // Copies, because dsygv overwrites both of its matrices. M stands on the left and K on the
    // right since the right-hand matrix has to be positive definite, and M may be singular.
    std::vector<double> A = M.a, B = K.a, mu, lambda;
    dense_sygv(K.n, A, B, mu);
    // mu ascends, so walking it from the end yields λ ascending: mu = {0, 0.5, 2} gives lambda =
    // {0.5, 2}. The length of the result is the number of finite pairs, which the singular mass
    // test takes as the expected nconv.
    for (int32_t j = K.n - 1; j >= 0 && mu[j] > 1e-12 * mu[K.n - 1]; j--)
        lambda.push_back(1.0 / mu[j]);
    return lambda;
}

// The largest column sum of absolute values. For a symmetric matrix it bounds the 2-norm, which
// makes it a fitting scale for the residual in backward_error.
double norm1(const dense_matrix &d)
{
    double largest = 0.0;
    for (int32_t j = 0; j < d.n; j++) {
        double sum = 0.0;
        for (int32_t i = 0; i < d.n; i++)
            sum += std::fabs(d.at(i, j));
        largest = std::max(largest, sum);
    }
    return largest;
}

/* A run of matrix_analysis and what came back. */
struct run_result {
    int32_t nconv = -1;
    std::vector<double> lambda, modes, residual;
    analysis_info info = {};
    double mode(int32_t row, int32_t j) const
    {
        // The modes lie row by row with a stride of nconv, not of the number asked for. With nconv
        // = 6, mode(2, 1) is modes[13]; if 20 pairs were wanted and 16 came back, the stride is
        // 16.
        return modes[static_cast<size_t>(row) * nconv + j];
    }
};

analysis_options options_for(int32_t storage, int32_t threads = 1, int32_t mass_normalise = 0)
{
    // Starts from the defaults so that the tests pin down only the three settings they vary.
    analysis_options opt = analysis_defaults;
    opt.storage = storage;
    opt.threads = threads;
    opt.mass_normalise = mass_normalise;
    return opt;
}

run_result run(const csc_view &K, const csc_view &M, int32_t neig, const analysis_options &opt)
{
    run_result r;
    // Room for the pairs that can exist, and for at least one: neig 30 at order 7 gives 7, neig 0
    // gives 1. The arrays are thus never empty, and an analysis that failed to cap neig at the
    // order would write past their end.
    const int64_t pairs = std::max<int64_t>(std::min<int64_t>(neig, K.n), 1);
    r.lambda.assign(pairs, -1.0);
    r.modes.assign(static_cast<size_t>(K.n * pairs), -1.0);
    r.residual.assign(pairs, -1.0);
    // info points into r.residual. Returning r by elision or by move keeps the vector's buffer, so
    // the pointer stays good; a copy of a run_result would still point at the buffer of the one it
    // was copied from.
    r.info.residual = r.residual.data();
    report_capture quiet;
    r.nconv = matrix_analysis(neig, K, M, r.lambda.data(), r.modes.data(), opt, &r.info);
    return r;
}

run_result run(const dense_matrix &K, const dense_matrix &M, int32_t neig,
               const analysis_options &opt)
{
    // Named locals rather than temporaries inside view(): the views only borrow these arrays,
    // which have to last until the analysis returns.
    const upper_csc k = upper_of(K), m = upper_of(M);
    return run(k.view(), m.view(), neig, opt);
}

/* ‖K·x − λ·M·x‖ / ((‖K‖₁ + λ·‖M‖₁)·‖x‖) of pair j, from the dense matrices. */
double backward_error(const dense_matrix &K, const dense_matrix &M, const run_result &r,
                      int32_t j)
{
    // Formed from the dense matrices and the returned pair alone, so it does not lean on the
    // residuals the analysis reports. Dividing by the length of x makes the value independent of
    // how the mode was normalised.
    double res = 0.0, len = 0.0;
    for (int32_t i = 0; i < K.n; i++) {
        double kx = 0.0, mx = 0.0;
        for (int32_t c = 0; c < K.n; c++) {
            kx += K.at(i, c) * r.mode(c, j);
            mx += M.at(i, c) * r.mode(c, j);
        }
        res += (kx - r.lambda[j] * mx) * (kx - r.lambda[j] * mx);
        len += r.mode(i, j) * r.mode(i, j);
    }
    return std::sqrt(res) / ((norm1(K) + r.lambda[j] * norm1(M)) * std::sqrt(len));
}

/* xᵀ·M·x of mode j. */
double m_norm2(const dense_matrix &M, const run_result &r, int32_t j)
{
    double q = 0.0;
    for (int32_t i = 0; i < M.n; i++)
        for (int32_t c = 0; c < M.n; c++)
            q += r.mode(i, j) * M.at(i, c) * r.mode(c, j);
    return q;
}

/* 1 + the largest j − i of an entry of K or M that is not zero. */
int32_t pattern_width(const dense_matrix &K, const dense_matrix &M)
{
    // The diagonal counts as one, so two diagonal matrices have width 1. Both matrices are looked
    // at, since the band must hold the union of their patterns.
    int32_t widest = 0;
    for (int32_t j = 0; j < K.n; j++)
        for (int32_t i = 0; i < j; i++)
            if (K.at(i, j) != 0.0 || M.at(i, j) != 0.0)
                widest = std::max(widest, j - i);
    return widest + 1;
}

std::vector<int32_t> storages()
{
    // Band storage is always tested; sparse storage joins only where CHOLMOD is built in. Tests
    // that loop over this list therefore still run without it, on the band alone.
    std::vector<int32_t> s = {storage_band};
    if (sparse_available())
        s.push_back(storage_sparse);
    return s;
}

/* ---- the union pattern ------------------------------------------------- */

/* The entries (i, j) of an upper triangle. */
std::set<std::pair<int64_t, int64_t>> entries_of(const csc_view &a)
{
    std::set<std::pair<int64_t, int64_t>> e;
    for (int64_t j = 0; j < a.n; j++) {
        // A null colptr marks a diagonal matrix: n entries (j, j), with rowidx not to be read.
        if (a.colptr == nullptr) {
            e.insert({j, j});
            continue;
        }
        for (int64_t p = a.colptr[j]; p < a.colptr[j + 1]; p++)
            e.insert({a.rowidx[p], j});
    }
    return e;
}

/* Value (i, j), i ≤ j, of an upper triangle; 0 where it has no entry. */
double value_of(const csc_view &a, int64_t i, int64_t j)
{
    if (a.colptr == nullptr)
        return i == j ? a.values[j] : 0.0;
    for (int64_t p = a.colptr[j]; p < a.colptr[j + 1]; p++)
        if (a.rowidx[p] == i)
            return a.values[p];
    return 0.0;
}

struct union_case {
    const char *name;
    upper_csc K, M;
    bool diagonal_m; /* M passed as a diagonal view (colptr NULL) */
};

upper_csc csc(int64_t n, std::vector<int64_t> colptr, std::vector<int64_t> rowidx,
              std::vector<double> values)
{
    return {n, std::move(colptr), std::move(rowidx), std::move(values)};
}

TEST(UnionPattern, HoldsBothPatternsAndEveryDiagonalLast)
{
    // In the first case K lacks (1, 1) and M alone has (1, 3). The union has eight entries: (0,
    // 0), (0, 1), (1, 1), (1, 2), (2, 2), (0, 3), (1, 3), (3, 3). Column 3 reaches up to row 0, so
    // its half-bandwidth is 3 + 1 = 4.
    const union_case cases[] = {
        {"M's entries off K's pattern, K without diagonal (1, 1)",
         csc(4, {0, 1, 2, 4, 6}, {0, 0, 1, 2, 0, 3}, {2, 5, 3, 4, -1, 6}),
         csc(4, {0, 1, 3, 4, 6}, {0, 0, 1, 2, 1, 3}, {1, 0.5, 1, 1, 0.25, 1}), false},
        {"K tridiagonal, M a diagonal view",
         csc(5, {0, 1, 3, 5, 7, 9}, {0, 0, 1, 1, 2, 2, 3, 3, 4}, {4, -1, 4, -1, 4, -1, 4, -1, 4}),
         csc(5, {}, {}, {1, 2, 3, 4, 5}), true},
        {"M without any entry, K with an empty column",
         csc(3, {0, 1, 1, 3}, {0, 0, 2}, {1, 7, 3}), csc(3, {0, 0, 0, 0}, {}, {}), false},
        {"K and M on disjoint patterns, no diagonals at all",
         csc(4, {0, 0, 1, 1, 2}, {0, 1}, {1, 2}), csc(4, {0, 0, 0, 1, 2}, {1, 0}, {3, 4}),
         false},
    };
    for (const union_case &c : cases) {
        SCOPED_TRACE(c.name);
        csc_view K = c.K.view(), M = c.M.view();
        // The null pointers are written out because data() of an empty vector need not be null,
        // and it is the null colptr that tells a diagonal view from compressed columns.
        if (c.diagonal_m)
            M = {c.M.n, nullptr, nullptr, c.M.values.data()};
        sparse_km a;
        ASSERT_EQ(union_pattern(K, M, &a), 1);
        ASSERT_NE(a.m, nullptr);
        // One pattern serves both matrices: am reuses a's colptr and rowidx and differs from ak
        // only in its values.
        const csc_view ak = k_view(a), am = {a.n, a.colptr, a.rowidx, a.m};
        std::set<std::pair<int64_t, int64_t>> want = entries_of(K), got = entries_of(ak);
        for (const auto &e : entries_of(M))
            want.insert(e);
        for (int64_t j = 0; j < K.n; j++)
            want.insert({j, j});
        // Sets ignore order and repetition, so this proves only which entries are present. The
        // loop below checks that rows ascend strictly, which also rules out duplicates.
        EXPECT_EQ(got, want);
        int32_t widest = 0;
        for (int64_t j = 0; j < a.n; j++) {
            // An assertion that stops the test, because the next check reads the last entry of
            // column j; in an empty column that index would belong to the column before it.
            ASSERT_GT(a.colptr[j + 1], a.colptr[j]);
            EXPECT_EQ(a.rowidx[a.colptr[j + 1] - 1], j) << "column " << j;
            for (int64_t p = a.colptr[j] + 1; p < a.colptr[j + 1]; p++)
                EXPECT_LT(a.rowidx[p - 1], a.rowidx[p]) << "column " << j;
            // Rows ascend, so the first entry of a column is the one farthest from the diagonal.
            widest = std::max(widest, static_cast<int32_t>(j - a.rowidx[a.colptr[j]]));
        }
        const int32_t hbw = pattern_half_bandwidth(a);
        EXPECT_EQ(hbw, widest + 1);
        std::vector<double> kb(static_cast<size_t>(a.n) * hbw, 0.0), mb = kb;
        pattern_to_band(a, a.k, hbw, kb.data());
        pattern_to_band(a, a.m, hbw, mb.data());
        for (int64_t j = 0; j < a.n; j++)
            for (int64_t i = 0; i <= j; i++) {
                // value_of returns 0 for an absent entry, so an entry that the union added for the
                // other matrix's sake must hold exactly 0 here.
                EXPECT_EQ(value_of(ak, i, j), value_of(K, i, j)) << i << ", " << j;
                EXPECT_EQ(value_of(am, i, j), value_of(M, i, j)) << i << ", " << j;
                if (j - i < hbw) {
                    // Row i of the band starts at i · hbw with its diagonal. In the first case M's
                    // 0.25 at (1, 3) lands in mb[1 · 4 + 2] = mb[6].
                    EXPECT_EQ(kb[i * hbw + (j - i)], value_of(K, i, j)) << i << ", " << j;
                    EXPECT_EQ(mb[i * hbw + (j - i)], value_of(M, i, j)) << i << ", " << j;
                }
            }
        sparse_km_free(&a);
    }
}

TEST(UnionPattern, EachFailedAllocationLeavesNothingHeld)
{
    const upper_csc K = upper_of(grid_laplacian(3, 3)), M = upper_of(random_diagonal(9, 4));
    // Each k from 1 to 4 must make the call fail, which holds only while union_pattern needs at
    // least four allocations. If it comes to need fewer, this bound has to follow.
    for (int k = 1; k <= 4; k++) {
        SCOPED_TRACE(k);
        const int64_t live = alloc_live_count();
        sparse_km a;
        alloc_fail_at(k);
        EXPECT_EQ(union_pattern(K.view(), M.view(), &a), 0);
        // Switched off before the checks, so that no later allocation meets the armed failure.
        alloc_fail_at(0);
        EXPECT_EQ(a.colptr, nullptr);
        EXPECT_EQ(a.k, nullptr);
        EXPECT_EQ(alloc_live_count(), live);
    }
}

/* ---- the analysis against the dense reference -------------------------- */

struct pencil_case {
    const char *name;
    dense_matrix K, M;
    int32_t neig;
};

std::vector<pencil_case> definite_pencils()
{
    // K and M of a case must have the same order, hence 42 rows of M for the 7 × 6 grid. The last
    // case asks for all 12 pairs of order 12, the full spectrum with no eigenvalue left above it.
    return {
        {"random sparse K, random sparse M", random_spd(60, 0.08, 11, 0.5),
         random_spd(60, 0.05, 12, 1.0), 6},
        {"random sparse K, diagonal M", random_spd(50, 0.1, 21, 0.2), random_diagonal(50, 22),
         5},
        {"grid Laplacian, consistent-like M", grid_laplacian(7, 6), random_spd(42, 0.06, 31, 2.0),
         8},
        {"dense K, diagonal M", random_spd(12, 1.0, 41, 0.1), random_diagonal(12, 0), 12},
    };
}

TEST(MatrixAnalysis, AgreesWithDenseEigenvaluesInEitherStorage)
{
    for (const pencil_case &c : definite_pencils())
        for (int32_t storage : storages())
            for (int32_t mass : {0, 1}) {
                SCOPED_TRACE(::testing::Message() << c.name << ", storage " << storage
                                                  << ", mass_normalise " << mass);
                const std::vector<double> ref = dense_finite_eigenvalues(c.K, c.M);
                const run_result r = run(c.K, c.M, c.neig, options_for(storage, 1, mass));
                ASSERT_EQ(r.nconv, c.neig);
                EXPECT_EQ(r.info.status, status_converged);
                EXPECT_EQ(r.info.storage, storage);
                EXPECT_EQ(r.info.nred, c.K.n);
                // By Sylvester's law of inertia, the negative pivots of K − σM count the
                // eigenvalues below σ. Equality with nconv, together with a shift above the last
                // returned λ, means that no eigenvalue in between was missed.
                EXPECT_EQ(r.info.sturm, r.nconv) << "Sturm count below the shift";
                EXPECT_GT(r.info.sturm_shift, r.lambda[r.nconv - 1]);
                EXPECT_GT(r.info.passes, 0);
                EXPECT_GT(r.info.factor_entries, 0.0);
                for (int32_t j = 0; j < r.nconv; j++) {
                    SCOPED_TRACE(j);
                    EXPECT_NEAR(r.lambda[j], ref[j], 1e-10 * ref[j]);
                    EXPECT_LE(backward_error(c.K, c.M, r, j), 1e-8);
                    EXPECT_LE(r.residual[j], 1e-8);
                    double len = 0.0;
                    for (int32_t i = 0; i < c.K.n; i++)
                        len += r.mode(i, j) * r.mode(i, j);
                    // The normalisation follows the option: xᵀ·M·x = 1 when asked for, otherwise a
                    // Euclidean length of 1.
                    EXPECT_NEAR(mass != 0 ? m_norm2(c.M, r, j) : len, 1.0, 1e-12);
                }
            }
}

TEST(MatrixAnalysis, SingularMassGivesOnlyItsFinitePairs)
{
    struct singular_case {
        const char *name;
        dense_matrix M;
        int32_t nmass; /* rows with a positive diagonal of M */
    };
    /* Rank 2 with a positive diagonal everywhere: M = u·uᵀ + v·vᵀ. */
    dense_matrix low_rank = zeros(20);
    // u has the entries 1 + 0.1·i and v the entries cos(i). The diagonal is at least u² ≥ 1, so no
    // row looks massless although 18 of the 20 eigenvalues are infinite.
    for (int32_t i = 0; i < 20; i++)
        for (int32_t j = 0; j < 20; j++)
            low_rank.at(i, j) = (1.0 + 0.1 * i) * (1.0 + 0.1 * j) + std::cos(i) * std::cos(j);
    const singular_case cases[] = {
        {"diagonal M, four rows without mass", random_diagonal(20, 5, {0, 3, 7, 19}), 16},
        {"M of rank 2", low_rank, 20},
    };
    const dense_matrix K = random_spd(20, 0.2, 51, 0.5);
    for (const singular_case &c : cases)
        for (int32_t storage : storages()) {
            SCOPED_TRACE(::testing::Message() << c.name << ", storage " << storage);
            const std::vector<double> ref = dense_finite_eigenvalues(K, c.M);
            // All 20 pairs are asked for and fewer must come back: 16 with the diagonal M, 2 with
            // the M of rank 2. In the second case nmass is still 20, so it is only an upper bound
            // on the finite pairs.
            const run_result r = run(K, c.M, 20, options_for(storage));
            EXPECT_EQ(r.info.nmass, c.nmass);
            ASSERT_EQ(r.nconv, static_cast<int32_t>(ref.size()));
            for (int32_t j = 0; j < r.nconv; j++) {
                EXPECT_NEAR(r.lambda[j], ref[j], 1e-9 * ref[j]) << j;
                EXPECT_LE(backward_error(K, c.M, r, j), 1e-8) << j;
            }
        }
}

TEST(MatrixAnalysis, BandAndSparseStorageAgree)
{
    if (!sparse_available())
        GTEST_SKIP() << "built without CHOLMOD";
    for (const pencil_case &c : definite_pencils()) {
        SCOPED_TRACE(c.name);
        const run_result band = run(c.K, c.M, c.neig, options_for(storage_band));
        const run_result sparse = run(c.K, c.M, c.neig, options_for(storage_sparse));
        const run_result automatic = run(c.K, c.M, c.neig, options_for(storage_auto));
        ASSERT_EQ(band.nconv, c.neig);
        ASSERT_EQ(sparse.nconv, c.neig);
        EXPECT_EQ(automatic.info.storage, storage_sparse) << "auto is sparse with CHOLMOD";
        // Compared exactly: the automatic choice must run the same computation as the explicit
        // one, not merely arrive close to it.
        EXPECT_EQ(automatic.lambda, sparse.lambda);
        EXPECT_EQ(band.info.hbw, pattern_width(c.K, c.M));
        for (int32_t j = 0; j < c.neig; j++) {
            EXPECT_NEAR(band.lambda[j], sparse.lambda[j], 1e-10 * sparse.lambda[j]) << j;
            /* The same mode up to its sign. */
            double dot = 0.0;
            // A plain dot product suffices because mass_normalise is 0 here and both modes have
            // length 1: the same mode gives +1 or −1. Within a repeated eigenvalue the two
            // storages could return different vectors, and this check would not hold.
            for (int32_t i = 0; i < c.K.n; i++)
                dot += band.mode(i, j) * sparse.mode(i, j);
            EXPECT_NEAR(std::fabs(dot), 1.0, 1e-8) << j;
        }
    }
}

TEST(MatrixAnalysis, ResultsAreTheSameBitsForEveryThreadCount)
{
    const dense_matrix K = grid_laplacian(30, 20), M = random_spd(600, 0.004, 61, 1.0);
    for (int32_t storage : storages()) {
        SCOPED_TRACE(storage);
        const run_result one = run(K, M, 12, options_for(storage, 1));
        ASSERT_EQ(one.nconv, 12);
        for (int32_t threads : {2, 8}) {
            const run_result r = run(K, M, 12, options_for(storage, threads));
            // The analysis may use fewer threads than allowed, but not more.
            EXPECT_GE(r.info.threads, 1);
            EXPECT_LE(r.info.threads, threads);
            ASSERT_EQ(r.nconv, one.nconv) << threads;
            // memcmp rather than a tolerance: a sum whose order depended on the thread count would
            // differ in the last bits and fail here.
            EXPECT_EQ(std::memcmp(r.lambda.data(), one.lambda.data(),
                                  sizeof(double) * one.lambda.size()),
                      0)
                << threads;
            EXPECT_EQ(std::memcmp(r.modes.data(), one.modes.data(),
                                  sizeof(double) * one.modes.size()),
                      0)
                << threads;
        }
    }
}

TEST(MatrixAnalysis, NeigBeyondTheOrderAndNeigZero)
{
    const dense_matrix K = random_spd(7, 0.5, 71, 0.5), M = random_spd(7, 0.5, 72, 1.0);
    const std::vector<double> ref = dense_finite_eigenvalues(K, M);
    for (int32_t storage : storages()) {
        SCOPED_TRACE(storage);
        const run_result all = run(K, M, 30, options_for(storage));
        ASSERT_EQ(all.nconv, 7);
        for (int32_t j = 0; j < 7; j++)
            EXPECT_NEAR(all.lambda[j], ref[j], 1e-10 * ref[j]) << j;
        const run_result none = run(K, M, 0, options_for(storage));
        EXPECT_EQ(none.nconv, 0);
        EXPECT_EQ(none.info.status, status_no_vectors);
    }
}

TEST(MatrixAnalysis, RefusedStiffnessGivesItsRowInTheCallersOrder)
{
    /* Tridiagonal K whose row 3 has a negative diagonal: the rows eliminated
     * before it are positive in any order, so row 3 is the one refused. */
    dense_matrix K = zeros(8);
    for (int32_t i = 0; i < 8; i++) {
        K.at(i, i) = i == 3 ? -5.0 : 4.0;
        if (i + 1 < 8)
            K.at(i, i + 1) = K.at(i + 1, i) = -1.0;
    }
    for (int32_t storage : storages()) {
        SCOPED_TRACE(storage);
        const int64_t live = alloc_live_count();
        const run_result r = run(K, random_diagonal(8, 3), 2, options_for(storage));
        EXPECT_EQ(r.nconv, 0);
        EXPECT_EQ(r.info.status, status_not_positive_definite);
        EXPECT_EQ(r.info.refused_row, 3);
        // Only the sign is checked, as the value depends on the elimination order: −5 if row 3
        // goes first, about −5.27 after rows 0, 1 and 2 (−5 − 1/3.733).
        EXPECT_LT(r.info.pivot, 0.0);
        EXPECT_EQ(alloc_live_count(), live);
    }
}

TEST(MatrixAnalysis, EveryFailedAllocationReleasesEverything)
{
    const dense_matrix K = random_spd(40, 0.1, 81, 0.5), M = random_spd(40, 0.05, 82, 1.0);
    const dense_matrix D = random_diagonal(40, 83);
    for (const dense_matrix *mass : {&M, &D})
        for (int32_t storage : storages()) {
            const run_result ref = run(K, *mass, 4, options_for(storage));
            ASSERT_EQ(ref.nconv, 4);
            int k = 1;
            // No upper limit is set: k grows until a run finishes without reaching its k-th
            // allocation, so new allocations in the analysis are covered without a change here.
            for (;; k++) {
                SCOPED_TRACE(::testing::Message() << "storage " << storage << ", allocation "
                                                  << k);
                const int64_t live = alloc_live_count();
                alloc_fail_at(k);
                const run_result r = run(K, *mass, 4, options_for(storage));
                const bool reached = failure_reached(k);
                EXPECT_EQ(alloc_live_count(), live);
                if (!reached) {
                    // With no failure met, the run must repeat the reference bit for bit, which
                    // also shows that the failed runs before it left no trace in later ones.
                    EXPECT_EQ(r.lambda, ref.lambda) << "a run without failure";
                    break;
                }
                /* A failure the analysis can work around leaves the pairs
                 * (CHOLMOD may order the pattern otherwise); any other ends it
                 * with nothing. */
                if (r.nconv == 0) {
                    EXPECT_EQ(r.info.status, status_no_memory);
                    continue;
                }
                ASSERT_EQ(r.nconv, ref.nconv);
                for (int32_t j = 0; j < r.nconv; j++)
                    EXPECT_NEAR(r.lambda[j], ref.lambda[j], 1e-10 * ref.lambda[j]);
            }
            // The loop must have failed at least five allocations in turn; had the failures never
            // reached the analysis, it would have ended at k = 1 having tested nothing.
            EXPECT_GT(k, 5) << "the run makes its allocations";
        }
}

TEST(MatrixAnalysis, InterruptEndsTheAnalysisWithNothingHeld)
{
    const dense_matrix K = grid_laplacian(12, 10), M = random_diagonal(120, 91);
    for (int32_t storage : storages())
        for (int32_t yes_from : {1, 2}) {
            SCOPED_TRACE(::testing::Message() << "storage " << storage << ", yes from "
                                              << yes_from);
            const int64_t live = alloc_live_count();
            scripted_poll poll(yes_from);
            const run_result r = run(K, M, 5, options_for(storage));
            EXPECT_EQ(r.nconv, 0);
            EXPECT_EQ(r.info.status, status_interrupted);
            EXPECT_EQ(alloc_live_count(), live);
            // The poll has to be asked again after a first no, so with yes_from = 2 the analysis
            // is stopped at a later point than with 1.
            EXPECT_GE(poll.asked(), yes_from);
        }
}

} // namespace
