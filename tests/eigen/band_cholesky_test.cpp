/*
 * Checks band_cholesky, which overwrites a symmetric band matrix A with its upper factor U, so
 * that UᵀU = A, and returns 1, or 0 when it refuses a pivot or is stopped. Entry (i, i + d) sits
 * at a[i * hbw + d]; half bandwidth 1 is plain diagonal storage, with behaviour of its own in
 * several tests. The tests cover the accepted pivots, the exact rounding, the refusal record, the
 * notify events and stopping through a poll. Captures and polls are not passed as arguments, so
 * they are constructed before the call they observe.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "eigen/eigen.h"
#include "support/capture.h"
#include "support/scripted_poll.h"

using namespace torvak;

namespace {

// Serves as a bad pivot and as a marker in places that must not be read: it spreads through
// arithmetic and compares unequal even to itself, so a stray read fails an EXPECT_EQ.
const double nan_value = std::numeric_limits<double>::quiet_NaN();

/* A diagonal matrix of order d.size() stored with half bandwidth hbw. */
std::vector<double> diagonal_band(const std::vector<double> &d, int32_t hbw)
{
    // With zero off-diagonals no row updates another, so the pivots under test are exactly the
    // entries of d.
    std::vector<double> a(d.size() * hbw, 0.0);
    for (size_t i = 0; i < d.size(); i++)
        a[i * hbw] = d[i];
    return a;
}

/* Random symmetric, diagonally dominant band matrix; positions beyond the
 * last column are set to `beyond`. */
std::vector<double> random_spd_band(int32_t n, int32_t hbw, unsigned seed, double beyond)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> off(-1.0, 1.0);
    std::vector<double> a(static_cast<size_t>(n) * hbw, 0.0);
    std::vector<double> row_abs(n, 0.0);
    for (int32_t i = 0; i < n; i++)
        for (int32_t d = 1; d < hbw; d++) {
            // Such a place takes no random draw, so one seed gives the same matrix whatever
            // `beyond` is; the comparison of clean and dirty storage depends on this.
            if (i + d >= n) {
                a[i * hbw + d] = beyond;
                continue;
            }
            double v = off(gen);
            a[i * hbw + d] = v;
            row_abs[i] += std::fabs(v);
            row_abs[i + d] += std::fabs(v);
        }
    // The diagonal exceeds the absolute sum of the rest of its row by at least 0.5 − 0.25 = 0.25,
    // which makes the matrix positive definite.
    for (int32_t i = 0; i < n; i++)
        a[i * hbw] = row_abs[i] + 0.5 + off(gen) * 0.25;
    return a;
}

// Reads an entry of a symmetric matrix from its upper band, zero outside it. For a factor U it
// needs i <= j, because a lower index pair is mirrored to the upper one instead of giving 0.
double band_at(const std::vector<double> &a, int32_t hbw, int32_t i, int32_t j)
{
    if (i > j)
        std::swap(i, j);
    return j - i < hbw ? a[static_cast<size_t>(i) * hbw + (j - i)] : 0.0;
}

struct pivot_case {
    const char *name;
    std::vector<double> diagonal;
    int32_t hbw;
    int32_t expected;
};

TEST(BandCholesky, PivotTestsOnDiagonalMatrices)
{
    // A pivot must be positive, which also rejects NaN. In band storage, rows from 2 on must also
    // reach pivot_ratio times the smallest pivot since row 1; row 0 stays out of that minimum. So
    // {1, 1e5, 1e-4} is refused, 1e-4 being 1e-9 of 1e5, although it would pass against the 1 of
    // row 0. In {1, 1, 1e-4, 1e-11} the last pivot passes because the minimum has dropped to 1e-4,
    // a ratio of 1e-7. Diagonal storage tests positivity alone, so 1e-9 is accepted there.
    const pivot_case cases[] = {
        {"small last pivot, diagonal storage", {1, 1, 1e-9}, 1, 1},
        {"small last pivot, band storage", {1, 1, 1e-9}, 2, 0},
        {"first row never counts, at the ratio", {1e-20, 1, 1e-8}, 2, 1},
        {"first row never counts, below the ratio", {1e-20, 1, 1e-9}, 2, 0},
        {"running minimum of later rows", {1, 1e5, 1e-4}, 3, 0},
        {"row 1 only tested for positivity", {1, 1e-9, 1}, 2, 1},
        {"a larger later pivot leaves the minimum", {1, 1, 1e5, 1e-4}, 2, 1},
        {"a smaller later pivot lowers the minimum", {1, 1, 1e-4, 1e-11}, 2, 1},
        {"zero first pivot", {0, 1, 1}, 2, 0},
        {"negative first pivot", {-1, 1, 1}, 2, 0},
        {"NaN first pivot", {nan_value, 1, 1}, 2, 0},
        {"zero first pivot, diagonal storage", {0, 1, 1}, 1, 0},
        {"NaN first pivot, diagonal storage", {nan_value, 1, 1}, 1, 0},
        {"zero later pivot", {1, 1, 0}, 2, 0},
        {"negative later pivot", {1, -1, 1}, 2, 0},
        {"NaN later pivot", {1, 1, nan_value}, 3, 0},
        {"zero later pivot, diagonal storage", {1, 0, 1}, 1, 0},
        {"negative later pivot, diagonal storage", {1, 1, -2}, 1, 0},
        {"NaN later pivot, diagonal storage", {1, nan_value, 1}, 1, 0},
    };
    for (const pivot_case &c : cases) {
        std::vector<double> a = diagonal_band(c.diagonal, c.hbw);
        EXPECT_EQ(band_cholesky(a.data(), static_cast<int32_t>(c.diagonal.size()), c.hbw,
                                pivot_ratio),
                  c.expected)
            << c.name;
    }
}

