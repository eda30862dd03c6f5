/* The fast kernels against the literal routines of tests/eigen/reference:
 * the same inputs must give the same bytes, the same results and the same
 * notify sequence, for every team size, for chunks of interrupt_work (as
 * in the module) and of a few thousand units (many chunks in small
 * problems), and with the interrupt meter asking a poll that says no. */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "base/base.h"
#include "base/thread_team.h"
#include "eigen/eigen.h"
#include "eigen/reference/reference.h"
#include "support/capture.h"
#include "support/chunk_work.h"
#include "support/scripted_poll.h"

using namespace torvak;

namespace {

/* The literal routine's result for a cause: 1 finished, 0 refused (or no
 * rows, or interrupted), −1 memory or every vector removed. */
int32_t result_code(int32_t cause)
{
    switch (cause) {
    case solver_done: return 1;
    case solver_refused:
    case solver_no_rows:
    case solver_interrupted: return 0;
    default: return -1;
    }
}

const double nan_value = std::numeric_limits<double>::quiet_NaN();
/* What a kernel leaves where it writes nothing. */
const double untouched_value = -7.5e300;
const int32_t team_sizes[] = {1, 2, 3, 8};
/* The work of a chunk: interrupt_work, and few enough units that the
 * small problems below have many chunks of a row or a few each. */
const int64_t chunk_units[] = {0, 1 << 12};

/* A meter one unit short of a question: the poll is asked after the first
 * chunk of a kernel, whatever its size. */
const int64_t meter_start = interrupt_work - 1;

typedef std::vector<double> doubles;

bool same_bytes(const doubles &a, const doubles &b)
{
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

/* Random symmetric band matrix, diagonally dominant (so positive definite)
 * when `dominant`; positions beyond the last column hold 1e300 so that a read
 * of them would show. */
doubles random_band(std::mt19937_64 &gen, int32_t n, int32_t hbw, bool dominant)
{
    std::uniform_real_distribution<double> off(-1.0, 1.0);
    doubles a(static_cast<size_t>(n) * hbw, 0.0), row_abs(n, 0.0);
    for (int32_t i = 0; i < n; i++)
        for (int32_t d = 1; d < hbw; d++) {
            double &v = a[static_cast<size_t>(i) * hbw + d];
            if (i + d >= n) {
                v = 1e300;
                continue;
            }
            v = off(gen);
            row_abs[i] += std::fabs(v);
            row_abs[i + d] += std::fabs(v);
        }
    for (int32_t i = 0; i < n; i++)
        a[static_cast<size_t>(i) * hbw] = dominant ? row_abs[i] + 0.5 + 0.25 * off(gen) : off(gen);
    return a;
}

doubles random_block(std::mt19937_64 &gen, int32_t n, int32_t m)
{
    std::uniform_real_distribution<double> value(-2.0, 2.0);
    doubles x(static_cast<size_t>(n) * m);
    for (double &v : x)
        v = value(gen);
    return x;
}

struct shape {
    int32_t n, hbw, m;
};

/* Orders 1, 2, small, a few hundred and beyond the row blocks of a kernel
 * (so that a partition has several parts and part boundaries fall inside
 * the band); half bandwidths 1, 2 and beyond the order; no vector, one,
 * more vectors than rows, and widths that leave every tile remainder. The
 * last one is cut into several chunks of interrupt_work too: three of the
 * block product, two of each sweep of the substitution. */
const shape shapes[] = {{1, 1, 1},   {1, 3, 2},    {2, 1, 3},    {2, 2, 0},   {2, 2, 5},
                        {3, 2, 2},   {5, 8, 3},    {7, 2, 9},    {9, 4, 1},   {40, 5, 15},
                        {64, 12, 7}, {257, 1, 4},  {300, 20, 11}, {311, 33, 17}, {400, 2, 20},
                        {260, 300, 8}, {2051, 7, 5}, {3000, 150, 40}};

std::string name(const shape &s, int32_t threads)
{
    return "n " + std::to_string(s.n) + " hbw " + std::to_string(s.hbw) + " m " +
           std::to_string(s.m) + " threads " + std::to_string(threads);
}

std::string name(const shape &s, int32_t threads, int64_t units)
{
    return name(s, threads) + " chunk " + (units > 0 ? std::to_string(units) : "interrupt_work");
}

TEST(Differential, BlockAndVectorProducts)
{
    std::mt19937_64 gen(11);
    for (const shape &s : shapes) {
        doubles a = random_band(gen, s.n, s.hbw, false);
        doubles x = random_block(gen, s.n, s.m);
        if (s.n * s.m > 3)
            x[3] = nan_value; /* one NaN spreads through its band */
        doubles expected(x.size(), -7.0);
        reference_band_block_product(a.data(), x.data(), expected.data(), s.n, s.hbw, s.m);
        std::vector<doubles> literal(s.m, doubles(s.n));
        for (int32_t j = 0; j < s.m; j++)
            for (int32_t i = 0; i < s.n; i++)
                literal[j][i] = reference_band_row_sum(a.data(), x.data(), s.n, s.hbw, s.m, i, j);
        for (int64_t units : chunk_units)
            for (int32_t threads : team_sizes) {
                const chunk_work_scope cut(units);
                const std::string what = name(s, threads, units);
                const team_guard t(thread_team_start(threads));
                scripted_poll never(0);
                int64_t meter = meter_start;
                doubles y(x.size(), -9.0);
                EXPECT_EQ(
                    band_block_product(a.data(), x.data(), y.data(), s.n, s.hbw, s.m, t.get(),
                                       &meter),
                    1)
                    << what;
                EXPECT_TRUE(same_bytes(y, expected)) << what;
                EXPECT_TRUE(s.m == 0 || never.asked() > 0) << what;
                for (int32_t j = 0; j < s.m; j++) {
                    doubles rows(s.n, -9.0);
                    meter = meter_start;
                    EXPECT_EQ(band_vector_product(a.data(), x.data(), rows.data(), s.n, s.hbw,
                                                  s.m, j, t.get(), &meter),
                              1)
                        << what;
                    EXPECT_TRUE(same_bytes(rows, literal[j])) << what << " vector " << j;
                }
                EXPECT_EQ(never.asked_off_thread(), 0) << what;
            }
    }
}

/* The measures of computed pairs, which sum the products of a tile of
 * vectors as they are formed, against the literal row sums one vector at a
 * time: the backward errors and spreads as backward_error and
 * error_spread give them from whole products, the M-inner products in
 * ascending row order, byte for byte; entries of G below the diagonal and
 * results beyond count untouched. M of the half bandwidth given, narrower
 * or diagonal; count below m leaves vectors out. */
TEST(Differential, PairResidualsAndGramOfTheSums)
{
    struct pair_shape {
        int32_t n, hbw_k, hbw_m, m, count;
    };
    const pair_shape cases[] = {{1, 1, 1, 1, 1},   {2, 3, 1, 3, 3},     {5, 8, 8, 3, 2},
                                {9, 4, 2, 11, 11}, {40, 5, 5, 15, 15},  {64, 12, 1, 7, 7},
                                {300, 20, 20, 10, 10}, {311, 33, 9, 17, 13}, {2051, 7, 7, 5, 5}};
    std::mt19937_64 gen(17);
    for (const pair_shape &c : cases) {
        const doubles K = random_band(gen, c.n, c.hbw_k, false);
        const doubles M = random_band(gen, c.n, c.hbw_m, true);
        const doubles X = random_block(gen, c.n, c.m);
        doubles lambda(c.m);
        for (int32_t j = 0; j < c.m; j++)
            lambda[j] = 0.25 + 1.5 * j - (j == 1 ? 4.0 : 0.0); /* one negative */
        const double norm_k = band_norm1(K.data(), c.n, c.hbw_k);
        const double norm_m = band_norm1(M.data(), c.n, c.hbw_m);
        doubles residual(c.m, untouched_value), spread(c.m, untouched_value);
        doubles G(static_cast<size_t>(c.m) * c.m, untouched_value);
        for (int32_t j = 0; j < c.count; j++) {
            doubles kx(c.n), mx(c.n);
            for (int32_t i = 0; i < c.n; i++) {
                kx[i] = reference_band_row_sum(K.data(), X.data(), c.n, c.hbw_k, c.m, i, j);
                mx[i] = reference_band_row_sum(M.data(), X.data(), c.n, c.hbw_m, c.m, i, j);
            }
            residual[j] = backward_error(kx.data(), mx.data(), X.data(), c.n, c.m, j,
                                         lambda[j], norm_k, norm_m);
            spread[j] = error_spread(kx.data(), mx.data(), X.data(), c.n, c.m, j, lambda[j]);
            for (int32_t i = 0; i <= j; i++)
                G[static_cast<size_t>(j) * c.count + i] =
                    reference_m_inner_product(X.data(), M.data(), c.n, c.hbw_m, c.m, i, j);
        }
        for (int64_t units : chunk_units) {
            const chunk_work_scope cut(units);
            const std::string what = "n " + std::to_string(c.n) + " hbw " +
                                     std::to_string(c.hbw_k) + "/" + std::to_string(c.hbw_m) +
                                     " count " + std::to_string(c.count) + " chunk " +
                                     std::to_string(units);
            scripted_poll never(0);
            int64_t meter = meter_start;
            doubles got(c.m, untouched_value), got_spread(c.m, untouched_value);
            EXPECT_EQ(pair_residuals(K.data(), M.data(), c.n, c.hbw_k, c.hbw_m, X.data(), c.m,
                                     lambda.data(), c.count, got.data(), nullptr, &meter,
                                     got_spread.data()),
                      1)
                << what;
            EXPECT_TRUE(same_bytes(got, residual)) << what;
            EXPECT_TRUE(same_bytes(got_spread, spread)) << what;
            meter = meter_start;
            doubles gram(G.size(), untouched_value);
            EXPECT_EQ(m_gram_upper(M.data(), c.n, c.hbw_m, X.data(), c.m, c.count, gram.data(),
                                   &meter),
                      1)
                << what;
            EXPECT_TRUE(same_bytes(gram, G)) << what;
            EXPECT_GT(never.asked(), 0) << what;
        }
    }
}

/* The 1-norm, four columns side by side, against the literal column sums:
 * the same bytes on every shape (positions beyond the last column hold
 * 1e300, which a read would show), and a NaN column counts as it does one
 * column at a time (a later larger sum replaces it, a smaller one not). */
TEST(Differential, BandNorm1)
{
    std::mt19937_64 gen(19);
    for (const shape &s : shapes)
        for (int32_t nan_column : {-1, s.n / 2}) {
            doubles a = random_band(gen, s.n, s.hbw, false);
            if (nan_column >= 0)
                a[static_cast<size_t>(nan_column) * s.hbw] = nan_value;
            const double want = reference_band_norm1(a.data(), s.n, s.hbw);
            const double got = band_norm1(a.data(), s.n, s.hbw);
            EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0)
                << name(s, 1) << " NaN column " << nan_column << ": " << got << " " << want;
        }
}

TEST(Differential, SubstitutionBytesAndNotifySequence)
{
    std::mt19937_64 gen(12);
    for (const shape &s : shapes) {
        doubles u = random_band(gen, s.n, s.hbw, true);
        ASSERT_EQ(reference_band_cholesky(u.data(), s.n, s.hbw, pivot_ratio), 1) << name(s, 0);
        doubles b = random_block(gen, s.n, s.m);
        if (s.n * s.m > 1)
            b[b.size() - 1] = nan_value;
        const doubles b_before = b;
        doubles expected(b.size(), -7.0);
        std::vector<notify_event> expected_events;
        {
            notify_capture events;
            reference_band_substitute(u.data(), b.data(), expected.data(), s.n, s.hbw, s.m);
            expected_events = events.list();
        }
        for (int64_t units : chunk_units)
            for (int32_t threads : team_sizes) {
                const chunk_work_scope cut(units);
                const std::string what = name(s, threads, units);
                const team_guard t(thread_team_start(threads));
                scripted_poll never(0);
                int64_t meter = meter_start;
                doubles x(b.size(), -9.0);
                notify_capture events;
                EXPECT_EQ(band_substitute(u.data(), b.data(), x.data(), s.n, s.hbw, s.m, t.get(),
                                          &meter),
                          1)
                    << what;
                EXPECT_TRUE(same_bytes(x, expected)) << what;
                EXPECT_TRUE(same_bytes(b, b_before)) << what;
                EXPECT_TRUE(events.list() == expected_events) << what;
                EXPECT_TRUE(s.m == 0 || never.asked() > 0) << what;
                EXPECT_EQ(never.asked_off_thread(), 0) << what;
            }
    }
}

/* The factorisation on a copy: result, every byte of the array and the
 * notify sequence agree with the literal routine. */
void expect_same_cholesky(const doubles &a, int32_t n, int32_t hbw, int32_t expected_result,
                          const std::string &what)
{
    doubles expected = a;
    std::vector<notify_event> expected_events;
    {
        notify_capture events;
        EXPECT_EQ(reference_band_cholesky(expected.data(), n, hbw, pivot_ratio), expected_result)
            << what;
        expected_events = events.list();
    }
    for (int32_t threads : team_sizes) {
        const team_guard t(thread_team_start(threads));
        doubles u = a;
        notify_capture events;
        EXPECT_EQ(band_cholesky(u.data(), n, hbw, pivot_ratio, t.get()), expected_result) << what;
        EXPECT_TRUE(same_bytes(u, expected)) << what << " threads " << threads;
        EXPECT_TRUE(events.list() == expected_events) << what << " threads " << threads;
    }
}

TEST(Differential, CholeskyAcceptedAndRefused)
{
    std::mt19937_64 gen(13);
    /* Wide rows, 300 and more entries (the loop interchange of a row over
     * long and short ranges of k). */
    const shape wide[] = {{700, 301, 0}, {650, 520, 0}};
    for (const shape &s : shapes)
        expect_same_cholesky(random_band(gen, s.n, s.hbw, true), s.n, s.hbw, 1, name(s, 0));
    for (const shape &s : wide)
        expect_same_cholesky(random_band(gen, s.n, s.hbw, true), s.n, s.hbw, 1, name(s, 0));

    /* Refusals at several rows: a NaN, a negative and a collapsed pivot. */
    const int32_t n = 120, hbw = 9;
    doubles base = random_band(gen, n, hbw, true);
    doubles with_nan = base, negative = base, collapsed = base, first = base;
    with_nan[static_cast<size_t>(37) * hbw] = nan_value;
    negative[static_cast<size_t>(80) * hbw] = -1.0;
    collapsed[static_cast<size_t>(100) * hbw] = 1e-12; /* far below 1e-8 of the others */
    first[0] = 0.0;
    expect_same_cholesky(with_nan, n, hbw, 0, "NaN pivot on row 37");
    expect_same_cholesky(negative, n, hbw, 0, "negative pivot on row 80");
    expect_same_cholesky(collapsed, n, hbw, 0, "collapsed pivot on row 100");
    expect_same_cholesky(first, n, hbw, 0, "zero first pivot");
    doubles diagonal = random_band(gen, 50, 1, true);
    diagonal[20] = -2.0;
    expect_same_cholesky(diagonal, 50, 1, 0, "half bandwidth 1, negative row 20");
    doubles wide_refused = random_band(gen, 600, 400, true);
    wide_refused[static_cast<size_t>(450) * 400] = -1.0;
    expect_same_cholesky(wide_refused, 600, 400, 0, "wide band, negative row 450");
}

struct gram_schmidt_case {
    const char *name;
    int32_t n, hbw, m;
    /* Changes the random M and X so that vectors are lost. */
    void (*shape_input)(doubles &M, doubles &X, int32_t n, int32_t hbw, int32_t m);
};

void no_change(doubles &, doubles &, int32_t, int32_t, int32_t) {}

/* Vector 3 repeats vector 1: its orthogonalised M-norm is rounding residue. */
void duplicate(doubles &, doubles &X, int32_t n, int32_t, int32_t m)
{
    for (int32_t r = 0; r < n; r++)
        X[static_cast<size_t>(r) * m + 3] = X[static_cast<size_t>(r) * m + 1];
}

/* M diagonal with zeros on the even rows, vector 2 zero on the odd rows:
 * its M-norm is exactly zero, it is removed and the others start again. */
void zero_rows(doubles &M, doubles &X, int32_t n, int32_t hbw, int32_t m)
{
    for (int32_t r = 0; r < n; r++) {
        for (int32_t d = 1; d < hbw; d++)
            M[static_cast<size_t>(r) * hbw + d] = 0.0;
        M[static_cast<size_t>(r) * hbw] = r % 2 == 0 ? 0.0 : 1.0 + r;
        if (r % 2 == 1)
            X[static_cast<size_t>(r) * m + 2] = 0.0;
    }
}

/* M zero: every vector is removed. */
void zero_mass(doubles &M, doubles &, int32_t, int32_t, int32_t)
{
    for (double &v : M)
        v = 0.0;
}

/* A NaN in vector 1 makes its norm NaN: removed, as is every vector that
 * takes a coefficient from it. */
void nan_entry(doubles &, doubles &X, int32_t n, int32_t, int32_t m)
{
    X[static_cast<size_t>(n / 2) * m + 1] = nan_value;
}

const gram_schmidt_case gram_schmidt_cases[] = {
    {"random", 300, 20, 11, no_change},   {"random, many vectors", 40, 5, 25, no_change},
    {"one row", 1, 3, 2, no_change},      {"two rows, hbw 1", 2, 1, 3, no_change},
    {"no vector", 10, 3, 0, no_change},   {"duplicated vector", 200, 9, 6, duplicate},
    {"zero M rows", 150, 4, 5, zero_rows}, {"zero M", 30, 3, 4, zero_mass},
    {"NaN entry", 90, 6, 4, nan_entry},   {"rows in several blocks", 2100, 5, 6, no_change}};

TEST(Differential, GramSchmidtWithRemovals)
{
    std::mt19937_64 gen(14);
    for (const gram_schmidt_case &c : gram_schmidt_cases) {
        doubles M = random_band(gen, c.n, c.hbw, true);
        doubles X = random_block(gen, c.n, c.m);
        c.shape_input(M, X, c.n, c.hbw, c.m);
        const size_t rsize = static_cast<size_t>(c.m) * (c.m + 1) / 2 + 1;
        doubles expected_x = X, expected_r(rsize, -7.0);
        int32_t expected_count = c.m;
        reference_m_gram_schmidt(expected_x.data(), M.data(), expected_r.data(), c.n, c.hbw,
                                 &expected_count);
        /* With and without the block of row sums formed once for all vectors. */
        for (int64_t units : chunk_units)
            for (int32_t threads : team_sizes) {
                for (bool block : {false, true}) {
                    const chunk_work_scope cut(units);
                    const std::string what = std::string(c.name) + " threads " +
                                             std::to_string(threads) + " block " +
                                             std::to_string(block) + " chunk " +
                                             std::to_string(units);
                    const team_guard t(thread_team_start(threads));
                    scripted_poll never(0);
                    int64_t meter = meter_start;
                    doubles x = X, r(rsize, -7.0), work(c.n);
                    doubles Y(static_cast<size_t>(c.n) * c.m + 1, -7.0);
                    int32_t count = c.m;
                    EXPECT_EQ(m_gram_schmidt(x.data(), M.data(), r.data(), work.data(), c.n,
                                             c.hbw, &count, t.get(), block ? Y.data() : nullptr,
                                             &meter),
                              1)
                        << what;
                    EXPECT_EQ(count, expected_count) << what;
                    EXPECT_TRUE(same_bytes(x, expected_x)) << what;
                    EXPECT_TRUE(same_bytes(r, expected_r)) << what;
                    EXPECT_TRUE(c.m == 0 || never.asked() > 0) << what;
                    EXPECT_EQ(never.asked_off_thread(), 0) << what;
                }
            }
    }
}

struct solve_case {
    const char *name;
    int32_t n, hbw, neig, limit;
    bool removal; /* M zero but for a 1 on the diagonal of row 1 */
};

const solve_case solve_cases[] = {
    {"random, converges", 200, 8, 4, 10000, false},
    {"random, stopped by the limit", 150, 6, 5, 6, false},
    {"more vectors than rows", 3, 2, 5, 200, false},
    {"one row", 1, 2, 2, 50, false},
    {"removal in the second pass", 4, 2, 2, 10000, true},
    {"no vector", 20, 3, 0, 10, false},
    {"wide band", 120, 40, 6, 300, false},
    {"rows in several blocks", 1100, 4, 3, 30, false},
    /* the block product alone more than interrupt_work: the poll is asked
     * inside the kernels, several times a pass */
    {"passes of several chunks", 2400, 90, 40, 2, false}};

/* The whole solve against the literal one; the cases also check that they
 * reach their paths: one stops by the limit, one loses a vector, one ends
 * with every vector lost. */
TEST(Differential, InverseIterationWholeRun)
{
    std::mt19937_64 gen(15);
    const size_t cases = sizeof solve_cases / sizeof solve_cases[0];
    int32_t results[cases], iterations[cases], nconvs[cases], questions[cases];
    for (size_t k = 0; k < cases; k++) {
        const solve_case &c = solve_cases[k];
        doubles K = random_band(gen, c.n, c.hbw, true);
        doubles M = random_band(gen, c.n, c.hbw, true);
        if (c.removal) {
            for (double &v : M)
                v = 0.0;
            M[static_cast<size_t>(1) * c.hbw] = 1.0;
        }
        const size_t count = c.neig > 0 ? c.neig : 1;
        const size_t size = static_cast<size_t>(c.n) * count;
        doubles expected_lambda(count, -7.0), expected_modes(size, -7.0);
        iterations[k] = c.limit;
        nconvs[k] = -5;
        results[k] = reference_inverse_iteration(K.data(), M.data(), c.n, c.hbw, c.hbw, c.neig,
                                                 &iterations[k], 1e-8, &nconvs[k],
                                                 expected_lambda.data(), expected_modes.data());
        for (int64_t units : chunk_units)
            for (int32_t threads : {0, 1, 2, 3, 8}) {
                const chunk_work_scope cut(units);
                const std::string what = std::string(c.name) + " threads " +
                                         std::to_string(threads) + " chunk " +
                                         std::to_string(units);
                scripted_poll never(0);
                doubles lambda(count, -7.0), modes(size, -7.0);
                int32_t iteration = c.limit, nconv = -5;
                const int64_t live = alloc_live_count();
                const int32_t result = result_code(
                    inverse_iteration(K.data(), M.data(), c.n, c.hbw, c.hbw, c.neig, &iteration,
                                      1e-8, &nconv, lambda.data(), modes.data(), threads));
                EXPECT_EQ(alloc_live_count(), live) << what;
                EXPECT_EQ(result, results[k]) << what;
                EXPECT_EQ(iteration, iterations[k]) << what;
                EXPECT_EQ(nconv, nconvs[k]) << what;
                EXPECT_TRUE(same_bytes(lambda, expected_lambda)) << what;
                EXPECT_TRUE(same_bytes(modes, expected_modes)) << what;
                EXPECT_EQ(never.asked_off_thread(), 0) << what;
                questions[k] = never.asked();
            }
    }
    EXPECT_EQ(results[0], 1);
    EXPECT_GT(iterations[0], 0);
    EXPECT_EQ(nconvs[0], 4);
    EXPECT_EQ(iterations[1], -7); /* stopped by the limit */
    EXPECT_EQ(iterations[2], -201);
    EXPECT_EQ(nconvs[2], 3);
    /* Converged with one vector of two: the other was removed. */
    EXPECT_EQ(results[4], 1);
    EXPECT_GT(iterations[4], 0);
    EXPECT_EQ(nconvs[4], 1);
    EXPECT_EQ(results[5], -1);
    /* Stopped by the limit after three passes, with questions inside them. */
    EXPECT_EQ(iterations[8], -3);
    EXPECT_GT(questions[8], 2 * 3);
}

/* Every way out of a threaded solve releases what it obtained, the team
 * included (a thread left running would fail the sanitizer run). */
TEST(Differential, ThreadedSolveReleasesOnMemoryFailure)
{
    std::mt19937_64 gen(16);
    doubles K = random_band(gen, 60, 5, true), M = random_band(gen, 60, 5, true);
    for (int fail = 1; fail <= 2; fail++) {
        doubles lambda(3, 0.0), modes(180, 0.0);
        int32_t iteration = 100, nconv = -5;
        const int64_t live = alloc_live_count();
        alloc_fail_at(fail);
        EXPECT_EQ(inverse_iteration(K.data(), M.data(), 60, 5, 5, 3, &iteration, 1e-8, &nconv,
                                    lambda.data(), modes.data(), 3),
                  solver_no_memory)
            << fail;
        alloc_fail_at(0);
        EXPECT_EQ(alloc_live_count(), live) << fail;
        EXPECT_EQ(nconv, 0);
        EXPECT_EQ(iteration, 100);
    }
}

} // namespace
