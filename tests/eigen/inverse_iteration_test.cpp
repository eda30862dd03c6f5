#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "analysis/analysis.h"
#include "eigen/eigen.h"

namespace {

const double nan_value = std::numeric_limits<double>::quiet_NaN();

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

/* One call with fresh output arrays; K and M are checked to be untouched. */
struct run {
    int32_t result = 0, iteration = 0, nconv = -5;
    std::vector<double> lambda, modes;

    run(const std::vector<double> &K, const std::vector<double> &M, int32_t n, int32_t neig,
        int32_t limit, double fill = 0.0)
        : iteration(limit), lambda(neig > 0 ? neig : 1, fill),
          modes(static_cast<size_t>(n > 0 ? n : 1) * (neig > 0 ? neig : 1), fill)
    {
        const std::vector<double> k_before = K, m_before = M;
        result = inverse_iteration(K.data(), M.data(), n, 2, 2, neig, &iteration, 1e-8, &nconv,
                                   lambda.data(), modes.data());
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
    run one(c.K, c.M, 6, 1, max_iterations);
    EXPECT_EQ(one.result, 1);
    EXPECT_EQ(one.iteration, 9);
    EXPECT_EQ(one.nconv, 1);
    EXPECT_NEAR(one.lambda[0], chain_eigenvalue(6, 1), 1e-9);
    expect_chain_modes(one, 6, 1e-4);

    run three(c.K, c.M, 6, 3, max_iterations);
    EXPECT_EQ(three.result, 1);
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
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(r.iteration, -9);
    EXPECT_EQ(r.nconv, 2);
    expect_chain_modes(r, 6, 1e-3);

    run none(c.K, c.M, 6, 3, 0);
    EXPECT_EQ(none.result, 1);
    EXPECT_EQ(none.iteration, -1);
    EXPECT_EQ(none.nconv, 0);
}

TEST(InverseIteration, MoreVectorsThanOrder)
{
    chain c(3);
    for (int32_t neig : {4, 5}) {
        run r(c.K, c.M, 3, neig, 200);
        EXPECT_EQ(r.result, 1) << neig;
        EXPECT_EQ(r.iteration, -201) << neig;
        EXPECT_EQ(r.nconv, 3) << neig;
        for (int32_t k = 0; k < 3; k++)
            EXPECT_NEAR(r.lambda[k], chain_eigenvalue(3, k + 1), 1e-9) << neig << " " << k;
        expect_chain_modes(r, 3, 1e-6);
    }
}

/* M zero but for row 1: the second vector is lost in the second pass, the
 * restart gives the remaining vector the estimate 1, and it settles. */
TEST(InverseIteration, RemovedVector)
{
    chain c(4);
    std::fill(c.M.begin(), c.M.end(), 0.0);
    c.M[2] = 1.0;
    run r(c.K, c.M, 4, 2, max_iterations);
    EXPECT_EQ(r.result, 1);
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
    EXPECT_EQ(r.result, 1);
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
        int32_t neig, expected;
    };
    std::vector<double> not_definite = c.K;
    not_definite[4] = -2.0;
    const failure_case cases[] = {
        {"no vectors", c.K, c.M, 0, -1},
        {"negative vector count", c.K, c.M, -1, -1},
        {"M zero", c.K, std::vector<double>(c.M.size(), 0.0), 2, -1},
        {"K not positive definite", not_definite, c.M, 2, 0},
        {"K not positive definite, no vectors", not_definite, c.M, 0, 0},
    };
    for (const failure_case &f : cases) {
        run r(f.K, f.M, 4, f.neig, 50, 7.0);
        EXPECT_EQ(r.result, f.expected) << f.name;
        EXPECT_EQ(r.iteration, 50) << f.name;
        EXPECT_EQ(r.nconv, 0) << f.name;
        if (f.expected == 0 && f.neig > 0) {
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
    EXPECT_EQ(r.result, -1);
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
    EXPECT_EQ(inverse_iteration(K, M, 0, 2, 2, 2, &iteration, 1e-8, &nconv, lambda, modes), 0);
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
        run r(c.K, c.M, 6, 3, max_iterations, 7.0);
        alloc_fail_at(0);
        EXPECT_EQ(r.result, -1) << k;
        EXPECT_EQ(r.nconv, 0) << k;
        EXPECT_EQ(r.iteration, max_iterations) << k;
        EXPECT_EQ(alloc_live_count(), live) << k;
        /* The copy fails before lambda is cleared, the work array after. */
        EXPECT_EQ(r.lambda[0], k == 1 ? 7.0 : 0.0) << k;
        EXPECT_EQ(r.modes[0], 7.0) << k;
    }
    const int64_t live = alloc_live_count();
    run ok(c.K, c.M, 6, 3, max_iterations);
    EXPECT_EQ(ok.result, 1);
    EXPECT_EQ(alloc_live_count(), live);
    std::vector<double> zero_m(c.M.size(), 0.0);
    run lost(c.K, zero_m, 6, 3, max_iterations);
    EXPECT_EQ(lost.result, -1);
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
    m_gram_schmidt(X, M, R, 3, 1, &count);
    ASSERT_EQ(count, 2);
    const double expected_x[6] = {1, 0, 0, 1, 0, 0}; /* stride 2 */
    for (int p = 0; p < 6; p++)
        EXPECT_EQ(X[p], expected_x[p]) << p;
    const double expected_r[3] = {1, 1, 1}; /* R(0,0); R(0,1), R(1,1) */
    for (int p = 0; p < 3; p++)
        EXPECT_EQ(R[p], expected_r[p]) << p;
}

TEST(MGramSchmidt, ScalesByReciprocalAndPacksCoefficients)
{
    /* Two vectors, M = diag(25, 4): x0 = (7, 0) has the M-norm 35, and
     * 7·(1/35) rounds differently from 7/35. */
    double X[4] = {7, 1, 0, 1};
    const double M[2] = {25, 4};
    double R[3];
    int32_t count = 2;
    m_gram_schmidt(X, M, R, 2, 1, &count);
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