TEST(BandCholesky, OrderOne)
{
    for (int32_t hbw : {1, 2, 4}) {
        std::vector<double> a(hbw, nan_value); /* only the diagonal is inside */
        a[0] = 6.25;
        EXPECT_EQ(band_cholesky(a.data(), 1, hbw, pivot_ratio), 1) << hbw;
        EXPECT_EQ(a[0], 2.5) << hbw;
        a[0] = 0.0;
        EXPECT_EQ(band_cholesky(a.data(), 1, hbw, pivot_ratio), 0) << hbw;
    }
}

/* The first row divides by the stored diagonal, later rows multiply by the
 * reciprocal of theirs; the fixtures round differently under the two. */
TEST(BandCholesky, FirstRowDividesLaterRowsMultiplyByReciprocal)
{
    std::vector<double> first = {9, 5, 10, 0};
    ASSERT_EQ(band_cholesky(first.data(), 2, 2, pivot_ratio), 1);
    EXPECT_EQ(first[1], 5.0 / 3.0);
    // Guards the fixture: if both forms rounded alike, the check above could not tell a division
    // from a multiplication by the reciprocal.
    ASSERT_NE(5.0 / 3.0, 5.0 * (1.0 / 3.0));

    // The leading row {1, 0} leaves the others unchanged and moves the same numbers 9, 5 and 10
    // down one row, where the reciprocal form applies.
    std::vector<double> later = {1, 0, 9, 5, 10, 0};
    ASSERT_EQ(band_cholesky(later.data(), 3, 2, pivot_ratio), 1);
    EXPECT_EQ(later[2], 3.0);
    EXPECT_EQ(later[3], 5.0 * (1.0 / 3.0));
}

/* Order 3, full band: every formula written out, with the sums taken from
 * the top of the band down and the rows after the first scaled by the
 * reciprocal of their diagonal. */
TEST(BandCholesky, RoundingFollowsTheStatedOrder)
{
    const double a00 = 3.1, a01 = 0.7, a02 = 1.3, a11 = 2.9, a12 = -0.55, a22 = 4.3;
    std::vector<double> a = {a00, a01, a02, a11, a12, nan_value, a22, nan_value, nan_value};
    ASSERT_EQ(band_cholesky(a.data(), 3, 3, pivot_ratio), 1);

    // The reference repeats the operations one by one, parentheses included, because the results
    // are compared exactly; regrouping a formula may change its last bit.
    const double u00 = std::sqrt(a00);
    const double u01 = a01 / u00, u02 = a02 / u00;
    const double u11 = std::sqrt(a11 - u01 * u01);
    const double u12 = (a12 - u01 * u02) * (1.0 / u11);
    const double u22 = std::sqrt((a22 - u02 * u02) - u12 * u12);
    const double expected[6] = {u00, u01, u02, u11, u12, u22};
    // Places 5, 7 and 8 lie beyond the last column and hold NaN, so they are left out.
    const size_t position[6] = {0, 1, 2, 3, 4, 6};
    for (int p = 0; p < 6; p++)
        EXPECT_EQ(a[position[p]], expected[p]) << p;
}

/* Order 4, full band: rows 2 and 3 have sums of two and three terms, which
 * these values round differently when taken from the bottom of the band up. */
