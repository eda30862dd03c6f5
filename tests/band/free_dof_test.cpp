/* The global DOF of a row of the reduced system, against the elimination
 * (apply_supports) and the expansion (expand_modes) it must invert. */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "band/band.h"
#include "band/band_fixture.h"

using namespace torvak;

namespace {

// Checks free_dof and free_dof_count against two other routines that number the free DOFs, over
// one shared table of support codes. The first test tags each diagonal entry with its DOF,
// eliminates the supports and reads the tags back from the reduced rows. The second expands a
// tagged vector and looks up where each tag landed. No expected DOF numbers are written down;
// agreement between the routines is the criterion.
struct free_case {
    const char *name;
    int32_t ndof;
    std::vector<int32_t> codes;
};

const free_case free_cases[] = {
    {"codes 12 0 2 1", 2, {12, 0, 2, 1}},
    {"codes 123 13 0 2 3", 3, {123, 13, 0, 2, 3}},
    {"digits above ndof are ignored", 3, {24, 9, 3, 1}},
    {"no supports", 2, {0, 0, 0}},
    {"every DOF supported", 2, {12, 12}},
    {"negative code is free", 2, {-12, 1}},
    {"one DOF per node", 1, {1, 0, 1, 0, 0}},
    {"nine DOFs per node", 9, {123456789, 19, 0}},
};

TEST(FreeDof, InvertsTheEliminationOfTheSupports)
{
    for (const free_case &c : free_cases) {
        SCOPED_TRACE(c.name);
        const int32_t nnode = static_cast<int32_t>(c.codes.size());
        // A half bandwidth of ndof + 1 lets each row reach into the next node, so the band is not
        // just a diagonal.
        const int32_t n = nnode * c.ndof, hbw = c.ndof + 1;
        /* The diagonal of DOF g holds g + 1; it moves with its row. */
        band_matrix K(n, hbw), M(n, hbw);
        for (int32_t g = 0; g < n; g++)
            K.at(g, g) = g + 1.0;
        const int32_t nred = apply_supports(K.data(), M.data(), hbw, c.codes.data(), nnode, c.ndof);

        EXPECT_EQ(free_dof_count(c.codes.data(), nnode, c.ndof), nred);
        for (int32_t r = 0; r < nred; r++)
            EXPECT_EQ(free_dof(c.codes.data(), nnode, c.ndof, r), K.at(r, r) - 1.0) << "row " << r;
        // Valid rows are 0 to nred − 1, and both neighbours of that range must give −1. With every
        // DOF supported, nred is 0 and row 0 is already outside.
        EXPECT_EQ(free_dof(c.codes.data(), nnode, c.ndof, nred), -1);
        EXPECT_EQ(free_dof(c.codes.data(), nnode, c.ndof, -1), -1);
    }
}

TEST(FreeDof, NamesTheRowWhereExpandModesPutsEachReducedRow)
{
    for (const free_case &c : free_cases) {
        SCOPED_TRACE(c.name);
        const int32_t nnode = static_cast<int32_t>(c.codes.size());
        const int32_t n = nnode * c.ndof;
        const int32_t nred = free_dof_count(c.codes.data(), nnode, c.ndof);
        /* One vector whose reduced row r holds r + 1. */
        std::vector<double> modes(n, 0.0);
        // Starting at 1 keeps reduced row 0 distinct from the zeros of supported rows.
        for (int32_t r = 0; r < nred; r++)
            modes[r] = r + 1.0;
        expand_modes(modes.data(), 0, c.codes.data(), nnode, c.ndof, nred, 1);

        // Inverts the expansion: for codes 12 0 2 1, row 7 holds 4, so landed[3] becomes 7. A
        // reduced row that never arrives keeps −1.
        std::vector<int32_t> landed(nred, -1);
        for (int32_t g = 0; g < n; g++)
            if (modes[g] != 0.0)
                landed[static_cast<size_t>(modes[g]) - 1] = g;
        for (int32_t r = 0; r < nred; r++)
            EXPECT_EQ(free_dof(c.codes.data(), nnode, c.ndof, r), landed[r]) << "row " << r;
    }
}

} // namespace
