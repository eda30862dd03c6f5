/* Re-expansion of the reduced mode shapes over all DOFs. */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "band/band.h"
#include "band/band_fixture.h"

using namespace torvak;

// Runs expand_modes on blocks whose first nred rows hold the reduced shapes, one value per vector,
// and which it widens in place to one row per DOF. Supported DOFs must become zero rows, and the
// free ones take the reduced rows in order. One test compares with hand-written row tables, and
// another checks that zero vectors cause no write. The last gets its reduced order from
// apply_supports on random codes, so elimination followed by expansion must lead back to the
// global DOFs.
constexpr double stale = -999.5; /* rows nred … n − 1 on entry, guard after the block */

// Each decimal digit of a code names a supported DOF of its node, counted from 1. With ndof 3,
// code 24 supports the second DOF, and the 4 matches none.
struct expand_case {
    const char *name;
    int32_t ndof, m, nred;
    std::vector<int32_t> codes;
    std::vector<int32_t> source; /* per target row: reduced row, or −1 for a zero row */
};

TEST(ExpandModes, PutsZeroRowsAtSupportedDofs)
{
    const expand_case cases[] = {
        {"codes 12 0 2 1", 2, 3, 4, {12, 0, 2, 1}, {-1, -1, 0, 1, 2, -1, -1, 3}},
        {"no supports", 2, 2, 6, {0, 0, 0}, {0, 1, 2, 3, 4, 5}},
        {"every DOF", 2, 2, 0, {12, 12}, {-1, -1, -1, -1}},
        {"digit above ndof skipped", 3, 2, 4, {24, 3}, {0, -1, 1, 2, 3, -1}},
        {"negative code is free", 2, 1, 3, {-1, 2}, {0, 1, 2, -1}},
    };
    for (const auto &c : cases) {
        int32_t n = static_cast<int32_t>(c.codes.size()) * c.ndof;
        size_t block = static_cast<size_t>(n) * c.m;
        // Rows from nred on start stale, so a supported row that is merely skipped fails the check
        // against 0.
        std::vector<double> modes(block + band_guard_size, stale);
        for (int32_t r = 0; r < c.nred; r++)
            for (int32_t k = 0; k < c.m; k++)
                modes[static_cast<size_t>(r) * c.m + k] = 100.0 * r + k + 1;

        // Source and target rows overlap. For codes 12 0 2 1, reduced row 3 goes to row 7 and
        // reduced row 1 goes to row 3, so row 3 must be read before it is overwritten.
        expand_modes(modes.data(), 0, c.codes.data(), static_cast<int32_t>(c.codes.size()),
                     c.ndof, c.nred, c.m);

        for (int32_t i = 0; i < n; i++)
            for (int32_t k = 0; k < c.m; k++) {
                int32_t s = c.source[i];
                // The + 1 keeps moved values apart from zero rows: reduced row 2 gives 201, 202
                // and 203 for three vectors.
                double want = s < 0 ? 0.0 : 100.0 * s + k + 1;
                EXPECT_EQ(modes[static_cast<size_t>(i) * c.m + k], want)
                    << c.name << ": row " << i << " vector " << k;
            }
        for (int g = 0; g < band_guard_size; g++)
            EXPECT_EQ(modes[block + g], stale) << c.name << ": guard " << g;
    }
}

TEST(ExpandModes, NoVectorsWritesNothing)
{
    const int32_t codes[4] = {12, 0, 2, 1};
    std::vector<double> modes(8, stale);
    expand_modes(modes.data(), 0, codes, 4, 2, 4, 0);
    for (double v : modes)
        EXPECT_EQ(v, stale);
}

TEST(ExpandModes, UndoesTheEliminationOnRandomCodes)
{
    std::mt19937 gen(2024);
    for (int trial = 0; trial < 200; trial++) {
        int32_t ndof = std::uniform_int_distribution<int32_t>(1, 4)(gen);
        int32_t nnode = std::uniform_int_distribution<int32_t>(1, 6)(gen);
        int32_t n = nnode * ndof;
        int32_t hbw = std::uniform_int_distribution<int32_t>(1, n)(gen);
        int32_t m = std::uniform_int_distribution<int32_t>(1, 3)(gen);

        /* Ascending digits from 1 … ndof + 1; the digit ndof + 1 must be
         * skipped. Which DOFs are supported is recorded alongside. */
        std::vector<int32_t> codes(nnode, 0);
        std::vector<bool> supported(n, false);
        for (int32_t k = 0; k < nnode; k++) {
            for (int32_t d = 1; d <= ndof + 1; d++) {
                if (gen() % 3 != 0)
                    continue;
                // Appends the digit in decimal, so picking 1 and then 3 gives 13; a node with no
                // pick keeps code 0.
                codes[k] = codes[k] * 10 + d;
                if (d <= ndof)
                    supported[k * ndof + d - 1] = true;
            }
        }

        /* The diagonal tells each reduced row which global DOF it came from. */
        band_matrix K = random_band(n, hbw, 7u + trial);
        band_matrix M = random_band(n, hbw, 9u + trial);
        for (int32_t g = 0; g < n; g++)
            K.at(g, g) = g;
        // Works in place: afterwards the first nred diagonal entries of K hold the numbers of the
        // free DOFs in ascending order.
        int32_t nred = apply_supports(K.data(), M.data(), hbw, codes.data(), nnode, ndof);

        int32_t nfree = 0;
        for (int32_t g = 0; g < n; g++)
            nfree += supported[g] ? 0 : 1;
        // Stops the test on a mismatch, because the loops below use nred as the number of valid
        // reduced rows.
        ASSERT_EQ(nred, nfree) << "trial " << trial;

        std::vector<double> modes(static_cast<size_t>(n) * m, stale);
        // A reduced row that came from DOF 5 gets 51, 52 and so on. With at most three vectors,
        // values of different DOFs cannot coincide and none is 0.
        for (int32_t r = 0; r < nred; r++)
            for (int32_t k = 0; k < m; k++)
                modes[static_cast<size_t>(r) * m + k] = 10.0 * K.at(r, r) + k + 1;

        expand_modes(modes.data(), hbw, codes.data(), nnode, ndof, nred, m);

        for (int32_t g = 0; g < n; g++)
            for (int32_t k = 0; k < m; k++)
                ASSERT_EQ(modes[static_cast<size_t>(g) * m + k],
                          supported[g] ? 0.0 : 10.0 * g + k + 1)
                    << "trial " << trial << " codes[0] " << codes[0] << " row " << g;
    }
}