TEST(BandCholesky, LongerSumsRunFromTheTopOfTheBand)
{
    const double a00 = 3.1, a01 = -0.3, a02 = -0.9, a03 = 0.9, a11 = 3.2, a12 = -0.9,
                 a13 = 0.1, a22 = 4.3, a23 = 0.5, a33 = 4.4;
    const double x = nan_value;
    std::vector<double> a = {a00, a01, a02, a03, a11, a12, a13, x, a22, a23, x, x, a33, x, x, x};
    ASSERT_EQ(band_cholesky(a.data(), 4, 4, pivot_ratio), 1);

    const double u00 = std::sqrt(a00);
    const double u01 = a01 / u00, u02 = a02 / u00, u03 = a03 / u00;
    const double u11 = std::sqrt(a11 - u01 * u01);
    const double h1 = 1.0 / u11;
    const double u12 = (a12 - u01 * u02) * h1, u13 = (a13 - u01 * u03) * h1;
    const double u22 = std::sqrt((a22 - u02 * u02) - u12 * u12);
    const double u23 = ((a23 - u02 * u03) - u12 * u13) * (1.0 / u22);
    const double u33 = std::sqrt(((a33 - u03 * u03) - u13 * u13) - u23 * u23);
    // The bottom-up sums must differ for these values, or the test would pass with either order.
    ASSERT_NE(u23, ((a23 - u12 * u13) - u02 * u03) * (1.0 / u22));
    ASSERT_NE(u33, std::sqrt(((a33 - u23 * u23) - u13 * u13) - u03 * u03));

    const double expected[10] = {u00, u01, u02, u03, u11, u12, u13, u22, u23, u33};
    const size_t position[10] = {0, 1, 2, 3, 4, 5, 6, 8, 9, 12};
    for (int p = 0; p < 10; p++)
        EXPECT_EQ(a[position[p]], expected[p]) << p;
}

TEST(BandCholesky, FactorReproducesMatrixAndIgnoresPositionsBeyondLastColumn)
{
    struct size_case {
        int32_t n, hbw;
    };
    const size_case sizes[] = {{1, 3}, {2, 2}, {5, 2}, {8, 3}, {12, 5}, {4, 6}, {30, 7}};
    unsigned seed = 1;
    for (const size_case &s : sizes) {
        // Both calls use one seed, so the two matrices differ only beyond the last column.
        std::vector<double> clean = random_spd_band(s.n, s.hbw, seed, 0.0);
        std::vector<double> dirty = random_spd_band(s.n, s.hbw, seed, nan_value);
        seed++;
        const std::vector<double> a = clean;
        ASSERT_EQ(band_cholesky(clean.data(), s.n, s.hbw, pivot_ratio), 1);
        ASSERT_EQ(band_cholesky(dirty.data(), s.n, s.hbw, pivot_ratio), 1);

        for (int32_t i = 0; i < s.n; i++)
            for (int32_t d = 0; d < s.hbw && i + d < s.n; d++) {
                size_t p = static_cast<size_t>(i) * s.hbw + d;
                // Equality is exact: a NaN from beyond the last column that entered a sum would
                // show here.
                EXPECT_EQ(clean[p], dirty[p]) << "n " << s.n << " hbw " << s.hbw;
            }

        /* (Uᵀ·U)(i, j) = Σ_k u(k, i)·u(k, j) against A. */
        for (int32_t i = 0; i < s.n; i++)
            for (int32_t j = i; j < s.n && j - i < s.hbw; j++) {
                double sum = 0.0;
                // The sum can stop at k = i because column i of U is zero below its diagonal; this
                // also keeps k <= i <= j, as band_at needs for a factor.
                for (int32_t k = 0; k <= i; k++)
                    sum += band_at(clean, s.hbw, k, i) * band_at(clean, s.hbw, k, j);
                EXPECT_NEAR(sum, band_at(a, s.hbw, i, j), 1e-12 * a[static_cast<size_t>(i) * s.hbw])
                    << "n " << s.n << " hbw " << s.hbw << " (" << i << ", " << j << ")";
            }
    }
}

