/* A symmetric band matrix as compressed columns holding both triangles. */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "band/band.h"
#include "band/band_fixture.h"

using namespace torvak;

namespace {

/* Value of the band places for columns >= n: a walk that reads them shows. */
constexpr double beyond_value = 3.5e21;
/* Value of the places after the arrays the fill writes. */
constexpr int64_t sentinel_index = -77;
constexpr double sentinel_value = -6.5e19;
// Overruns of one to four places past an array's expected end land in this margin and fail the
// checks, instead of writing outside the vector.
constexpr size_t tail = 4;

// Column j occupies places jc[j] to jc[j + 1] − 1 of ir and pr, so jc has one more entry than
// there are columns.
struct compressed {
    std::vector<int64_t> jc, ir;
    std::vector<double> pr;
};

/* Compressed columns of the dense n × n matrix d: every entry that is not
 * exactly zero, rows ascending within a column. */
compressed from_dense(const std::vector<double> &d, int32_t n)
{
    compressed c;
    c.jc.push_back(0);
    for (int32_t j = 0; j < n; j++) {
        for (int32_t i = 0; i < n; i++) {
            double v = d[static_cast<size_t>(i) * n + j];
            // Negative zero compares equal to 0.0, so the −0.0 planted at (5, 6) is left out as
            // well.
            if (v != 0.0) {
                c.ir.push_back(i);
                c.pr.push_back(v);
            }
        }
        // Pushed even when the column added nothing: with column 0 empty, jc begins 0, 0.
        c.jc.push_back(static_cast<int64_t>(c.ir.size()));
    }
    return c;
}

struct entry {
    int32_t i, j; /* i <= j */
    double value;
};

// A planted entry must lie inside the band, because at() turns it into the offset j − i unchecked.
// Off the diagonal, one planted zero removes two stored entries, since dense_of mirrors it.
struct sparse_case {
    const char *name;
    int32_t n, hbw;
    std::vector<entry> planted; /* set after the random fill */
};

TEST(BandSparse, EqualsTheDenseSymmetricMatrixWithoutItsZeros)
{
    const sparse_case cases[] = {
        {"band with zeros on and off the diagonal", 7, 3, {{0, 0, 0.0}, {2, 4, 0.0}, {5, 6, -0.0}}},
        {"diagonal storage", 5, 1, {{3, 3, 0.0}}},
        {"half bandwidth equal to the order", 4, 4, {{0, 3, 0.0}}},
        {"half bandwidth above the order", 3, 6, {}},
        {"order one", 1, 2, {}},
        {"an empty first column", 6, 3, {{0, 0, 0.0}, {0, 1, 0.0}, {0, 2, 0.0}}},
        {"an empty last column", 5, 2, {{3, 4, 0.0}, {4, 4, 0.0}}},
    };
    unsigned seed = 21;
    for (const sparse_case &c : cases) {
        SCOPED_TRACE(c.name);
        band_matrix b = random_band(c.n, c.hbw, seed++);
        for (const entry &e : c.planted)
            b.at(e.i, e.j) = e.value;
        // The reference takes nothing from columns >= n, so the large values written next can only
        // show up in the results under test.
        const compressed want = from_dense(dense_of(b), c.n);
        for (int32_t i = 0; i < c.n; i++)
            for (int32_t o = 0; o < c.hbw; o++)
                if (i + o >= c.n)
                    b.v[static_cast<size_t>(i) * c.hbw + o] = beyond_value;

        const int64_t count = band_sparse_count(b.data(), c.n, c.hbw);
        // A wrong count must end the test here: the arrays below are sized by it, and their
        // comparisons rely on it.
        ASSERT_EQ(count, static_cast<int64_t>(want.ir.size()));
        std::vector<int64_t> jc(c.n + 1 + tail, sentinel_index), ir(count + tail, sentinel_index);
        std::vector<double> pr(count + tail, sentinel_value);
        band_sparse_fill(b.data(), c.n, c.hbw, jc.data(), ir.data(), pr.data());

        EXPECT_EQ(std::vector<int64_t>(jc.begin(), jc.begin() + c.n + 1), want.jc);
        EXPECT_EQ(std::vector<int64_t>(ir.begin(), ir.begin() + count), want.ir);
        EXPECT_EQ(std::vector<double>(pr.begin(), pr.begin() + count), want.pr);
        for (size_t t = 0; t < tail; t++) {
            EXPECT_EQ(jc[c.n + 1 + t], sentinel_index) << "after jc " << t;
            EXPECT_EQ(ir[count + t], sentinel_index) << "after ir " << t;
            EXPECT_EQ(pr[count + t], sentinel_value) << "after pr " << t;
        }
    }
}

TEST(BandSparse, AllZeroAndEmptyMatrices)
{
    band_matrix zero(4, 2);
    EXPECT_EQ(band_sparse_count(zero.data(), 4, 2), 0);
    std::vector<int64_t> jc(5, sentinel_index);
    // With no entries there is nothing to store in ir and pr, so null is passed for both; the n +
    // 1 = 5 column starts must still be written.
    band_sparse_fill(zero.data(), 4, 2, jc.data(), nullptr, nullptr);
    EXPECT_EQ(jc, std::vector<int64_t>(5, 0));

    // For order 0 the band has no rows, so this nonzero value must not be counted. Only start[0]
    // is written, and start[1] shows any further write.
    const double none[1] = {beyond_value};
    EXPECT_EQ(band_sparse_count(none, 0, 3), 0);
    int64_t start[2] = {sentinel_index, sentinel_index};
    band_sparse_fill(none, 0, 3, start, nullptr, nullptr);
    EXPECT_EQ(start[0], 0);
    EXPECT_EQ(start[1], sentinel_index);
}

} // namespace
