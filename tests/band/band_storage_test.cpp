/* Band position, half bandwidth and clearing of doubles. */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "band/band.h"
#include "elements/elements.h"

using namespace torvak;

// Checks three helpers separately, with no state shared between the tests. Positions in the
// row-wise band are compared with hand-worked ones, with the two indices given in either order.
// Half bandwidths are computed from small element tables whose type records can limit how many
// nodes of an element count. Clearing is run on part of a vector, so the values on both sides show
// whether it stayed within its count.
TEST(BandIndex, OrdersItsArgumentsAndUses64Bits)
{
    struct {
        int32_t a, b, hbw;
        int64_t pos;
    } cases[] = {
        {3, 1, 4, 6},  /* entry (1, 3): row 1, column 2 */
        {1, 3, 4, 6},
        {2, 2, 4, 8},  /* diagonal of row 2 */
        {0, 0, 5, 0},
        {7, 7, 1, 7},  /* hbw 1: the diagonal is the whole row */
        /* row 100000 of a band of 50000: far beyond 2^31 */
        {100005, 100000, 50000, int64_t(100000) * 50000 + 5},
    };
    for (const auto &c : cases)
        EXPECT_EQ(band_index(c.a, c.b, c.hbw), c.pos) << c.a << "," << c.b << "," << c.hbw;
}

// km lists nenode 1-based nodes per element, and a 0 there is no node. The expected value is ndof
// · (largest difference + 1): the truss pairs 1-2, 2-5 and 3-4 give 2 · (3 + 1) = 8.
struct hbw_case {
    const char *name;
    int32_t nenode, ndof, nnode;
    std::vector<int32_t> km;
    std::vector<int32_t> codes; /* type code and node count per element */
    int32_t hbw;
};

TEST(HalfBandwidth, LargestNodeDifferenceWithinAnElement)
{
    const hbw_case cases[] = {
        {"no elements", 2, 3, 5, {}, {}, 3},
        {"plane truss", 2, 2, 6, {1, 2, 2, 5, 3, 4}, {0, 0, 0, 0, 0, 0}, 8},
        {"all three pairs", 3, 2, 9, {1, 2, 9}, {0, 0}, 18},
        {"a 0 in the row counts", 3, 1, 4, {3, 4, 0}, {0, 0}, 5},
        {"record with node count 2", 3, 1, 9, {1, 2, 9}, {10, 2}, 2},
        {"record with node count 1", 3, 1, 9, {1, 2, 9}, {10, 1}, 1},
        {"record with node count 0", 3, 1, 9, {1, 2, 9}, {10, 0}, 1},
        {"record limits only its element", 3, 1, 9, {1, 2, 9, 4, 5, 6}, {10, 2, 0, 0}, 3},
        {"first to last node: full triangle", 2, 3, 7, {1, 2, 7, 1}, {0, 0, 0, 0}, 21},
    };
    for (const auto &c : cases) {
        int32_t nelem = static_cast<int32_t>(c.km.size()) / c.nenode;
        // The extra element keeps the vector non-empty when a case has no elements, so data()
        // still points at an int.
        std::vector<int32_t> eltype(static_cast<size_t>(nelem) * eltype_record + 1, 0);
        for (int32_t e = 0; e < nelem; e++) {
            // Code and node count are the first two values of a record; the others stay 0.
            eltype[static_cast<size_t>(e) * eltype_record] = c.codes[2 * e];
            eltype[static_cast<size_t>(e) * eltype_record + 1] = c.codes[2 * e + 1];
        }
        // No case has −1 as its order, so a missing write to n is noticed.
        int32_t n = -1;
        EXPECT_EQ(half_bandwidth(c.km.data(), eltype.data(), nelem, c.nenode, c.ndof, c.nnode, &n),
                  c.hbw)
            << c.name;
        EXPECT_EQ(n, c.ndof * c.nnode) << c.name;
    }
}

TEST(ZeroDoubles, ClearsExactlyCountValues)
{
    for (int64_t count : {-3, 0, 1, 5}) {
        // Clearing starts at index 1: a count of 5 clears 1 to 5 and must leave 0 and 6, while −3
        // and 0 must clear nothing.
        std::vector<double> v(7, 2.5);
        zero_doubles(v.data() + 1, count);
        for (int64_t i = 0; i < 7; i++) {
            bool cleared = i >= 1 && i < 1 + count;
            EXPECT_EQ(v[i], cleared ? 0.0 : 2.5) << "count " << count << " index " << i;
        }
    }
}
