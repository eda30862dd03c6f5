/* The 1-norm of a symmetric band matrix and the normwise backward error of
 * eigenpairs, against dense computations. */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "band/band_fixture.h"
#include "eigen/eigen.h"

using namespace torvak;

namespace {

const double eps = std::numeric_limits<double>::epsilon();

/* Places for columns >= n: a norm that reads them shows. */
void fill_beyond(band_matrix &b, double value)
{
    for (int32_t i = 0; i < b.n; i++)
        for (int32_t o = 0; o < b.hbw; o++)
            if (i + o >= b.n)
                b.v[static_cast<size_t>(i) * b.hbw + o] = value;
}

double dense_norm1(const std::vector<double> &d, int32_t n)
{
    double largest = 0.0;
    for (int32_t j = 0; j < n; j++) {
        double s = 0.0;
        for (int32_t i = 0; i < n; i++)
            s += std::fabs(d[static_cast<size_t>(i) * n + j]);
        largest = std::max(largest, s);
    }
    return largest;
}

TEST(BandNorm1, LargestColumnSumOfTheDenseMatrix)
{
    struct norm_case {
        const char *name;
        int32_t n, hbw;
        int32_t heavy; /* column made the largest, or −1 */
    };
    const norm_case cases[] = {
        {"band", 9, 3, -1},         {"first column largest", 6, 3, 0},
        {"last column largest", 6, 3, 5}, {"diagonal storage", 5, 1, -1},
        {"half bandwidth equal to the order", 4, 4, 3},
        {"half bandwidth above the order", 3, 5, -1},
        {"order one", 1, 2, -1},
    };
    unsigned seed = 5;
    for (const norm_case &c : cases) {
        SCOPED_TRACE(c.name);
        band_matrix b = random_band(c.n, c.hbw, seed++);
        if (c.heavy >= 0)
            b.at(c.heavy, c.heavy) = -40.0;
        const double want = dense_norm1(dense_of(b), c.n);
        fill_beyond(b, 1e30);
        EXPECT_NEAR(band_norm1(b.data(), c.n, c.hbw), want, 1e-14 * want);
    }
    EXPECT_EQ(band_norm1(nullptr, 0, 3), 0.0);
}

/* Chain of n unit springs fixed at both ends: K tridiagonal (2, −1) with
 * half bandwidth 2, M = 2·I stored as a diagonal. Pair k: λ = (2 − 2·cos θ)/2
 * with x_i = sin((i + 1)·θ), θ = kπ/(n + 1). */
struct chain_problem {
    int32_t n;
    std::vector<double> K, M;
    explicit chain_problem(int32_t order) : n(order), K(2 * order, 0.0), M(order, 2.0)
    {
        for (int32_t i = 0; i < n; i++) {
            K[2 * i] = 2.0;
            if (i + 1 < n)
                K[2 * i + 1] = -1.0;
        }
    }
    double theta(int32_t k) const { return k * M_PI / (n + 1); }
};

TEST(PairResiduals, ExactPairsGiveRoundingLevel)
{
    chain_problem p(8);
    const int32_t m = 3;
    std::vector<double> X(p.n * m), lambda(m);
    for (int32_t k = 0; k < m; k++) {
        lambda[k] = (2.0 - 2.0 * std::cos(p.theta(k + 1))) / 2.0;
        for (int32_t i = 0; i < p.n; i++)
            X[i * m + k] = 4.0 * std::sin((i + 1) * p.theta(k + 1)); /* not of unit length */
    }
    std::vector<double> residual(m, -1.0), work(2 * p.n);
    pair_residuals(p.K.data(), p.M.data(), p.n, 2, 1, X.data(), m, lambda.data(), m,
                   residual.data(), work.data());
    for (int32_t k = 0; k < m; k++) {
        EXPECT_GE(residual[k], 0.0) << k;
        EXPECT_LT(residual[k], 4.0 * eps) << k;
    }
}

/* ‖K·x − λ·M·x‖₂ / ((‖K‖₁ + |λ|·‖M‖₁)·‖x‖₂) with dense K and M. */
double dense_residual(const std::vector<double> &K, const std::vector<double> &M, int32_t n,
                      const std::vector<double> &x, double lambda)
{
    double r = 0.0, len = 0.0;
    for (int32_t i = 0; i < n; i++) {
        double kx = 0.0, mx = 0.0;
        for (int32_t j = 0; j < n; j++) {
            kx += K[static_cast<size_t>(i) * n + j] * x[j];
            mx += M[static_cast<size_t>(i) * n + j] * x[j];
        }
        r += (kx - lambda * mx) * (kx - lambda * mx);
        len += x[i] * x[i];
    }
    return std::sqrt(r) / ((dense_norm1(K, n) + std::fabs(lambda) * dense_norm1(M, n)) *
                           std::sqrt(len));
}

TEST(PairResiduals, PerturbedVectorsGiveTheDenseFormula)
{
    const int32_t n = 7, hbw_k = 3, hbw_m = 2, m = 3, count = 2;
    band_matrix K = random_band(n, hbw_k, 41), M = random_band(n, hbw_m, 42);
    const std::vector<double> dK = dense_of(K), dM = dense_of(M);
    /* Exact-ish pairs of the chain would hide a wrong norm; these are not
     * pairs at all, and one eigenvalue is negative. */
    const double lambda[m] = {0.75, -2.5, 99.0};
    std::vector<double> X(n * m);
    for (int32_t i = 0; i < n; i++)
        for (int32_t k = 0; k < m; k++)
            X[i * m + k] = std::sin(1.0 + i + 2.5 * k) * (k + 1.5);

    std::vector<double> residual(m, -1.0), spread(m, -1.0), work(2 * n);
    pair_residuals(K.data(), M.data(), n, hbw_k, hbw_m, X.data(), m, lambda, count,
                   residual.data(), work.data(), nullptr, spread.data());
    for (int32_t k = 0; k < count; k++) {
        std::vector<double> x(n);
        for (int32_t i = 0; i < n; i++)
            x[i] = X[i * m + k];
        const double want = dense_residual(dK, dM, n, x, lambda[k]);
        EXPECT_NEAR(residual[k], want, 1e-13 * want) << k;
        /* spread = η·(‖K‖₁ + |λ|·‖M‖₁)·‖x‖² / (xᵀ·M·x) */
        double xx = 0.0, xmx = 0.0;
        for (int32_t i = 0; i < n; i++) {
            double mx = 0.0;
            for (int32_t j = 0; j < n; j++)
                mx += dM[static_cast<size_t>(i) * n + j] * x[j];
            xx += x[i] * x[i];
            xmx += x[i] * mx;
        }
        const double kappa =
            (dense_norm1(dK, n) + std::fabs(lambda[k]) * dense_norm1(dM, n)) * xx / xmx;
        if (xmx > 0.0)
            EXPECT_NEAR(spread[k], want * kappa, 1e-12 * want * kappa) << k;
        else
            EXPECT_EQ(spread[k], INFINITY) << k;
    }
    EXPECT_EQ(residual[2], -1.0); /* beyond count: not written */
    EXPECT_EQ(spread[2], -1.0);
}

/* A stiff DOF beside two soft ones of nearly equal eigenvalues: a vector
 * that mixes the soft modes has a backward error far below a usual
 * tolerance, yet its Rayleigh quotient lies well off both eigenvalues. Its
 * spread covers the distance to the nearest one (M = I, where the bound is
 * rigorous), and a true pair's spread is at rounding level. */
TEST(PairResiduals, SpreadCoversAMixtureOfSmallBackwardError)
{
    const int32_t n = 3, m = 2;
    const double K[n] = {1e9, 1.0, 1.1}, M[n] = {1.0, 1.0, 1.0};
    const double X[n * m] = {0.0, 0.0, 1.0, 1.0, 0.3, 0.0};
    const double rayleigh = (1.0 + 1.1 * 0.09) / 1.09;
    const double lambda[m] = {rayleigh, 1.0};
    double residual[m], spread[m], work[2 * n];
    pair_residuals(K, M, n, 1, 1, X, m, lambda, m, residual, work, nullptr, spread);
    EXPECT_LT(residual[0], 1e-10);
    const double distance = std::fabs(rayleigh - 1.0) < std::fabs(rayleigh - 1.1)
                                ? std::fabs(rayleigh - 1.0)
                                : std::fabs(rayleigh - 1.1);
    EXPECT_GT(distance, 5e-3);
    EXPECT_GE(spread[0], distance);
    EXPECT_EQ(residual[1], 0.0);
    EXPECT_EQ(spread[1], 0.0);
}

} // namespace
