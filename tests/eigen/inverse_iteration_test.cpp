#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <thread>
#include <vector>

#include "base/base.h"
#include "eigen/eigen.h"
#include "support/scripted_poll.h"
#include "support/thread_probes.h"

using namespace torvak;

namespace {

const double nan_value = std::numeric_limits<double>::quiet_NaN();
/* A pass limit that these small problems never reach. */
const int32_t pass_limit = 10000;

/* Chain of n unit masses on springs: K tridiagonal (2, −1), M the identity,
 * both with half bandwidth 2. */
struct chain {
    int32_t n;
    std::vector<double> K, M;
    explicit chain(int32_t order) : n(order), K(2 * order, 0.0), M(2 * order, 0.0)
    {
        for (int32_t i = 0; i < n; i++) {
            K[2 * i] = 2.0;
            if (i + 1 < n)
                K[2 * i + 1] = -1.0;
            M[2 * i] = 1.0;
        }
    }
};

/* One call with fresh output arrays; K and M are checked to be untouched
 * and everything the solver obtained to be released, whatever the way out. */
struct run {
    int32_t cause = -1, iteration = 0, nconv = -5;
    std::vector<double> lambda, modes;

    run(const std::vector<double> &K, const std::vector<double> &M, int32_t n, int32_t neig,
        int32_t limit, double fill = 0.0, double tolerance = 1e-8, int32_t hbw_k = 2,
        int32_t hbw_m = 2)
        : iteration(limit), lambda(neig > 0 ? neig : 1, fill),
          modes(static_cast<size_t>(n > 0 ? n : 1) * (neig > 0 ? neig : 1), fill)
    {
        const std::vector<double> k_before = K, m_before = M;
        const int64_t live = alloc_live_count();
        cause = inverse_iteration(K.data(), M.data(), n, hbw_k, hbw_m, neig, &iteration,
                                  tolerance, &nconv, lambda.data(), modes.data());
        EXPECT_EQ(alloc_live_count(), live);
        EXPECT_EQ(std::memcmp(K.data(), k_before.data(), K.size() * sizeof(double)), 0);
        EXPECT_EQ(std::memcmp(M.data(), m_before.data(), M.size() * sizeof(double)), 0);
    }
    double mode(int32_t row, int32_t vector) const { return modes[row * nconv + vector]; }
};

double chain_eigenvalue(int32_t n, int32_t k) { return 2.0 - 2.0 * std::cos(k * M_PI / (n + 1)); }

/* The returned vectors, read with stride nconv, are orthonormal (M = I) and
 * nearly eigenvectors of the chain. */
void expect_chain_modes(const run &r, int32_t n, double residual)
{
    for (int32_t a = 0; a < r.nconv; a++) {
        for (int32_t b = 0; b < r.nconv; b++) {
            double dot = 0.0;
            for (int32_t i = 0; i < n; i++)
                dot += r.mode(i, a) * r.mode(i, b);
            EXPECT_NEAR(dot, a == b ? 1.0 : 0.0, 1e-6) << a << ", " << b;
        }
        for (int32_t i = 0; i < n; i++) {
            double kx = 2.0 * r.mode(i, a);
            if (i > 0)
                kx -= r.mode(i - 1, a);
            if (i + 1 < n)
                kx -= r.mode(i + 1, a);
            EXPECT_NEAR(kx, r.lambda[a] * r.mode(i, a), residual) << "vector " << a << " row " << i;
        }
    }
}

TEST(InverseIteration, ChainOfSixConverges)
{
    chain c(6);
    run one(c.K, c.M, 6, 1, pass_limit);
    EXPECT_EQ(one.cause, solver_done);
    EXPECT_EQ(one.iteration, 9);
    EXPECT_EQ(one.nconv, 1);
    EXPECT_NEAR(one.lambda[0], chain_eigenvalue(6, 1), 1e-9);
    expect_chain_modes(one, 6, 1e-4);

    run three(c.K, c.M, 6, 3, pass_limit);
    EXPECT_EQ(three.cause, solver_done);
    EXPECT_EQ(three.iteration, 21);
    EXPECT_EQ(three.nconv, 3);
    for (int32_t k = 0; k < 3; k++)
        EXPECT_NEAR(three.lambda[k], chain_eigenvalue(6, k + 1), 1e-7) << k;
    expect_chain_modes(three, 6, 1e-3);
}

TEST(InverseIteration, StopByLimitReturnsLeadingSettledRun)
{
    chain c(6);
    run r(c.K, c.M, 6, 3, 8);
    EXPECT_EQ(r.cause, solver_done);
    EXPECT_EQ(r.iteration, -9);
    EXPECT_EQ(r.nconv, 2);
    expect_chain_modes(r, 6, 1e-3);

    run none(c.K, c.M, 6, 3, 0);
    EXPECT_EQ(none.cause, solver_done);
    EXPECT_EQ(none.iteration, -1);
    EXPECT_EQ(none.nconv, 0);
}

TEST(InverseIteration, MoreVectorsThanOrder)
{
    chain c(3);
    /* With seven vectors the coefficients (28) need more room than the block (21). */
    for (int32_t neig : {4, 5, 7}) {
        run r(c.K, c.M, 3, neig, 200);
        EXPECT_EQ(r.cause, solver_done) << neig;
        EXPECT_EQ(r.iteration, -201) << neig;
        EXPECT_EQ(r.nconv, 3) << neig;
        for (int32_t k = 0; k < 3; k++)
            EXPECT_NEAR(r.lambda[k], chain_eigenvalue(3, k + 1), 1e-9) << neig << " " << k;
        expect_chain_modes(r, 3, 1e-6);
    }
}

/* One free DOF (a bar with a mass) asked for three pairs: the surplus
 * vectors are rounding residue whose estimates can settle (one near 5e16,
 * one repeating the true value); an order-1 problem has one eigenpair. */
TEST(InverseIteration, NeverMorePairsThanTheOrder)
{
    std::vector<double> K{4.0}, M{0.5};
    run r(K, M, 1, 3, 10000, 0.0, 1e-8, 1, 1);
    EXPECT_EQ(r.cause, solver_done);
    EXPECT_GT(r.iteration, 0);
    ASSERT_EQ(r.nconv, 1);
    EXPECT_NEAR(r.lambda[0], 8.0, 8e-15);
    EXPECT_EQ(std::fabs(r.modes[0]), 1.0);
}

/* K and M are read with their own half bandwidths: the chain with K stored
 * with an extra zero column and M as a diagonal gives, bit for bit, what it
 * gives with both at half bandwidth 2. */
TEST(InverseIteration, HalfBandwidthsOfKAndMAreSeparate)
{
    chain c(6);
    std::vector<double> wide_k(3 * 6, 0.0), diagonal_m(6, 1.0);
    for (int32_t i = 0; i < 6; i++) {
        wide_k[3 * i] = c.K[2 * i];
        wide_k[3 * i + 1] = c.K[2 * i + 1];
    }
    run both_2(c.K, c.M, 6, 3, pass_limit);
    run k3_m1(wide_k, diagonal_m, 6, 3, pass_limit, 0.0, 1e-8, 3, 1);
    EXPECT_EQ(k3_m1.cause, solver_done);
    EXPECT_EQ(k3_m1.iteration, 21);
    EXPECT_EQ(k3_m1.nconv, 3);
    EXPECT_EQ(k3_m1.lambda, both_2.lambda);
    EXPECT_EQ(k3_m1.modes, both_2.modes);
}

/* Only the leading run of settled estimates counts. K = diag(1, 1.1, 100, 5)
 * with M = diag(1, 1, 1, 0) keeps the block in the space of the first three
 * DOFs: the product of the three estimates is fixed, the third settles at 100
 * within a few passes while the first two drift slowly (ratio 1/1.1). */
TEST(InverseIteration, ConvergenceIsTheLeadingRunOfSettledEstimates)
{
    const std::vector<double> K = {1.0, 1.1, 100.0, 5.0}, M = {1.0, 1.0, 1.0, 0.0};
    run r(K, M, 4, 3, 10, 0.0, 1e-8, 1, 1);
    EXPECT_EQ(r.cause, solver_done);
    EXPECT_EQ(r.iteration, -11);
    EXPECT_EQ(r.nconv, 0);
    EXPECT_NEAR(r.lambda[2], 100.0, 1e-10); /* settled, but behind two that are not */
    EXPECT_GT(std::fabs(r.lambda[0] - 1.0), 1e-3);
}

/* A vector is settled when |(old − new) / new| is not above the tolerance:
 * with the tolerance set to the ninth pass's change of the chain of six, the
 * run stops after 9 passes; one step below it, after 10. */
TEST(InverseIteration, SettledMeansChangeRelativeToNewEstimateNotAboveTolerance)
{
    chain c(6);
    run eight(c.K, c.M, 6, 1, 7);
    run nine(c.K, c.M, 6, 1, pass_limit);
    ASSERT_EQ(eight.iteration, -8);
    ASSERT_EQ(nine.iteration, 9);
    const double change = std::fabs((eight.lambda[0] - nine.lambda[0]) / nine.lambda[0]);

    run at(c.K, c.M, 6, 1, pass_limit, 0.0, change);
    EXPECT_EQ(at.iteration, 9);
    EXPECT_EQ(at.lambda[0], nine.lambda[0]);
    run below(c.K, c.M, 6, 1, pass_limit, 0.0, std::nextafter(change, 0.0));
    EXPECT_EQ(below.iteration, 10);
}

/* M zero but for row 1: the second vector is lost in the second pass, the
 * restart gives the remaining vector the estimate 1, and it settles. */
TEST(InverseIteration, RemovedVector)
{
    chain c(4);
    std::fill(c.M.begin(), c.M.end(), 0.0);
    c.M[2] = 1.0;
    run r(c.K, c.M, 4, 2, pass_limit);
    EXPECT_EQ(r.cause, solver_done);
    EXPECT_EQ(r.iteration, 4);
    EXPECT_EQ(r.nconv, 1);
    EXPECT_NEAR(r.lambda[0], 5.0 / 6.0, 1e-14);

    /* lambda[1] keeps its first-pass estimate: the one a single pass leaves. */
    run first(c.K, c.M, 4, 2, 0);
    EXPECT_EQ(first.iteration, -1);
    EXPECT_EQ(r.lambda[1], first.lambda[1]);

    double length = 0.0;
    for (int32_t i = 0; i < 4; i++)
        length += r.modes[i] * r.modes[i];
    EXPECT_NEAR(length, 1.0, 1e-15);
}

/* K⁻¹ overflows the M-norm to infinity: the estimate is 0 in the first pass,
 * (0 − 0) / 0 is not a number, and such a ratio counts as settled. */
TEST(InverseIteration, RatioThatIsNotANumberCountsAsSettled)
{
    const std::vector<double> K = {1e-300, 0.0}, M = {1.0, 0.0};
    run r(K, M, 1, 1, 50);
    EXPECT_EQ(r.cause, solver_done);
    EXPECT_EQ(r.iteration, 1);
    EXPECT_EQ(r.nconv, 1);
    EXPECT_EQ(r.lambda[0], 0.0);
}

TEST(InverseIteration, FailuresLeaveIterationArgumentAlone)
{
    chain c(4);
    struct failure_case {
        const char *name;
        std::vector<double> K, M;
        int32_t neig, expected; /* solver_cause */
    };
    std::vector<double> not_definite = c.K;
    not_definite[4] = -2.0;
    const failure_case cases[] = {
        {"no vectors", c.K, c.M, 0, solver_vectors_lost},
        {"negative vector count", c.K, c.M, -1, solver_vectors_lost},
        {"M zero", c.K, std::vector<double>(c.M.size(), 0.0), 2, solver_vectors_lost},
        {"K not positive definite", not_definite, c.M, 2, solver_refused},
        {"K not positive definite, no vectors", not_definite, c.M, 0, solver_refused},
    };
    for (const failure_case &f : cases) {
        run r(f.K, f.M, 4, f.neig, 50, 7.0);
        EXPECT_EQ(r.cause, f.expected) << f.name;
        EXPECT_EQ(r.iteration, 50) << f.name;
        EXPECT_EQ(r.nconv, 0) << f.name;
        if (f.expected == solver_refused && f.neig > 0) {
            for (double l : r.lambda)
                EXPECT_EQ(l, 0.0) << f.name;
        }
    }
}

TEST(InverseIteration, NegativeMassNormRemovesEveryVector)
{
    chain c(3);
    for (int32_t i = 0; i < 3; i++)
        c.M[2 * i] = -1.0; /* √ of a negative M-product is not a number */
    run r(c.K, c.M, 3, 2, 50);
    EXPECT_EQ(r.cause, solver_vectors_lost);
    EXPECT_EQ(r.nconv, 0);
    EXPECT_EQ(r.iteration, 50);
}

TEST(InverseIteration, OrderZeroAllocatesNothing)
{
    const double K[2] = {nan_value, nan_value}, M[2] = {nan_value, nan_value};
    double lambda[2] = {7, 7}, modes[2] = {7, 7};
    int32_t iteration = 50, nconv = -5;
    const int64_t live = alloc_live_count();
    alloc_fail_at(1);
    EXPECT_EQ(inverse_iteration(K, M, 0, 2, 2, 2, &iteration, 1e-8, &nconv, lambda, modes),
              solver_no_rows);
    /* The pending failure is still pending: no allocation was attempted. */
    void *probe = zero_alloc(1, sizeof(double));
    EXPECT_EQ(probe, nullptr);
    zero_free(probe);
    alloc_fail_at(0);
    EXPECT_EQ(alloc_live_count(), live);
    EXPECT_EQ(iteration, 50);
    EXPECT_EQ(nconv, 0);
}

TEST(InverseIteration, AllocationFailureReleasesEverything)
{
    chain c(6);
    for (int k : {1, 2}) {
        const int64_t live = alloc_live_count();
        alloc_fail_at(k);
        run r(c.K, c.M, 6, 3, pass_limit, 7.0);
        alloc_fail_at(0);
        EXPECT_EQ(r.cause, solver_no_memory) << k;
        EXPECT_EQ(r.nconv, 0) << k;
        EXPECT_EQ(r.iteration, pass_limit) << k;
        EXPECT_EQ(alloc_live_count(), live) << k;
        /* The copy fails before lambda is cleared, the work array after. */
        EXPECT_EQ(r.lambda[0], k == 1 ? 7.0 : 0.0) << k;
        EXPECT_EQ(r.modes[0], 7.0) << k;
    }
    const int64_t live = alloc_live_count();
    run ok(c.K, c.M, 6, 3, pass_limit);
    EXPECT_EQ(ok.cause, solver_done);
    EXPECT_EQ(alloc_live_count(), live);
    std::vector<double> zero_m(c.M.size(), 0.0);
    run lost(c.K, zero_m, 6, 3, pass_limit);
    EXPECT_EQ(lost.cause, solver_vectors_lost);
    EXPECT_EQ(alloc_live_count(), live);
}

TEST(MGramSchmidt, RemovesDependentVectorAndRestarts)
{
    /* Three vectors of length 3, M = I: vector 1 is twice vector 0. */
    double X[9] = {1, 2, 1,
                   0, 0, 1,
                   0, 0, 0};
    const double M[3] = {1, 1, 1};
    double R[6] = {nan_value, nan_value, nan_value, nan_value, nan_value, nan_value};
    int32_t count = 3;
    double y[3]; /* work: the row sums of M times one vector */
    m_gram_schmidt(X, M, R, y, 3, 1, &count);
    ASSERT_EQ(count, 2);
    const double expected_x[6] = {1, 0, 0, 1, 0, 0}; /* stride 2 */
    for (int p = 0; p < 6; p++)
        EXPECT_EQ(X[p], expected_x[p]) << p;
    const double expected_r[3] = {1, 1, 1}; /* R(0,0); R(0,1), R(1,1) */
    for (int p = 0; p < 3; p++)
        EXPECT_EQ(R[p], expected_r[p]) << p;
}

/* Classical Gram–Schmidt: both coefficients of vector 2 come from the
 * unchanged vector 2, and only then are the two projections subtracted. */
TEST(MGramSchmidt, CoefficientsComeFromTheUnchangedVector)
{
    const double M[3] = {2, 3, 5};
    const double original[9] = {4, 9, 3,
                                6, 8, 2,
                                1, 8, 5};
    double X[9];
    std::memcpy(X, original, sizeof X);
    double R[6];
    int32_t count = 3;
    double y[3]; /* work: the row sums of M times one vector */
    m_gram_schmidt(X, M, R, y, 3, 1, &count);
    ASSERT_EQ(count, 3);

    /* Vectors 0 and 1 as returned, vector 2 as given. */
    double block[9];
    std::memcpy(block, X, sizeof block);
    for (int r = 0; r < 3; r++)
        block[r * 3 + 2] = original[r * 3 + 2];
    const double r02 = m_inner_product(block, M, 3, 1, 3, 0, 2);
    const double r12 = m_inner_product(block, M, 3, 1, 3, 1, 2);
    /* after subtracting the first projection, the second would differ */
    double partial[9];
    std::memcpy(partial, block, sizeof partial);
    for (int r = 0; r < 3; r++)
        partial[r * 3 + 2] = block[r * 3 + 2] - r02 * block[r * 3];
    ASSERT_NE(r12, m_inner_product(partial, M, 3, 1, 3, 1, 2));

    EXPECT_EQ(R[3], r02);
    EXPECT_EQ(R[4], r12);
    const double f = 1.0 / R[5];
    for (int r = 0; r < 3; r++) {
        const double v = (original[r * 3 + 2] - r02 * X[r * 3]) - r12 * X[r * 3 + 1];
        EXPECT_EQ(X[r * 3 + 2], f * v) << r;
    }
}

/* A vector is removed when its M-norm is not above 1e-30 or is not a
 * number; 1e-30 itself is removed, 2e-30 kept and scaled. */
TEST(MGramSchmidt, DropThreshold)
{
    struct drop_case {
        const char *name;
        double x, m;
        int32_t count;
    };
    const drop_case cases[] = {
        {"norm exactly at the threshold", 1e-30, 1.0, 0},
        {"norm above the threshold", 2e-30, 1.0, 1},
        {"norm zero", 1.0, 0.0, 0},
        {"norm not a number", 1.0, -1.0, 0},
    };
    for (const drop_case &c : cases) {
        double X[1] = {c.x}, R[1];
        const double M[1] = {c.m};
        int32_t count = 1;
        double y[1]; /* work: the row sums of M times one vector */
        m_gram_schmidt(X, M, R, y, 1, 1, &count);
        EXPECT_EQ(count, c.count) << c.name;
        if (c.x == drop_threshold) {
            EXPECT_EQ(R[0], drop_threshold) << c.name; /* the norm lands on it exactly */
        }
        if (c.count == 1) {
            EXPECT_EQ(X[0], (1.0 / R[0]) * c.x) << c.name;
        }
    }
}

TEST(MGramSchmidt, ScalesByReciprocalAndPacksCoefficients)
{
    /* Two vectors, M = diag(25, 4): x0 = (7, 0) has the M-norm 35, and
     * 7·(1/35) rounds differently from 7/35. */
    double X[4] = {7, 1, 0, 1};
    const double M[2] = {25, 4};
    double R[3];
    int32_t count = 2;
    double y[2]; /* work: the row sums of M times one vector */
    m_gram_schmidt(X, M, R, y, 2, 1, &count);
    ASSERT_EQ(count, 2);
    ASSERT_NE((1.0 / 35.0) * 7.0, 7.0 / 35.0);
    EXPECT_EQ(R[0], 35.0);
    EXPECT_EQ(X[0], (1.0 / 35.0) * 7.0);
    EXPECT_EQ(X[2], 0.0);
    EXPECT_EQ(R[1], 25.0 * X[0]); /* x0ᵀ·M·x1 from the unchanged x1 = (1, 1) */
    EXPECT_GT(R[2], 0.0);
    /* The result is M-orthonormal. */
    EXPECT_NEAR(25.0 * X[0] * X[1] + 4.0 * X[2] * X[3], 0.0, 1e-15);
    EXPECT_NEAR(25.0 * X[1] * X[1] + 4.0 * X[3] * X[3], 1.0, 1e-15);
}

TEST(NormaliseColumns, DividesByLengthAndSkipsEmptyVectors)
{
    /* Three vectors, stride 3: (3, 4), zero, (NaN, 1). */
    double X[6] = {3, 0, nan_value, 4, 0, 1};
    normalise_columns(X, 2, 3);
    ASSERT_NE(3.0 / 5.0, 3.0 * (1.0 / 5.0)); /* the fixture tells the two apart */
    EXPECT_EQ(X[0], 3.0 / 5.0);
    EXPECT_EQ(X[3], 4.0 / 5.0);
    EXPECT_EQ(X[1], 0.0);
    EXPECT_EQ(X[4], 0.0);
    EXPECT_TRUE(std::isnan(X[2]));
    EXPECT_EQ(X[5], 1.0);
}

} // namespace