TEST(BandCholesky, RefusedRowAndLaterRowsKeepTheirInput)
{
    std::vector<double> a = {4, 2, 1, 0.5, 7, 0, 3, 0};
    const std::vector<double> input = a;
    ASSERT_EQ(band_cholesky(a.data(), 4, 2, pivot_ratio), 0); /* row 1: 1 − 1 = 0 */
    EXPECT_EQ(a[0], 2.0);
    EXPECT_EQ(a[1], 1.0);
    // The refused row keeps its own input too: its diagonal is still 1, not the reduced pivot 0.
    for (size_t p = 2; p < a.size(); p++)
        EXPECT_EQ(a[p], input[p]) << p;
}

TEST(BandCholesky, NotifySequence)
{
    struct notify_case {
        const char *name;
        std::vector<double> diagonal;
        int32_t hbw;
        std::vector<notify_event> expected;
    };
    // Event 1 opens and 1000 closes the sequence, even after a refusal. Band storage sends one 50
    // event for each accepted row, counted from 1, so a refusal at row 2 still shows {50, 1} and
    // {50, 2}. Diagonal storage sends none for row 0: three accepted rows give just 1 and 2.
    const notify_case cases[] = {
        {"band, accepted", {1, 2, 3}, 2, {{1, 0, 0}, {50, 1, 0}, {50, 2, 0}, {50, 3, 0}, {1000, 0, 0}}},
        {"diagonal, accepted", {1, 2, 3}, 1, {{1, 0, 0}, {50, 1, 0}, {50, 2, 0}, {1000, 0, 0}}},
        {"band, refused at row 2", {1, 1, 1e-9}, 2, {{1, 0, 0}, {50, 1, 0}, {50, 2, 0}, {1000, 0, 0}}},
        {"band, refused at row 1", {1, -1, 1}, 3, {{1, 0, 0}, {50, 1, 0}, {1000, 0, 0}}},
        {"band, refused at row 0", {0, 1, 1}, 2, {{1, 0, 0}, {1000, 0, 0}}},
        {"diagonal, refused at row 2", {1, 1, 0}, 1, {{1, 0, 0}, {50, 1, 0}, {1000, 0, 0}}},
        {"band, order 1", {1}, 2, {{1, 0, 0}, {50, 1, 0}, {1000, 0, 0}}},
        {"diagonal, order 1", {1}, 1, {{1, 0, 0}, {1000, 0, 0}}},
    };
    for (const notify_case &c : cases) {
        std::vector<double> a = diagonal_band(c.diagonal, c.hbw);
        // Constructed inside the loop, so each case compares only its own events.
        notify_capture capture;
        band_cholesky(a.data(), static_cast<int32_t>(c.diagonal.size()), c.hbw, pivot_ratio);
        EXPECT_EQ(capture.list(), c.expected) << c.name;
    }
}

} // namespace

namespace {

struct refusal_case {
    const char *name;
    std::vector<double> a; /* band values */
    int32_t hbw;
    int32_t row;  /* refused row */
    double pivot; /* the diagonal left after the updates, before the root */
};

/* Rows 0 and 1 factor to 1 with u(0, 1) = u(1, 2) = 1, so the pivot of row 2
 * is a(2, 2) − 1, exactly. */
std::vector<double> third_pivot_is(double a22_minus_1)
{
    // With p for the argument, row 1 has the pivot 2 − 1 · 1 = 1 and row 2 is left with (1 + p) −
    // 0 − 1 = p. The result is exact only if 1 + p is representable.
    return {1, 1, 0, 2, 1, 0, 1.0 + a22_minus_1, 0, 0};
}

} // namespace

TEST(BandCholesky, RefusalNamesTheRowAndItsPivot)
{
    // The smallest pivot from row 1 on is 1 in third_pivot_is, so this positive value fails the
    // relative test alone.
    const double tiny = std::ldexp(1.0, -40); /* below pivot_ratio · 1, exact in 1 + tiny */
    const refusal_case cases[] = {
        {"negative first row", {-2, 1, 1, 0}, 2, 0, -2.0},
        {"zero first row, diagonal storage", {0, 1, 1}, 1, 0, 0.0},
        {"NaN first row", {nan_value, 0, 1, 0}, 2, 0, nan_value},
        {"zero pivot after the updates", {4, 2, 1, 0.5, 7, 0, 3, 0}, 2, 1, 0.0},
        {"negative pivot in row 2", third_pivot_is(-0.5), 3, 2, -0.5},
        {"relative pivot test in row 2", third_pivot_is(tiny), 3, 2, tiny},
        {"NaN pivot in row 2", third_pivot_is(nan_value), 3, 2, nan_value},
        {"zero later row, diagonal storage", {1, 0, 1}, 1, 1, 0.0},
        {"NaN later row, diagonal storage", {1, 4, nan_value}, 1, 2, nan_value},
    };
    for (const refusal_case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> a = c.a;
        const int32_t n = static_cast<int32_t>(a.size()) / c.hbw;
        // Filled with values that no case expects, so a field left unwritten shows.
        band_refusal why = {99, 99.0};
        EXPECT_EQ(band_cholesky(a.data(), n, c.hbw, pivot_ratio, nullptr, &why), 0);
        EXPECT_EQ(why.row, c.row);
        if (std::isnan(c.pivot))
            EXPECT_TRUE(std::isnan(why.pivot)) << why.pivot;
        else
            EXPECT_EQ(why.pivot, c.pivot);
    }
    /* Accepted: the refusal is not written. */
    std::vector<double> a = third_pivot_is(1.0);
    band_refusal why = {99, 99.0};
    EXPECT_EQ(band_cholesky(a.data(), 3, 3, pivot_ratio, nullptr, &why), 1);
    EXPECT_EQ(why.row, 99);
    EXPECT_EQ(why.pivot, 99.0);
}

