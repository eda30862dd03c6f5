/* A node permutation on km, on the per-node arrays and back on the modes. */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

#include "band/band.h"
#include "band/strip_mesh.h"

using namespace torvak;

namespace {

constexpr int32_t guard_int = -77;
constexpr double guard = -5.5e33;

TEST(PermuteNodes, FourNodesByHand)
{
    /* order[new] = old: new 0 is old 2, 1 is 0, 2 is 3, 3 is 1; so old 0 1
     * 2 3 become new 1 3 0 2. */
    const std::vector<int32_t> order = {2, 0, 3, 1};
    std::vector<int32_t> new_of_old(5, guard_int);
    invert_order(order.data(), 4, new_of_old.data());
    EXPECT_EQ(new_of_old, (std::vector<int32_t>{1, 3, 0, 2, guard_int}));

    /* 1-based in km; 0 and 5 are no nodes of a 4-node model and stay. */
    const std::vector<int32_t> km = {1, 2, 3, 4, 4, 1, 0, 5};
    std::vector<int32_t> km_new(9, guard_int);
    renumber_km(km.data(), 2, 4, new_of_old.data(), 4, km_new.data());
    EXPECT_EQ(km_new, (std::vector<int32_t>{2, 4, 1, 3, 3, 2, 0, 5, guard_int}));

    const std::vector<double> xy = {0, 1, 10, 11, 20, 21, 30, 31};
    std::vector<double> xy_new(9, guard);
    permute_node_rows(xy.data(), 4, 2, order.data(), xy_new.data());
    EXPECT_EQ(xy_new, (std::vector<double>{20, 21, 0, 1, 30, 31, 10, 11, guard}));

    const std::vector<int32_t> codes = {12, 0, 2, 1};
    std::vector<int32_t> codes_new(5, guard_int);
    permute_node_codes(codes.data(), 4, order.data(), codes_new.data());
    EXPECT_EQ(codes_new, (std::vector<int32_t>{2, 12, 1, 0, guard_int}));

    /* ndof 2, two vectors: new node j holds 100·j + 0 … 3 in its two rows;
     * they go to the rows of old node order[j]. */
    std::vector<double> modes(16);
    for (int32_t j = 0; j < 4; j++)
        for (int32_t k = 0; k < 4; k++)
            modes[4 * j + k] = 100.0 * j + k;
    std::vector<double> back(17, guard);
    restore_mode_order(modes.data(), 4, 2, 2, order.data(), back.data());
    EXPECT_EQ(back, (std::vector<double>{100, 101, 102, 103, 300, 301, 302, 303, 0, 1, 2, 3,
                                         200, 201, 202, 203, guard}));
}

TEST(PermuteNodes, RenumberedModelIsTheSameModelAndModesComeBackExactly)
{
    strip_mesh s = make_strip(7, 2, true, true);
    const int32_t nnode = s.nnode, ndof = 3, m = 2;
    std::vector<int32_t> order(nnode);
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), std::mt19937(11));
    std::vector<int32_t> new_of_old(nnode);
    invert_order(order.data(), nnode, new_of_old.data());

    /* Every element corner keeps its coordinates and its support code. */
    std::vector<int32_t> km(s.km.size());
    renumber_km(s.km.data(), s.nelem, s.nenode, new_of_old.data(), nnode, km.data());
    std::vector<double> xy(s.xy.size());
    permute_node_rows(s.xy.data(), nnode, 2, order.data(), xy.data());
    std::vector<int32_t> codes(nnode), codes_new(nnode);
    for (int32_t v = 0; v < nnode; v++)
        codes[v] = v % 7 == 0 ? 12 : v % 3;
    permute_node_codes(codes.data(), nnode, order.data(), codes_new.data());
    for (size_t p = 0; p < km.size(); p++) {
        int32_t was = s.km[p] - 1, now = km[p] - 1;
        EXPECT_EQ(xy[2 * now], s.xy[2 * was]) << "place " << p;
        EXPECT_EQ(xy[2 * now + 1], s.xy[2 * was + 1]) << "place " << p;
        EXPECT_EQ(codes_new[now], codes[was]) << "place " << p;
    }

    /* Mapping km through the inverse again gives km back. */
    std::vector<int32_t> km_back(km.size());
    renumber_km(km.data(), s.nelem, s.nenode, order.data(), nnode, km_back.data());
    EXPECT_EQ(km_back, s.km);

    /* A mode block in the caller's order, taken to the new order as rows
     * of ndof·m values per node and restored, is the same bits. */
    std::vector<double> modes(static_cast<size_t>(nnode) * ndof * m), renumbered(modes.size()),
        back(modes.size());
    std::mt19937 gen(5);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    for (double &x : modes)
        x = value(gen);
    permute_node_rows(modes.data(), nnode, ndof * m, order.data(), renumbered.data());
    restore_mode_order(renumbered.data(), nnode, ndof, m, order.data(), back.data());
    EXPECT_EQ(back, modes);
}

} // namespace