namespace {


/* One call with the cause asked for; everything obtained is released and
 * no thread outlives it, whatever the way out. */
struct outcome_run {
    int32_t cause = -1, iteration = 0, nconv = -5;
    band_refusal refusal = {99, 99.0};

    outcome_run(const std::vector<double> &K, const std::vector<double> &M, int32_t n,
                int32_t hbw_k, int32_t hbw_m, int32_t neig, int32_t limit, int32_t threads,
                int fail_at = 0)
        : iteration(limit)
    {
        std::vector<double> lambda(neig > 0 ? neig : 1), modes(static_cast<size_t>(n > 0 ? n : 1) * (neig > 0 ? neig : 1));
        const int64_t live = alloc_live_count();
        const int32_t threads_before = thread_count();
        alloc_fail_at(fail_at);
        cause = inverse_iteration(K.data(), M.data(), n, hbw_k, hbw_m, neig, &iteration, 1e-8,
                                  &nconv, lambda.data(), modes.data(), threads, &refusal);
        alloc_fail_at(0);
        EXPECT_EQ(alloc_live_count(), live);
        EXPECT_EQ(thread_count_settled(threads_before), threads_before);
    }
};

} // namespace

TEST(InverseIteration, OutcomeTellsEachWayOut)
{
    chain c(6);
    const std::vector<double> K_diag = {1, 2, -3, 4}, M_diag = {1, 1, 1, 1};
    const std::vector<double> zero_m(c.M.size(), 0.0);
    struct outcome_case {
        const char *name;
        const std::vector<double> &K, &M;
        int32_t n, hbw, neig, limit, fail_at;
        int32_t cause;
    };
    const outcome_case cases[] = {
        {"converged", c.K, c.M, 6, 2, 1, pass_limit, 0, solver_done},
        {"stopped by the pass limit", c.K, c.M, 6, 2, 3, 8, 0, solver_done},
        {"no rows", c.K, c.M, 0, 2, 3, pass_limit, 0, solver_no_rows},
        {"refused", K_diag, M_diag, 4, 1, 2, pass_limit, 0, solver_refused},
        {"no memory for the factor copy", c.K, c.M, 6, 2, 3, pass_limit, 1, solver_no_memory},
        {"no memory for the work array", c.K, c.M, 6, 2, 3, pass_limit, 2, solver_no_memory},
        {"vectors lost", c.K, zero_m, 6, 2, 3, pass_limit, 0, solver_vectors_lost},
    };
    for (const outcome_case &o : cases)
        for (int32_t threads : {1, 3}) {
            SCOPED_TRACE(testing::Message() << o.name << ", threads " << threads);
            outcome_run r(o.K, o.M, o.n, o.hbw, o.hbw, o.neig, o.limit, threads, o.fail_at);
            EXPECT_EQ(r.cause, o.cause);
            if (o.cause != solver_done) {
                EXPECT_EQ(r.nconv, 0);
                EXPECT_EQ(r.iteration, o.limit);
            }
            if (o.cause == solver_refused) {
                EXPECT_EQ(r.refusal.row, 2);
                EXPECT_EQ(r.refusal.pivot, -3.0);
            }
        }
}