namespace {

/* Large enough for the poll to be asked several times: each row counts
 * hbw² of work, so a question falls every interrupt_work / hbw² rows. */
constexpr int32_t poll_hbw = 64;
// The divisor is poll_hbw squared written out, so the two must change together.
constexpr int32_t rows_per_question = static_cast<int32_t>(interrupt_work / (64 * 64));
// More than one whole interval of rows remains after the third question, so a stop there leaves
// the last row untouched.
constexpr int32_t poll_n = 4 * rows_per_question + 10;

std::vector<double> poll_matrix()
{
    // The fixed seed makes each call return the same matrix, which the comparison of polled and
    // unpolled factors relies on.
    return random_spd_band(poll_n, poll_hbw, 77, 0.0);
}

} // namespace

TEST(BandCholesky, StopsWhenThePollSaysYes)
{
    for (int32_t yes_from : {1, 3}) {
        SCOPED_TRACE(yes_from);
        std::vector<double> a = poll_matrix();
        const std::vector<double> input = a;
        band_refusal why = {99, 99.0};
        scripted_poll poll(yes_from);
        EXPECT_EQ(band_cholesky(a.data(), poll_n, poll_hbw, pivot_ratio, nullptr, &why), 0);
        // The first yes must end the work: a further question would raise the count.
        EXPECT_EQ(poll.asked(), yes_from);
        // A stop returns 0 just as a refusal does; row −1 with pivot 0.0 tells them apart.
        EXPECT_EQ(why.row, -1);
        EXPECT_EQ(why.pivot, 0.0);
        /* It stopped early: the last row still holds its input. */
        const size_t last = static_cast<size_t>(poll_n - 1) * poll_hbw;
        EXPECT_EQ(a[last], input[last]);
    }
}

TEST(BandCholesky, WithoutAYesTheFactorIsTheSame)
{
    std::vector<double> unpolled = poll_matrix();
    ASSERT_EQ(band_cholesky(unpolled.data(), poll_n, poll_hbw, pivot_ratio), 1);

    std::vector<double> polled = poll_matrix();
    scripted_poll poll(0);
    ASSERT_EQ(band_cholesky(polled.data(), poll_n, poll_hbw, pivot_ratio), 1);
    /* rows 1 … n − 1 count hbw² each: one question per rows_per_question */
    EXPECT_EQ(poll.asked(), (poll_n - 1) / rows_per_question);
    // Compares bits, which is stricter than ==: it would also tell 0.0 from −0.0.
    EXPECT_EQ(std::memcmp(polled.data(), unpolled.data(), polled.size() * sizeof(double)), 0);
}

/* Diagonal storage counts one unit per row: the poll is first asked after
 * interrupt_work rows. */
TEST(BandCholesky, DiagonalStorageStopsWhenThePollSaysYes)
{
    // Two rows more than one interval, so the last row is still waiting when the first yes
    // arrives.
    const int32_t n = static_cast<int32_t>(interrupt_work) + 2;
    std::vector<double> a(n, 4.0);
    band_refusal why = {99, 99.0};
    scripted_poll poll(1);
    EXPECT_EQ(band_cholesky(a.data(), n, 1, pivot_ratio, nullptr, &why), 0);
    EXPECT_EQ(poll.asked(), 1);
    EXPECT_EQ(why.row, -1);
    EXPECT_EQ(why.pivot, 0.0);
    EXPECT_EQ(a[n - 1], 4.0); /* not reached */
}
