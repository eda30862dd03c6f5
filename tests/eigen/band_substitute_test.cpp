/*
 * Checks band_substitute, which solves UᵀU·X = B from the band factor U in two passes, forward
 * with Uᵀ and back with U. The m right-hand sides are stored row by row, so entry i of vector v is
 * at [i * m + v]. Half bandwidth 1 takes a separate form that divides by the squared diagonal. The
 * tests fix the rounding, the order of the notify events and that B stays unchanged; several
 * obtain U from band_cholesky first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "eigen/eigen.h"
#include "support/capture.h"

using namespace torvak;

namespace {

const double nan_value = std::numeric_limits<double>::quiet_NaN();

/* Random symmetric, diagonally dominant band matrix, zeros beyond the last
 * column. */
std::vector<double> random_spd_band(int32_t n, int32_t hbw, std::mt19937 &gen)
{
    std::uniform_real_distribution<double> off(-1.0, 1.0);
    std::vector<double> a(static_cast<size_t>(n) * hbw, 0.0);
    std::vector<double> row_abs(n, 0.0);
    for (int32_t i = 0; i < n; i++)
        for (int32_t d = 1; d < hbw && i + d < n; d++) {
            double v = off(gen);
            a[i * hbw + d] = v;
            row_abs[i] += std::fabs(v);
            row_abs[i + d] += std::fabs(v);
        }
    // Dominance by 1 bounds the exact solution by the largest right-hand side, at most 5 in the
    // solve test, which is what lets that test use a fixed tolerance of 1e-12.
    for (int32_t i = 0; i < n; i++)
        a[i * hbw] = row_abs[i] + 1.0;
    return a;
}

TEST(BandSubstitute, OrderOneDividesTwiceOrBySquare)
{
    const double u = std::sqrt(2.0);
    const double b = 9.0;
    ASSERT_NE((b / u) / u, b / (u * u)); /* the fixture tells the two apart */

    // Order 1 with half bandwidth 3 leaves two places beyond the last column; NaN there exposes a
    // read.
    std::vector<double> band = {u, nan_value, nan_value};
    double x = 0.0;
    band_substitute(band.data(), &b, &x, 1, 3, 1);
    EXPECT_EQ(x, (b / u) / u);

    // The same u read as diagonal storage selects the form with one division by u².
    band_substitute(band.data(), &b, &x, 1, 1, 1);
    EXPECT_EQ(x, b / (u * u));
}

/* Order 3, full band, every step written out: nearest row first forward,
 * nearest column first back, a division by the diagonal in each. */
TEST(BandSubstitute, RoundingFollowsTheStatedOrder)
{
    /* Values for which a reversed sum or a multiplication by a reciprocal
     * rounds differently, in either pass. */
    const double u00 = 1.8, u01 = 1.0, u02 = 0.4, u11 = 3.9, u12 = -0.6, u22 = 2.1;
    const double u[9] = {u00, u01, u02, u11, u12, nan_value, u22, nan_value, nan_value};
    const double b[3] = {-0.2, -1.6, 0.6};
    double x[3];
    band_substitute(u, b, x, 3, 3, 1);

    const double y0 = b[0] / u00;
    const double y1 = (b[1] - u01 * y0) / u11;
    // Row 1 is subtracted before row 0; the reference keeps this grouping because the results are
    // compared exactly.
    const double y2 = ((b[2] - u12 * y1) - u02 * y0) / u22;
    const double x2 = y2 / u22;
    const double x1 = (y1 - u12 * x2) / u11;
    const double x0 = ((y0 - u01 * x1) - u02 * x2) / u00;
    EXPECT_EQ(x[0], x0);
    EXPECT_EQ(x[1], x1);
    EXPECT_EQ(x[2], x2);
}

TEST(BandSubstitute, NoVectors)
{
    std::vector<double> a = {4, 1, 3, 0};
    ASSERT_EQ(band_cholesky(a.data(), 2, 2, pivot_ratio), 1);
    double b = 1.0, x = -7.0;
    // Constructed after band_cholesky, so the events of that call stay out of the list.
    notify_capture capture;
    band_substitute(a.data(), &b, &x, 2, 2, 0);
    EXPECT_EQ(x, -7.0);
    EXPECT_EQ(capture.list(), (std::vector<notify_event>{{1, 0, 0}, {1000, 0, 0}}));
}

