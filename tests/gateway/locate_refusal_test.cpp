/* The place of a refused row in the caller's numbering, with and without
 * renumbered nodes, against the caller's list of free DOFs built here. */
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

#include "gateway/gateway.h"

using namespace torvak;

namespace {

/* Global DOFs k·ndof + p of the free DOFs, ascending, for codes. */
std::vector<int32_t> free_list(const std::vector<int32_t> &codes, int32_t ndof)
{
    std::vector<int32_t> list;
    for (int32_t k = 0; k < static_cast<int32_t>(codes.size()); k++)
        for (int32_t p = 0; p < ndof; p++) {
            bool held = false;
            for (int32_t c = codes[k]; c > 0; c /= 10)
                held = held || c % 10 == p + 1;
            if (!held)
                list.push_back(k * ndof + p);
        }
    return list;
}

TEST(LocateRefusal, CallersRowNodeAndDofOfTheRowThatRan)
{
    /* By hand: codes 12, 0, 2 (ndof 2) leave node 2 both DOFs and node 3
     * its DOF 1; run as new nodes (caller's 2, 0, 1), the codes are 2, 12,
     * 0 and the rows new node 0 DOF 1, new node 2 DOFs 1 and 2. */
    const int32_t codes[3] = {12, 0, 2}, order[3] = {2, 0, 1}, ran[3] = {2, 12, 0};
    struct hand_case {
        int32_t row;
        const int32_t *order, *ran;
        refusal_place want;
    };
    const hand_case cases[] = {
        {2, nullptr, codes, {3, 3, 1}}, {0, nullptr, codes, {1, 2, 1}},
        {0, order, ran, {3, 3, 1}},     {2, order, ran, {2, 2, 2}},
        {3, nullptr, codes, {0, 0, 0}}, {-1, order, ran, {0, 0, 0}},
    };
    for (const hand_case &c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.row << (c.order ? " renumbered" : ""));
        const refusal_place w = locate_refusal(c.row, c.order, c.ran, codes, 3, 2);
        EXPECT_EQ(w.row, c.want.row);
        EXPECT_EQ(w.node, c.want.node);
        EXPECT_EQ(w.dof, c.want.dof);
    }

    /* Random codes and node orders: every row that ran names the caller's
     * DOF that the permutation moved there, at its rank among the caller's
     * free DOFs. */
    std::mt19937 gen(5);
    for (int trial = 0; trial < 200; trial++) {
        const int32_t ndof = 1 + static_cast<int32_t>(gen() % 4);
        const int32_t nnode = 1 + static_cast<int32_t>(gen() % 7);
        std::vector<int32_t> given(nnode, 0), perm(nnode), permuted(nnode);
        for (int32_t &c : given)
            for (int32_t d = 1; d <= ndof; d++)
                if (gen() % 3 == 0)
                    c = c * 10 + d;
        std::iota(perm.begin(), perm.end(), 0);
        std::shuffle(perm.begin(), perm.end(), gen);
        for (int32_t k = 0; k < nnode; k++)
            permuted[k] = given[perm[k]];
        const std::vector<int32_t> caller = free_list(given, ndof), ran_list = free_list(permuted, ndof);
        for (int32_t r = 0; r < static_cast<int32_t>(ran_list.size()); r++) {
            const int32_t g = perm[ran_list[r] / ndof] * ndof + ran_list[r] % ndof;
            const int32_t rank = static_cast<int32_t>(
                std::find(caller.begin(), caller.end(), g) - caller.begin());
            const refusal_place w =
                locate_refusal(r, perm.data(), permuted.data(), given.data(), nnode, ndof);
            ASSERT_EQ(w.row, rank + 1) << trial << " " << r;
            ASSERT_EQ(w.node, g / ndof + 1);
            ASSERT_EQ(w.dof, g % ndof + 1);
        }
    }
}

} // namespace
