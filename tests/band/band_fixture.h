/* Test helpers: band matrices with a guard area, their dense form, and the
 * check of a band against a dense reference. */
#ifndef TORVAK_TEST_BAND_FIXTURE_H
#define TORVAK_TEST_BAND_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

/* Value of the places after the band; any write there shows. */
constexpr double band_guard_value = -7.25e33;
constexpr int band_guard_size = 16;

/* n rows of hbw doubles followed by a guard area. */
struct band_matrix {
    int32_t n = 0, hbw = 0;
    std::vector<double> v;
    band_matrix(int32_t n_, int32_t hbw_)
        : n(n_), hbw(hbw_), v(static_cast<size_t>(n_) * hbw_ + band_guard_size, 0.0)
    {
        for (int i = 0; i < band_guard_size; i++)
            v[static_cast<size_t>(n) * hbw + i] = band_guard_value;
    }
    double *data() { return v.data(); }
    double &at(int32_t i, int32_t j) /* i <= j < i + hbw */
    {
        return v[static_cast<size_t>(i) * hbw + (j - i)];
    }
};

/* Random values in the band; places for columns >= n stay 0. */
inline band_matrix random_band(int32_t n, int32_t hbw, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    band_matrix b(n, hbw);
    for (int32_t i = 0; i < n; i++)
        for (int32_t j = i; j < n && j < i + hbw; j++)
            b.at(i, j) = value(gen);
    return b;
}

/* The full symmetric matrix, n × n row-major. */
inline std::vector<double> dense_of(band_matrix &b)
{
    std::vector<double> d(static_cast<size_t>(b.n) * b.n, 0.0);
    for (int32_t i = 0; i < b.n; i++)
        for (int32_t j = i; j < b.n && j < i + b.hbw; j++) {
            d[static_cast<size_t>(i) * b.n + j] = b.at(i, j);
            d[static_cast<size_t>(j) * b.n + i] = b.at(i, j);
        }
    return d;
}

/* The guard area is intact and every place for a column >= n holds 0. */
inline void expect_band_outside_clean(band_matrix &b, const char *what)
{
    for (int i = 0; i < band_guard_size; i++)
        EXPECT_EQ(b.v[static_cast<size_t>(b.n) * b.hbw + i], band_guard_value)
            << what << ": guard " << i;
    for (int32_t i = 0; i < b.n; i++)
        for (int32_t o = 0; o < b.hbw; o++)
            if (i + o >= b.n) {
                EXPECT_EQ(b.v[static_cast<size_t>(i) * b.hbw + o], 0.0)
                    << what << ": row " << i << " offset " << o;
            }
}

/* Rows 0 … order − 1 of b equal the dense symmetric matrix d of that order,
 * and every place for a column >= order holds 0. */
inline void expect_band_equals_dense(band_matrix &b, int32_t order, const std::vector<double> &d,
                                     const char *what)
{
    for (int32_t i = 0; i < order; i++)
        for (int32_t o = 0; o < b.hbw; o++) {
            double want = i + o < order ? d[static_cast<size_t>(i) * order + i + o] : 0.0;
            EXPECT_EQ(b.v[static_cast<size_t>(i) * b.hbw + o], want)
                << what << ": row " << i << " offset " << o;
        }
}

#endif