TEST(BandSubstitute, SolvesRandomSystemsAndLeavesRightHandSidesIntact)
{
    struct size_case {
        int32_t n, hbw, m;
    };
    const size_case sizes[] = {{1, 1, 2}, {6, 1, 3}, {2, 2, 1}, {7, 2, 2},
                               {10, 3, 3}, {15, 6, 4}, {3, 5, 2}, {25, 8, 1}};
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> value(-5.0, 5.0);
    for (const size_case &s : sizes) {
        const std::vector<double> k = random_spd_band(s.n, s.hbw, gen);
        std::vector<double> u = k;
        ASSERT_EQ(band_cholesky(u.data(), s.n, s.hbw, pivot_ratio), 1);
        std::vector<double> b(static_cast<size_t>(s.n) * s.m);
        for (double &v : b)
            v = value(gen);
        const std::vector<double> b_before = b;
        // Starting from NaN, an entry the solver leaves unwritten fails the residual check below.
        std::vector<double> x(b.size(), nan_value);

        band_substitute(u.data(), b.data(), x.data(), s.n, s.hbw, s.m);

        EXPECT_EQ(std::memcmp(b.data(), b_before.data(), b.size() * sizeof(double)), 0);
        /* K·X against B, K read from its band. */
        for (int32_t i = 0; i < s.n; i++)
            for (int32_t v = 0; v < s.m; v++) {
                double sum = 0.0;
                for (int32_t j = 0; j < s.n; j++) {
                    // Only the upper band is stored, so the index pair is put in order before the
                    // read.
                    int32_t lo = i < j ? i : j, hi = i < j ? j : i;
                    if (hi - lo < s.hbw)
                        sum += k[static_cast<size_t>(lo) * s.hbw + (hi - lo)] * x[j * s.m + v];
                }
                EXPECT_NEAR(sum, b[i * s.m + v], 1e-12)
                    << "n " << s.n << " hbw " << s.hbw << " row " << i << " vector " << v;
            }
    }
}

TEST(BandSubstitute, NotifySequencePerVector)
{
    std::vector<double> a = {4, 1, 3, 1, 5, 0};
    ASSERT_EQ(band_cholesky(a.data(), 3, 2, pivot_ratio), 1);
    std::vector<double> b = {1, 2, 3, 4, 5, 6}, x(6);
    notify_capture capture;
    band_substitute(a.data(), b.data(), x.data(), 3, 2, 2);
    // Each vector gets its whole forward pass, rows 1 to 3, and its whole back pass, rows 3 to 1,
    // before the next vector begins.
    const std::vector<notify_event> one_vector = {{60, 1, 0}, {60, 2, 0}, {60, 3, 0},
                                                  {70, 3, 0}, {70, 2, 0}, {70, 1, 0}};
    std::vector<notify_event> expected = {{1, 0, 0}};
    expected.insert(expected.end(), one_vector.begin(), one_vector.end());
    expected.insert(expected.end(), one_vector.begin(), one_vector.end());
    expected.push_back({1000, 0, 0});
    EXPECT_EQ(capture.list(), expected);
}

TEST(BandSubstitute, DiagonalFactorSignalsForwardAndBackPerRow)
{
    // Used directly as the factor, so the matrix is diag(4, 9) and x is 1/4 and 1/9. Rows of a
    // diagonal factor do not depend on each other, and events 60 and 70 of one row come together
    // before the next row.
    std::vector<double> a = {2, 3};
    double b[2] = {1, 1}, x[2];
    notify_capture capture;
    band_substitute(a.data(), b, x, 2, 1, 1);
    EXPECT_EQ(capture.list(), (std::vector<notify_event>{
                                  {1, 0, 0}, {60, 1, 0}, {70, 1, 0}, {60, 2, 0}, {70, 2, 0}, {1000, 0, 0}}));
    EXPECT_EQ(x[0], 1.0 / 4.0);
    EXPECT_EQ(x[1], 1.0 / 9.0);
}

} // namespace