TEST(InverseIteration, InterruptAfterKPassesReturnsNothing)
{
    chain c(6);
    for (int32_t k : {1, 3})
        for (int32_t threads : {1, 3}) {
            SCOPED_TRACE(testing::Message() << k << " passes, threads " << threads);
            scripted_poll poll(k);
            outcome_run r(c.K, c.M, 6, 2, 2, 3, pass_limit, threads);
            /* A pass this small asks once, at its end: its kernels do far
             * less than interrupt_work. */
            EXPECT_EQ(poll.asked(), k);
            EXPECT_EQ(r.cause, solver_interrupted);
            EXPECT_EQ(r.nconv, 0);
            EXPECT_EQ(r.iteration, pass_limit);
        }
}

namespace {

int32_t threads_at_question = 0;
int32_t count_threads_and_stop(void)
{
    threads_at_question = thread_count();
    return 1;
}

} // namespace

/* The team of three threads was running when the poll was asked, and is
 * gone when the interrupted call returns. */
TEST(InverseIteration, InterruptedCallLeavesNoThread)
{
    chain c(6);
    const int32_t before = thread_count();
    interrupt_reset();
    set_interrupt_poll(count_threads_and_stop);
    outcome_run r(c.K, c.M, 6, 2, 2, 3, pass_limit, 3);
    set_interrupt_poll(nullptr);
    interrupt_reset();
    EXPECT_EQ(r.cause, solver_interrupted);
#if defined(__linux__)
    EXPECT_EQ(threads_at_question, before + 2);
#endif
}


