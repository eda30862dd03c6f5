/* Reverse Cuthill–McKee order of the nodes. */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

#include "band/band.h"
#include "band/strip_mesh.h"
#include "base/base.h"
#include "elements/elements.h"

using namespace torvak;

namespace {

constexpr int32_t untouched = -7;

/* rcm_order on km (nenode per row, every eltype record 0 unless given). */
std::vector<int32_t> rcm(const std::vector<int32_t> &km, int32_t nenode, int32_t nnode,
                         std::vector<int32_t> eltype = {})
{
    int32_t nelem = nenode > 0 ? static_cast<int32_t>(km.size()) / nenode : 0;
    if (eltype.empty())
        eltype.assign(static_cast<size_t>(nelem) * eltype_record + 1, 0);
    std::vector<int32_t> order(static_cast<size_t>(nnode) + 1, untouched);
    EXPECT_EQ(rcm_order(km.data(), eltype.data(), nelem, nenode, nnode, order.data()), 1);
    EXPECT_EQ(order[nnode], untouched) << "written past nnode entries";
    order.pop_back();
    return order;
}

std::vector<int32_t> rcm(const strip_mesh &s) { return rcm(s.km, s.nenode, s.nnode, s.eltype); }

void expect_permutation(const std::vector<int32_t> &order, const std::string &what)
{
    std::vector<int32_t> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    std::vector<int32_t> identity(order.size());
    std::iota(identity.begin(), identity.end(), 0);
    EXPECT_EQ(sorted, identity) << what << ": not every node exactly once";
}

struct order_case {
    const char *name;
    int32_t nenode, nnode;
    std::vector<int32_t> km;
    std::vector<int32_t> order; /* order[new] = old, 0-based */
};

TEST(RcmOrder, SmallGraphsWorkedByHand)
{
    /* Path 4-2-5-1-3. From node 1 the levels are {1} {3,5} {2} {4}; from 4
     * there are five, as many as nodes, so 4 is the start: 4 2 5 1 3,
     * reversed 3 1 5 2 4.
     *
     * Pairs 1-2 1-3 1-4 3-5 3-6 (nodes 1 and 3 of degree 3, the others 1).
     * From node 1: three levels, the last {5,6}; from 5 (tie with 6 to the
     * lower number): {5} {3} {1,6} {2,4}, four; from 2 (tie with 4): {2} {1}
     * {3,4} {5,6}, still four, so 2 starts. Numbered: 2, 1, then 1's new
     * neighbours by ascending degree 4 (1) before 3 (3), then 3's 5, 6:
     * 2 1 4 3 5 6, reversed 6 5 3 4 1 2. Counting a repeated pair twice
     * would give 4 degree 3 and put 3 first; pairing 5 with itself would
     * give 5 degree 2 and put 6 before it.
     *
     * Pairs 1-2 1-3 2-4 3-4 3-5: from node 1 the last level is {4,5}; 5 has
     * the least degree and gives four levels (4 would give three), and from
     * 2 (its last level) again four: 2 1 4 3 5, reversed 5 3 4 1 2. */
    const order_case cases[] = {
        {"path", 2, 5, {4, 2, 2, 5, 5, 1, 1, 3}, {2, 0, 4, 1, 3}},
        {"degrees order the neighbours", 2, 6, {1, 2, 1, 3, 1, 4, 3, 5, 3, 6}, {5, 4, 2, 3, 0, 1}},
        {"repeated pairs count once, a node with itself never", 2, 6,
         {1, 2, 1, 3, 4, 1, 1, 4, 3, 5, 5, 5, 1, 4, 3, 6}, {5, 4, 2, 3, 0, 1}},
        {"least degree in the last level", 2, 5, {1, 2, 1, 3, 2, 4, 3, 4, 3, 5}, {4, 2, 3, 0, 1}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(rcm(c.km, c.nenode, c.nnode), c.order) << c.name;
}

TEST(RcmOrder, StripNumberedAlongItsLengthGetsTheNarrowBand)
{
    /* 3 × 40 cells: the diagonal from corner (i, j) to (i + 1, j + 1), in
     * every quad and in both triangles of a cell, spans d = nx + 2 = 42
     * numbers along and ny + 2 = 5 across. Renumbered, the cells away from
     * the ends span no more than across; the numbering starts in a corner,
     * where the first levels are L-shaped and up to 2·ny + 1 nodes wide
     * instead of ny + 1, which may cost up to ny nodes more. */
    const int32_t nx = 40, ny = 3, ndof = 2;
    for (bool triangles : {false, true}) {
        const char *what = triangles ? "triangles" : "quads";
        strip_mesh along = make_strip(nx, ny, triangles, true);
        strip_mesh across = make_strip(nx, ny, triangles, false);
        ASSERT_EQ(mesh_hbw(along, ndof), ndof * (nx + 3)) << what;
        ASSERT_EQ(mesh_hbw(across, ndof), ndof * (ny + 3)) << what;

        std::vector<int32_t> order = rcm(along);
        expect_permutation(order, what);
        int32_t hbw = mesh_hbw(along, ndof, order);
        EXPECT_LE(hbw, mesh_hbw(across, ndof) + ndof * ny) << what;
        std::vector<int32_t> km = renumbered_km(along.km, along.nelem, along.nenode, order);
        const int32_t per_column = along.nelem / nx;
        for (int32_t e = (ny + 1) * per_column; e < (nx - ny - 1) * per_column; e++) {
            const int32_t *row = km.data() + static_cast<size_t>(e) * along.nenode;
            auto span = std::minmax_element(row, row + along.nenode);
            EXPECT_LE(*span.second - *span.first, ny + 2) << what << ": element " << e + 1;
        }

        /* The order depends on the graph only: elements listed backwards
         * and each element's nodes rotated give the same order. */
        strip_mesh shuffled = along;
        for (int32_t e = 0; e < along.nelem; e++)
            for (int32_t k = 0; k < along.nenode; k++)
                shuffled.km[static_cast<size_t>(e) * along.nenode + k] =
                    along.km[static_cast<size_t>(along.nelem - 1 - e) * along.nenode +
                             (k + 1) % along.nenode];
        EXPECT_EQ(rcm(shuffled), order) << what;
        EXPECT_EQ(rcm(along), order) << what << ": second call";
    }
}

/* Component of every node (0-based) by merging the nodes of each element,
 * labelled by its lowest node. */
std::vector<int32_t> components(const std::vector<int32_t> &km, int32_t nenode, int32_t nnode)
{
    std::vector<int32_t> label(nnode);
    std::iota(label.begin(), label.end(), 0);
    bool changed = true;
    while (changed) {
        changed = false;
        for (size_t e = 0; e + nenode <= km.size(); e += nenode) {
            int32_t low = nnode;
            for (int32_t k = 0; k < nenode; k++)
                low = std::min(low, label[km[e + k] - 1]);
            for (int32_t k = 0; k < nenode; k++)
                if (label[km[e + k] - 1] != low) {
                    label[km[e + k] - 1] = low;
                    changed = true;
                }
        }
    }
    return label;
}

TEST(RcmOrder, ComponentsFollowOneAnotherByTheirLowestNode)
{
    /* Two 2 × 10 quad strips on interleaved numbers, with nodes 1, 36 and 69
     * in no element: 0-based node v of the single strip becomes u = 2v or
     * 2v + 1, then u + 1, or u + 2 from u = 34 on. */
    strip_mesh a = make_strip(10, 2, false, true);
    const int32_t nnode = 2 * a.nnode + 3;
    auto place = [](int32_t v, int32_t strip) {
        int32_t u = 2 * v + strip;
        return u + 1 + (u >= 34);
    };
    std::vector<int32_t> km;
    for (int32_t strip = 0; strip < 2; strip++)
        for (int32_t v : a.km)
            km.push_back(place(v - 1, strip) + 1);

    std::vector<int32_t> order = rcm(km, 4, nnode);
    expect_permutation(order, "two strips");
    std::vector<int32_t> label = components(km, 4, nnode);
    /* Walking the new order, the component changes only to one not seen
     * before, whose lowest node is above every earlier component's. */
    std::vector<int32_t> seen;
    for (int32_t j = 0; j < nnode; j++) {
        int32_t c = label[order[j]];
        if (!seen.empty() && seen.back() == c)
            continue;
        EXPECT_TRUE(std::find(seen.begin(), seen.end(), c) == seen.end())
            << "component " << c << " split at position " << j;
        EXPECT_TRUE(seen.empty() || c > seen.back()) << "position " << j;
        seen.push_back(c);
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{0, 1, 2, 35, 68}));

    /* place is increasing, and ties go by node number only, so each strip
     * is numbered as the single strip is. */
    std::vector<int32_t> single = rcm(a);
    for (int32_t j = 0; j < a.nnode; j++) {
        EXPECT_EQ(order[1 + j], place(single[j], 0)) << "first strip, position " << j;
        EXPECT_EQ(order[1 + a.nnode + j], place(single[j], 1)) << "second strip, position " << j;
    }
}

TEST(RcmOrder, ElementNodeCountFromTheTypeRecord)
{
    /* A shuffled path of bars stored in rows of three, the third place
     * naming node 1 in every row. With the record's node count 2 the graph
     * is the path and its band 1 + 1; counting all three places would join
     * every node to node 1. */
    const std::vector<int32_t> path = {6, 3, 8, 1, 5, 2, 7, 4};
    std::vector<int32_t> km, two(static_cast<size_t>(path.size() - 1) * eltype_record, 0);
    for (size_t e = 0; e + 1 < path.size(); e++) {
        km.insert(km.end(), {path[e], path[e + 1], 1});
        two[e * eltype_record] = type_plane_truss;
        two[e * eltype_record + 1] = 2;
    }
    const int32_t nelem = static_cast<int32_t>(path.size()) - 1;
    std::vector<int32_t> order = rcm(km, 3, 8, two);
    std::vector<int32_t> renumbered = renumbered_km(km, nelem, 3, order);
    int32_t n = 0;
    EXPECT_EQ(half_bandwidth(renumbered.data(), two.data(), nelem, 3, 1, 8, &n), 2);
    /* A node count above nenode is held to nenode: the rows are not
     * overrun (the sanitizer build would see it). */
    std::vector<int32_t> wide = two;
    for (int32_t e = 0; e < nelem; e++)
        wide[static_cast<size_t>(e) * eltype_record + 1] = 9;
    EXPECT_EQ(rcm(km, 3, 8, wide), rcm(km, 3, 8));
}

TEST(RcmOrder, NoElementsOrNoNodes)
{
    const order_case cases[] = {
        {"single node", 2, 1, {}, {0}},
        {"nodes without elements keep their order", 3, 4, {}, {0, 1, 2, 3}},
        {"no nodes", 2, 0, {}, {}},
        {"single node, element on it alone", 2, 1, {1, 1}, {0}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(rcm(c.km, c.nenode, c.nnode), c.order) << c.name;
}

TEST(RcmOrder, EveryAllocationFailureReturnsZeroAndReleases)
{
    strip_mesh s = make_strip(6, 2, true, true);
    const std::vector<int32_t> want = rcm(s);
    int k = 1;
    for (; k < 20; k++) {
        std::vector<int32_t> order(s.nnode, untouched);
        int64_t live = alloc_live_count();
        alloc_fail_at(k);
        int32_t r = rcm_order(s.km.data(), s.eltype.data(), s.nelem, s.nenode, s.nnode,
                              order.data());
        alloc_fail_at(0);
        EXPECT_EQ(alloc_live_count(), live) << "failing allocation " << k;
        if (r == 1) {
            EXPECT_EQ(order, want) << "failing allocation " << k << " not reached";
            break;
        }
        EXPECT_EQ(r, 0) << "failing allocation " << k;
        EXPECT_EQ(order, std::vector<int32_t>(s.nnode, untouched)) << "failing allocation " << k;
    }
    EXPECT_GT(k, 1) << "no allocation failed";
    EXPECT_LT(k, 20) << "never succeeded";
}

} // namespace
