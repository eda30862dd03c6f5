#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <vector>

#include "eigen/eigen.h"

using namespace torvak;

namespace {

const double nan_value = std::numeric_limits<double>::quiet_NaN();

/* Symmetric band matrix with small integer entries (every product and sum
 * exact, whatever the order); positions beyond the last column hold NaN. */
std::vector<double> integer_band(int32_t n, int32_t hbw, std::mt19937 &gen)
{
    std::uniform_int_distribution<int> value(-4, 4);
    std::vector<double> a(static_cast<size_t>(n) * hbw);
    for (int32_t i = 0; i < n; i++)
        for (int32_t d = 0; d < hbw; d++)
            a[i * hbw + d] = i + d < n ? value(gen) : nan_value;
    return a;
}

double dense_at(const std::vector<double> &a, int32_t hbw, int32_t i, int32_t j)
{
    int32_t lo = i < j ? i : j, hi = i < j ? j : i;
    return hi - lo < hbw ? a[static_cast<size_t>(lo) * hbw + (hi - lo)] : 0.0;
}

TEST(BandedProducts, EmptyOrderOrBlockWritesNothing)
{
    double a[2] = {1, 2}, x[2] = {1, 1};
    double y[2] = {-3, -3};
    EXPECT_EQ(m_inner_product(x, a, 0, 2, 1, 0, 0), 0.0);
    band_block_product(a, x, y, 0, 2, 1);
    EXPECT_EQ(y[0], -3.0);
    band_block_product(a, x, y, 2, 1, 0);
    EXPECT_EQ(y[0], -3.0);
    EXPECT_EQ(y[1], -3.0);
}

TEST(BandedProducts, DiagonalMatrix)
{
    const double a[3] = {2, -3, 5};
    const double x[6] = {1, 4, 2, 5, 3, 6}; /* two vectors, stride 2 */
    double y[6];
    band_block_product(a, x, y, 3, 1, 2);
    const double expected[6] = {2, 8, -6, -15, 15, 30};
    for (int p = 0; p < 6; p++)
        EXPECT_EQ(y[p], expected[p]) << p;
    EXPECT_EQ(m_inner_product(x, a, 3, 1, 2, 0, 1), 2.0 * 4 - 3.0 * 2 * 5 + 5.0 * 3 * 6);
    EXPECT_EQ(m_inner_product(x, a, 3, 1, 2, 1, 1), 2.0 * 16 - 3.0 * 25 + 5.0 * 36);
}

TEST(BandedProducts, MatchDenseProductOfTheSymmetricMatrix)
{
    struct size_case {
        int32_t n, hbw, m;
    };
    const size_case sizes[] = {{1, 1, 1}, {1, 3, 2}, {4, 2, 3}, {9, 4, 2}, {5, 7, 3}, {12, 12, 1}};
    std::mt19937 gen(3);
    std::uniform_int_distribution<int> value(-9, 9);
    for (const size_case &s : sizes) {
        std::vector<double> a = integer_band(s.n, s.hbw, gen);
        std::vector<double> x(static_cast<size_t>(s.n) * s.m);
        for (double &v : x)
            v = value(gen);
        std::vector<double> y(x.size(), nan_value);
        band_block_product(a.data(), x.data(), y.data(), s.n, s.hbw, s.m);
        for (int32_t k = 0; k < s.m; k++) {
            for (int32_t i = 0; i < s.n; i++) {
                double sum = 0.0;
                for (int32_t c = 0; c < s.n; c++)
                    sum += dense_at(a, s.hbw, i, c) * x[c * s.m + k];
                EXPECT_EQ(y[i * s.m + k], sum) << "n " << s.n << " hbw " << s.hbw << " row " << i;
            }
            for (int32_t j = 0; j < s.m; j++) {
                double sum = 0.0;
                for (int32_t i = 0; i < s.n; i++)
                    sum += x[i * s.m + k] * y[i * s.m + j];
                EXPECT_EQ(m_inner_product(x.data(), a.data(), s.n, s.hbw, s.m, k, j), sum)
                    << "n " << s.n << " hbw " << s.hbw << " (" << k << ", " << j << ")";
            }
        }
    }
}

/* With real values the order of the terms shows: the inner product must be
 * the ascending sum of the block product's own row values, bit for bit. */
TEST(BandedProducts, InnerProductUsesTheBlockProductRowSums)
{
    const int32_t n = 11, hbw = 4, m = 3;
    std::mt19937 gen(11);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    std::vector<double> a(n * hbw), x(n * m), y(n * m);
    for (double &v : a)
        v = value(gen);
    for (double &v : x)
        v = value(gen);
    band_block_product(a.data(), x.data(), y.data(), n, hbw, m);
    for (int32_t k = 0; k < m; k++)
        for (int32_t j = 0; j < m; j++) {
            double s = 0.0;
            for (int32_t i = 0; i < n; i++)
                s = s + y[i * m + j] * x[i * m + k];
            const double kj = m_inner_product(x.data(), a.data(), n, hbw, m, k, j);
            const double jk = m_inner_product(x.data(), a.data(), n, hbw, m, j, k);
            EXPECT_EQ(kj, s) << k << ", " << j;
            EXPECT_NEAR(kj, jk, 1e-14) << k << ", " << j;
        }
}

/* Row 3 of a band of order 5 with half bandwidth 4: the column above the
 * diagonal from the top of the band down, the diagonal, then the row to the
 * right, added to 0.0 one at a time. These values round differently when the
 * column is taken bottom up, the diagonal first or the right part first. */
TEST(BandedProducts, RowSumOrder)
{
    const int32_t n = 5, hbw = 4;
    std::vector<double> a(n * hbw, 0.0);
    a[0 * hbw + 3] = -3.7; /* (0, 3) */
    a[1 * hbw + 2] = -7.1; /* (1, 3) */
    a[2 * hbw + 1] = 3.7;  /* (2, 3) */
    a[3 * hbw + 0] = 5.6;  /* (3, 3) */
    a[3 * hbw + 1] = 6.7;  /* (3, 4) */
    const double x[5] = {1, 1, 1, 1, 1};
    double y[5];
    band_block_product(a.data(), x, y, n, hbw, 1);
    const double expected = ((((0.0 + -3.7) + -7.1) + 3.7) + 5.6) + 6.7;
    ASSERT_NE(expected, ((((0.0 + 3.7) + -7.1) + -3.7) + 5.6) + 6.7);
    ASSERT_NE(expected, ((((0.0 + 5.6) + -3.7) + -7.1) + 3.7) + 6.7);
    ASSERT_NE(expected, ((((0.0 + 5.6) + 6.7) + -3.7) + -7.1) + 3.7);
    EXPECT_EQ(y[3], expected);
    /* The inner product sums the same row values; with x all ones its total
     * still tells the orders apart. */
    const double total = ((((0.0 + y[0]) + y[1]) + y[2]) + expected) + y[4];
    ASSERT_NE(total, ((((0.0 + y[0]) + y[1]) + y[2]) + 5.2) + y[4]);
    EXPECT_EQ(m_inner_product(x, a.data(), n, hbw, 1, 0, 0), total);
}

} // namespace