/* A pencil whose passes ask the poll several times: the block product of
 * a pass alone (n·(2·hbw − 1)·neig) is more than interrupt_work, and so is
 * the substitution; the factorisation (n·hbw²) is less and asks nothing. A
 * yes at any question ends the call at once: the kernel in hand returns,
 * no kernel begins and no work is metered after it, nothing stays
 * allocated, no thread is left, and every question is asked on the
 * caller's thread. */
TEST(InverseIteration, InterruptInsideAPassEndsTheKernelInHand)
{
    const int32_t n = 3000, hbw = 40, neig = 80, limit = 1;
    ASSERT_GT(static_cast<int64_t>(n) * (2 * hbw - 1) * neig, interrupt_work);
    ASSERT_LT(static_cast<int64_t>(n) * hbw * hbw, interrupt_work);
    std::vector<double> K(static_cast<size_t>(n) * hbw, 0.0), M(K.size(), 0.0);
    for (int32_t i = 0; i < n; i++) {
        for (int32_t d = 1; d < hbw && i + d < n; d++) {
            K[static_cast<size_t>(i) * hbw + d] = -1.0 / d;
            M[static_cast<size_t>(i) * hbw + d] = 0.5 / (d + i % 7);
        }
        K[static_cast<size_t>(i) * hbw] = 4.0 * hbw;
        M[static_cast<size_t>(i) * hbw] = 2.0 * hbw;
    }
    int32_t questions = 0;
    {
        scripted_poll never(0);
        outcome_run r(K, M, n, hbw, hbw, neig, limit, 3);
        ASSERT_EQ(r.cause, solver_done);
        ASSERT_EQ(r.iteration, -(limit + 1));
        questions = never.asked();
        EXPECT_EQ(never.asked_off_thread(), 0);
    }
    /* Once at the end of each pass, and more than once inside it. */
    EXPECT_GT(questions, 2 * (limit + 1));
    for (int32_t k : {1, 2, questions / 2, questions - 1, questions})
        for (int32_t threads : {1, 3}) {
            SCOPED_TRACE(testing::Message() << "yes at question " << k << " of " << questions
                                            << ", threads " << threads);
            scripted_poll poll(k);
            starts_after_yes starts;
            outcome_run r(K, M, n, hbw, hbw, neig, limit, threads);
            EXPECT_EQ(r.cause, solver_interrupted);
            EXPECT_EQ(r.nconv, 0);
            EXPECT_EQ(r.iteration, limit);
            EXPECT_EQ(poll.asked(), k);
            EXPECT_EQ(poll.asked_off_thread(), 0);
            EXPECT_EQ(starts.seen(), 0) << "a kernel began after the poll said yes";
            EXPECT_EQ(interrupt_work_after_yes(), 0) << "work was done after the poll said yes";
        }
}

/* A stop inside the factorisation is an interrupt, not a refusal. */
TEST(InverseIteration, InterruptInTheFactorisationIsNoRefusal)
{
    const int32_t hbw = 64, n = static_cast<int32_t>(2 * interrupt_work / (64 * 64)) + 10;
    std::vector<double> K(static_cast<size_t>(n) * hbw, 0.0), M(n, 1.0);
    for (int32_t i = 0; i < n; i++) {
        K[static_cast<size_t>(i) * hbw] = 2.0 * hbw;
        for (int32_t d = 1; d < hbw && i + d < n; d++)
            K[static_cast<size_t>(i) * hbw + d] = -1.0;
    }
    scripted_poll poll(1);
    outcome_run r(K, M, n, hbw, 1, 2, pass_limit, 1);
    EXPECT_EQ(poll.asked(), 1);
    EXPECT_EQ(r.cause, solver_interrupted);
    EXPECT_EQ(r.nconv, 0);
    EXPECT_EQ(r.refusal.row, -1);
}

TEST(MNormaliseColumns, UnitMassNormKeepingTheSign)
{
    /* M of order 5, half bandwidth 3, symmetric and diagonally dominant. */
    const int32_t n = 5, hbw = 3, nc = 4;
    std::vector<double> M(n * hbw, 0.0);
    for (int32_t i = 0; i < n; i++) {
        M[i * hbw] = 3.0 + 0.25 * i;
        if (i + 1 < n)
            M[i * hbw + 1] = 0.5 - 0.125 * i;
        if (i + 2 < n)
            M[i * hbw + 2] = -0.375;
    }
    auto m_at = [&](int32_t i, int32_t j) {
        if (i > j)
            std::swap(i, j);
        return j - i < hbw ? M[i * hbw + (j - i)] : 0.0;
    };
    /* Four vectors, stride 4: mixed signs, a negative one, a zero one and a
     * large one. */
    std::vector<double> X(n * nc);
    for (int32_t r = 0; r < n; r++) {
        X[r * nc + 0] = (r % 2 == 0 ? 1.0 : -2.0) + 0.1 * r;
        X[r * nc + 1] = -0.5 - r;
        X[r * nc + 2] = 0.0;
        X[r * nc + 3] = 1e150 * (r + 1);
    }
    const std::vector<double> before = X;
    m_normalise_columns(X.data(), M.data(), n, hbw, nc);

    for (int32_t c = 0; c < nc; c++) {
        SCOPED_TRACE(c);
        if (c == 2) {
            for (int32_t r = 0; r < n; r++)
                EXPECT_EQ(X[r * nc + c], 0.0);
            continue;
        }
        double q = 0.0;
        for (int32_t i = 0; i < n; i++)
            for (int32_t j = 0; j < n; j++)
                q += X[i * nc + c] * m_at(i, j) * X[j * nc + c];
        EXPECT_NEAR(q, 1.0, 1e-14);
        /* One positive factor for the whole vector. */
        const double scale = X[c] / before[c];
        EXPECT_GT(scale, 0.0);
        for (int32_t r = 0; r < n; r++)
            EXPECT_NEAR(X[r * nc + c], scale * before[r * nc + c], 1e-15 * std::fabs(X[r * nc + c]));
    }
}

/* An explicit count is capped to the cores the process may use; the
 * automatic one is serial below two shares of serial_work and never above
 * the idle cores, which are at least one and at most the usable ones. */
TEST(SolverThreads, ExplicitCountsCappedAutomaticWithinTheIdleCores)
{
    const int32_t cores = usable_cores();
    const int32_t idle = idle_cores();
    EXPECT_GE(idle, 1);
    EXPECT_LE(idle, cores);
    EXPECT_EQ(solver_threads(1, 1000, 10, 10, 4), 1);
    EXPECT_EQ(solver_threads(cores, 10, 2, 2, 1), cores);
    EXPECT_EQ(solver_threads(cores + 1, 10, 2, 2, 1), cores);
    EXPECT_EQ(solver_threads(256, 10, 2, 2, 1), cores);
    /* n·hbw·vectors of one share and a half: serial, whatever the cores. */
    EXPECT_EQ(solver_threads(0, static_cast<int32_t>(serial_work / 8 * 3 / 2), 8, 8, 1), 1);
    const int32_t many = solver_threads(0, 1 << 20, 64, 64, 16);
    EXPECT_GE(many, 1);
    EXPECT_LE(many, cores);
}
