/* Assembly of K and M from the element library. */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "base/base.h"
#include "band/band.h"
#include "band/band_fixture.h"
#include "elements/elements.h"
#include "support/capture.h"
#include "support/scripted_poll.h"

using namespace torvak;

namespace {

struct test_model {
    int32_t ncoor, ndof, nenode, nepar, nnode;
    std::vector<double> xy;
    std::vector<int32_t> km;
    std::vector<double> ep;
    std::vector<int32_t> eltype; /* empty: all codes 0 */

    int32_t nelem() const { return static_cast<int32_t>(km.size()) / nenode; }
    const int32_t *types()
    {
        if (eltype.empty())
            eltype.assign(static_cast<size_t>(nelem()) * eltype_record + 1, 0);
        return eltype.data();
    }
    int32_t hbw()
    {
        int32_t n = 0;
        return half_bandwidth(km.data(), types(), nelem(), nenode, ndof, nnode, &n);
    }
    int32_t n() const { return nnode * ndof; }

    /* ke and me of element e (1-based) as the element library gives them. */
    void element(int32_t e, std::vector<double> &ke, std::vector<double> &me,
                 int32_t *elem_ndof, int32_t *elem_nodes)
    {
        size_t size = static_cast<size_t>(ndof) * nenode * ndof * nenode;
        ke.assign(size, 0.0);
        me.assign(size, 0.0);
        *elem_ndof = ndof;
        *elem_nodes = nenode;
        element_matrices(e, xy.data(), km.data(), types(), ep.data(), nenode, ncoor, elem_ndof,
                         elem_nodes, nepar, ke.data(), me.data());
    }

    int32_t assemble(band_matrix &K, band_matrix &M, assembly_skips *skipped = nullptr,
                     const element_density *density = nullptr)
    {
        return assemble_km(K.data(), M.data(), n(), K.hbw, nelem(), nnode, ncoor, ndof, nenode,
                           nepar, xy.data(), km.data(), types(), ep.data(), skipped, density);
    }
};

/* Band matrix of the model's size with a recognisable value everywhere in
 * the band proper (places for columns >= n stay 0). */
band_matrix filled_band(test_model &m, double value)
{
    band_matrix b(m.n(), m.hbw());
    for (int32_t i = 0; i < b.n; i++)
        for (int32_t j = i; j < b.n && j < i + b.hbw; j++)
            b.at(i, j) = value + i + 0.5 * (j - i);
    return b;
}

/* Plane truss bar from node 3 to node 1, at an angle where c², s² and c·s
 * all differ; ndof is the model's DOFs per node. A model ndof other than 2
 * needs the type record, since identification would not give a truss. */
test_model truss_3_to_1(int32_t ndof)
{
    test_model m{2, ndof, 2, 1, 3, {0.0, 0.0, 5.0, 5.0, 3.0, 1.0}, {3, 1}, {2.5e3}, {}};
    if (ndof != 2)
        m.eltype = {10, 2, 0, 0, 0, 0};
    return m;
}

/* Beam with consistent mass from node 3 to node 1: its coupling block
 * [−12a, 6b; −6b, 2d] is not symmetric, so a transposed placement shows. */
test_model beam_3_to_1()
{
    return test_model{1, 2, 2, 2, 3, {0.0, 4.0, 1.5}, {3, 1}, {7.0, 0.25}, {}};
}

struct placement {
    int32_t ke_row, ke_col; /* element entry, on or above its diagonal */
    int32_t node_i, dof_i, node_j, dof_j;
};

/* Where each upper entry of an element (3, 1) goes: the lower-numbered
 * node's DOFs give the band row. */
const placement element_3_to_1[] = {
    {0, 0, 3, 0, 3, 0}, {0, 1, 3, 0, 3, 1}, {1, 1, 3, 1, 3, 1},
    {2, 2, 1, 0, 1, 0}, {2, 3, 1, 0, 1, 1}, {3, 3, 1, 1, 1, 1},
    {0, 2, 1, 0, 3, 0}, {1, 2, 1, 0, 3, 1}, {0, 3, 1, 1, 3, 0}, {1, 3, 1, 1, 3, 1},
};

/* Assembles the single element (3, 1) of m, which has 2 DOFs per node, onto
 * a K full of stale values and M holding nodal masses; checks every band
 * place of both, the untouched outside and the notify sequence. */
void expect_3_to_1_placed(test_model m, bool has_mass)
{
    const int32_t ndof = m.ndof;
    std::vector<double> ke, me;
    int32_t elem_ndof = 0, elem_nodes = 0;
    m.element(1, ke, me, &elem_ndof, &elem_nodes);
    ASSERT_EQ(elem_ndof, 2);
    ASSERT_EQ(elem_nodes, 2);
    ASSERT_NE(ke[0], 0.0);

    band_matrix K = filled_band(m, 50.0);
    band_matrix M(m.n(), m.hbw());
    for (int32_t g = 0; g < m.n(); g++)
        M.at(g, g) = 1.0 + g;
    band_matrix want_M = M;
    notify_capture events;
    ASSERT_EQ(m.assemble(K, M), 1);

    band_matrix want_K(m.n(), m.hbw());
    for (const placement &p : element_3_to_1) {
        int32_t gi = (p.node_i - 1) * ndof + p.dof_i;
        int32_t gj = (p.node_j - 1) * ndof + p.dof_j;
        want_K.at(gi, gj) = ke[p.ke_row * 4 + p.ke_col];
        if (has_mass)
            want_M.at(gi, gj) += me[p.ke_row * 4 + p.ke_col];
    }
    EXPECT_EQ(K.v, want_K.v) << "ndof " << ndof;
    EXPECT_EQ(M.v, want_M.v) << "ndof " << ndof;
    expect_band_outside_clean(K, "K");
    expect_band_outside_clean(M, "M");
    const std::vector<notify_event> expected = {
        {0, 0, 0}, {10, 3, 3}, {10, 3, 1}, {10, 1, 1}, {1000, 0, 0}};
    EXPECT_EQ(events.list(), expected) << "ndof " << ndof;
}

} // namespace

TEST(AssembleKm, PlacesTheUpperTriangleByNodeNumbers)
{
    expect_3_to_1_placed(truss_3_to_1(2), false);
    expect_3_to_1_placed(beam_3_to_1(), true);
}

TEST(AssembleKm, EntriesBelowTheElementDiagonalAreNeverRead)
{
    /* The triangles write only the upper triangle of ke and leave the rest 0,
     * so a read below the diagonal adds 0 where the mirrored value belongs.
     * Node numbers out of order give every case: A = B, A < B and A > B. */
    struct below_case {
        const char *name;
        test_model m;
    };
    const below_case cases[] = {
        {"1036, nodes 3 1 2", {2, 2, 3, 3, 3, {0.0, 0.0, 2.0, 0.0, 0.5, 1.5}, {3, 1, 2}, {1.0, 2.0, 0.3}, {}}},
        {"1036, nodes 2 3 1", {2, 2, 3, 3, 3, {0.0, 0.0, 2.0, 0.0, 0.5, 1.5}, {2, 3, 1}, {1.0, 2.0, 0.3}, {}}},
        {"2036, nodes 6 1 5 2 4 3", {2, 1, 6, 0, 6, {1, 0, 0.5, 0.5, 0, 0.5, 0.5, 0, 0, 1, 0, 0},
                                      {6, 1, 5, 2, 4, 3}, {}, {}}},
    };
    for (const below_case &c : cases) {
        test_model m = c.m;
        std::vector<double> ke, me;
        int32_t elem_ndof = 0, elem_nodes = 0;
        m.element(1, ke, me, &elem_ndof, &elem_nodes);
        const int32_t nd = elem_ndof * elem_nodes;
        ASSERT_EQ(nd, m.n()) << c.name;

        /* Global symmetric matrix from the upper entries alone. */
        std::vector<double> dense(static_cast<size_t>(nd) * nd, 0.0);
        bool lower_zero = true, upper_set = false;
        for (int32_t r = 0; r < nd; r++)
            for (int32_t col = r; col < nd; col++) {
                int32_t gr = (m.km[r / elem_ndof] - 1) * m.ndof + r % elem_ndof;
                int32_t gc = (m.km[col / elem_ndof] - 1) * m.ndof + col % elem_ndof;
                double v = ke[static_cast<size_t>(r) * nd + col];
                dense[static_cast<size_t>(gr) * nd + gc] = v;
                dense[static_cast<size_t>(gc) * nd + gr] = v;
                if (col > r) {
                    lower_zero = lower_zero && ke[static_cast<size_t>(col) * nd + r] == 0.0;
                    upper_set = upper_set || v != 0.0;
                }
            }
        ASSERT_TRUE(lower_zero && upper_set) << c.name << ": the fixture shows no fault";

        band_matrix K(m.n(), m.hbw()), M(m.n(), m.hbw());
        ASSERT_EQ(m.assemble(K, M), 1) << c.name;
        expect_band_equals_dense(K, m.n(), dense, c.name);
        expect_band_outside_clean(K, c.name);
    }
}

TEST(AssembleKm, ElementWithFewerDofsFillsTheFirstDofsOfEachNode)
{
    /* DOFs 6, 7 and 0, 1 receive the bar; DOFs 2 and 8 nothing. */
    expect_3_to_1_placed(truss_3_to_1(3), false);
}

TEST(AssembleKm, NoElementsClearsKAndKeepsM)
{
    test_model m{2, 2, 2, 1, 3, {0, 0, 1, 0, 2, 0}, {}, {}, {}};
    band_matrix K = filled_band(m, 1.0);
    band_matrix M = filled_band(m, 9.0);
    band_matrix M_before = M;
    notify_capture events;
    ASSERT_EQ(m.assemble(K, M), 1);
    EXPECT_EQ(K.v, band_matrix(m.n(), m.hbw()).v);
    EXPECT_EQ(M.v, M_before.v);
    const std::vector<notify_event> expected = {{0, 0, 0}, {1000, 0, 0}};
    EXPECT_EQ(events.list(), expected);
}

TEST(AssembleKm, ContributionsToASharedNodeAddInElementOrder)
{
    /* Three bars along x meet at node 1 with axial stiffnesses whose sum
     * depends on the order: (1e17 + 1) − 1e17 is 0, (1e17 − 1e17) + 1 is 1. */
    test_model m{2, 2, 2, 1, 4, {0, 0, 1, 0, -1, 0, 2, 0}, {1, 2, 3, 1, 1, 4}, {1e17, 1.0, -2e17}, {}};
    std::vector<double> ke1, ke2, ke3, me;
    int32_t nd = 0, nn = 0;
    m.element(1, ke1, me, &nd, &nn);
    m.element(2, ke2, me, &nd, &nn);
    m.element(3, ke3, me, &nd, &nn);
    double in_order = ke1[0] + ke2[2 * 4 + 2];
    in_order += ke3[0];
    double reordered = ke1[0] + ke3[0];
    reordered += ke2[2 * 4 + 2];
    ASSERT_NE(in_order, reordered);

    band_matrix K(m.n(), m.hbw()), M(m.n(), m.hbw());
    ASSERT_EQ(m.assemble(K, M), 1);
    EXPECT_EQ(K.at(0, 0), in_order);
    expect_band_outside_clean(K, "K");
}

TEST(AssembleKm, ElementThatIsNotComputedAddsNothing)
{
    /* Element 2 joins two nodes at the same place. */
    test_model both{2, 2, 2, 1, 3, {0, 0, 3, 4, 3, 4}, {1, 2, 2, 3}, {7.0, 7.0}, {}};
    test_model first = both;
    first.km = {1, 2};
    first.ep = {7.0};
    first.nnode = 3;

    band_matrix K1(both.n(), both.hbw()), M1(both.n(), both.hbw());
    band_matrix K2 = K1, M2 = M1;
    for (int32_t g = 0; g < both.n(); g++) {
        M1.at(g, g) = 1.0 + g;
        M2.at(g, g) = 1.0 + g;
    }
    ASSERT_EQ(first.assemble(K1, M1), 1);
    notify_capture events;
    ASSERT_EQ(both.assemble(K2, M2), 1);
    EXPECT_EQ(K2.v, K1.v);
    EXPECT_EQ(M2.v, M1.v);
    /* its node pairs are still walked */
    const std::vector<notify_event> tail = {{10, 2, 2}, {10, 2, 3}, {10, 3, 3}, {1000, 0, 0}};
    ASSERT_GE(events.list().size(), tail.size());
    EXPECT_EQ(std::vector<notify_event>(events.list().end() - 4, events.list().end()), tail);
}

/* The record names the elements that took no part, and K and M are the
 * bits of the assembly without it. */
TEST(AssembleKm, RecordsTheElementsThatTookNoPart)
{
    /* Five plane bars on a line; on `line` bars 2, 4 and 5 join two nodes at
     * one place. */
    const std::vector<double> line = {0, 0, 1, 0, 1, 0, 2, 0, 2, 0};
    const std::vector<int32_t> bars = {1, 2, 2, 3, 3, 4, 4, 5, 5, 4};
    struct skip_case {
        const char *what;
        test_model m;
        int32_t count;
        std::vector<int32_t> element, type;
    };
    const skip_case cases[] = {
        {"every element computed", {2, 2, 2, 1, 5, {0, 0, 1, 0, 2, 0, 3, 0, 4, 0}, bars,
                                    {1, 2, 3, 4, 5}, {}}, 0, {}, {}},
        {"three of zero length", {2, 2, 2, 1, 5, line, bars, {1, 2, 3, 4, 5}, {}}, 3,
         {2, 4, 5}, {10, 10, 10}},
        /* two parameters per bar: no type fits, the first three are listed */
        {"no type fits", {2, 2, 2, 2, 5, line, bars, std::vector<double>(10, 1.0), {}}, 5,
         {1, 2, 3}, {0, 0, 0}},
        /* element 1 has a code without a routine, element 2 none of length */
        {"unknown code, then zero length",
         {2, 2, 2, 1, 5, line, bars, {1, 2, 3, 4, 5},
          {999, 2, 0, 0, 0, 10, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
         4, {1, 2, 4}, {999, 10, 10}},
    };
    for (const skip_case &c : cases) {
        SCOPED_TRACE(c.what);
        test_model m = c.m;
        band_matrix K1(m.n(), m.hbw()), M1(m.n(), m.hbw());
        for (int32_t g = 0; g < m.n(); g++)
            M1.at(g, g) = 0.5 + g;
        band_matrix K2 = K1, M2 = M1;
        ASSERT_EQ(m.assemble(K1, M1), 1);
        assembly_skips skipped = {77, {9, 9, 9}, {9, 9, 9}}; /* cleared by the call */
        ASSERT_EQ(m.assemble(K2, M2, &skipped), 1);
        EXPECT_EQ(K2.v, K1.v);
        EXPECT_EQ(M2.v, M1.v);
        EXPECT_EQ(skipped.count, c.count);
        const size_t listed = c.element.size();
        EXPECT_EQ(std::vector<int32_t>(skipped.element, skipped.element + listed), c.element);
        EXPECT_EQ(std::vector<int32_t>(skipped.type, skipped.type + listed), c.type);
    }
}

TEST(AssembleKm, WithoutWorkBuffersReturns0AndTouchesNothing)
{
    for (int fail : {1, 2}) {
        test_model m = truss_3_to_1(2);
        band_matrix K = filled_band(m, 1.0);
        band_matrix M = filled_band(m, 2.0);
        band_matrix K_before = K, M_before = M;
        int64_t live = alloc_live_count();
        notify_capture events;
        alloc_fail_at(fail);
        int32_t result = m.assemble(K, M);
        alloc_fail_at(0);
        EXPECT_EQ(result, 0) << "failing allocation " << fail;
        EXPECT_EQ(K.v, K_before.v) << "failing allocation " << fail;
        EXPECT_EQ(M.v, M_before.v) << "failing allocation " << fail;
        EXPECT_EQ(alloc_live_count(), live) << "failing allocation " << fail;
        const std::vector<notify_event> expected = {{400, 410, 0}};
        EXPECT_EQ(events.list(), expected) << "failing allocation " << fail;
    }
}

namespace {

/* A band of the model's size with the nodal masses 1, 2, 3, … on the
 * diagonal and 0 elsewhere. */
band_matrix nodal_masses(test_model &m)
{
    band_matrix M(m.n(), m.hbw());
    for (int32_t g = 0; g < m.n(); g++)
        M.at(g, g) = 1.0 + g;
    return M;
}

} // namespace

TEST(AssembleKm, LoadVectorsStayOutOfM)
{
    struct load_case {
        const char *name;
        test_model loaded;
        std::vector<int32_t> load_columns; /* 0-based columns of ep holding q1, q2 */
    };
    const load_case cases[] = {
        {"beam 15", {1, 2, 2, 3, 3, {0.0, 2.0, 5.0}, {1, 2, 3, 2}, {3.0, 4.0, -1.5, 2.0, 0.5, 6.0}, {}},
         {1, 2}},
        {"foundation beam 17", {1, 2, 2, 4, 3, {0.0, 2.0, 5.0}, {1, 2, 3, 2},
         {3.0, 4.0, -1.5, 8.0, 2.0, 0.5, 6.0, 9.0}, {}}, {1, 2}},
        {"plane frame 20", {2, 3, 2, 4, 3, {0.0, 0.0, 3.0, 4.0, 3.0, 9.0}, {1, 2, 3, 2},
         {3.0, 50.0, 4.0, -1.5, 2.0, 40.0, 0.5, 6.0}, {}}, {2, 3}},
    };
    for (const load_case &c : cases) {
        test_model loaded = c.loaded;
        test_model unloaded = c.loaded;
        for (int32_t e = 0; e < unloaded.nelem(); e++)
            for (int32_t col : c.load_columns)
                unloaded.ep[static_cast<size_t>(e) * unloaded.nepar + col] = 0.0;

        std::vector<double> ke, me;
        int32_t nd = 0, nn = 0;
        loaded.element(1, ke, me, &nd, &nn);
        ASSERT_NE(me[0], 0.0) << c.name << ": the element gives no load";

        band_matrix K1(loaded.n(), loaded.hbw()), K2 = K1;
        band_matrix M1 = nodal_masses(loaded), M2 = M1, masses = M1;
        ASSERT_EQ(loaded.assemble(K1, M1), 1) << c.name;
        ASSERT_EQ(unloaded.assemble(K2, M2), 1) << c.name;
        EXPECT_EQ(K1.v, K2.v) << c.name;
        EXPECT_EQ(M1.v, masses.v) << c.name;
        EXPECT_EQ(M2.v, masses.v) << c.name;
    }
}

TEST(AssembleKm, SourceVectorOfTheScalarTriangleStaysOutOfM)
{
    test_model m{2, 1, 6, 0, 6, {0, 0, 1, 0, 0, 1, 0.5, 0, 0.5, 0.5, 0, 0.5},
                 {1, 2, 3, 4, 5, 6}, {}, {}};
    std::vector<double> ke, me;
    int32_t nd = 0, nn = 0;
    m.element(1, ke, me, &nd, &nn);
    ASSERT_NE(me[3], 0.0);
    ASSERT_NE(ke[0], 0.0);

    band_matrix K(m.n(), m.hbw());
    band_matrix M = nodal_masses(m), masses = M;
    ASSERT_EQ(m.assemble(K, M), 1);
    EXPECT_EQ(M.v, masses.v);
    EXPECT_EQ(K.at(0, 0), ke[0]);
}

TEST(AssembleKm, MassMatricesAddOntoTheNodalMasses)
{
    /* One element from node 1 to node 2: element and global DOF numbers
     * coincide, so entry (i, j), i <= j, of M is the nodal mass on the
     * diagonal plus me[i][j]. */
    test_model cases[] = {
        {1, 2, 2, 2, 2, {0.0, 2.5}, {1, 2}, {3.0, 0.75}, {}},           /* beam 10015 */
        {2, 3, 2, 3, 2, {0.0, 0.0, 3.0, 4.0}, {1, 2}, {3.0, 50.0, 0.75}, {}}, /* frame 10020 */
    };
    for (test_model &m : cases) {
        std::vector<double> ke, me;
        int32_t nd = 0, nn = 0;
        m.element(1, ke, me, &nd, &nn);
        ASSERT_EQ(nd * nn, m.n());
        band_matrix K(m.n(), m.hbw());
        band_matrix M = nodal_masses(m);
        ASSERT_EQ(m.assemble(K, M), 1);
        for (int32_t i = 0; i < m.n(); i++)
            for (int32_t j = i; j < m.n(); j++) {
                double mass = i == j ? 1.0 + i : 0.0;
                EXPECT_EQ(M.at(i, j), mass + me[static_cast<size_t>(i) * m.n() + j])
                    << "ndof " << m.ndof << " entry " << i << "," << j;
                EXPECT_EQ(K.at(i, j), ke[static_cast<size_t>(i) * m.n() + j]);
            }
        expect_band_outside_clean(M, "M");
    }
}

TEST(AssembleKm, EveryTypeAddsOnlyAMassMatrixIntoM)
{
    /* One element of each type on the nodes 1 … nenode in order, so element
     * and global DOF numbers coincide: K is ke's upper triangle, and M the
     * nodal masses plus me's upper triangle where me is a mass matrix. The
     * load and source vectors of the other types are not masses. */
    enum me_kind { no_me, mass_me, load_me };
    struct type_case {
        int32_t code;
        me_kind kind;
        test_model m;
    };
    const std::vector<double> quad8_xy = {1, 1, 1, -1, -1, 1, -1, -1, 1, 0, -1, 0, 0, 1, 0, -1};
    const type_case cases[] = {
        {10, no_me, {2, 2, 2, 1, 2, {0, 0, 3, 4}, {1, 2}, {5.0}, {}}},
        {110, no_me, {3, 3, 2, 1, 2, {0, 0, 0, 1, 2, 2}, {1, 2}, {5.0}, {}}},
        {15, load_me, {1, 2, 2, 3, 2, {0.0, 2.5}, {1, 2}, {3.0, 4.0, -1.5}, {}}},
        {17, load_me, {1, 2, 2, 4, 2, {0.0, 2.5}, {1, 2}, {3.0, 4.0, -1.5, 8.0}, {}}},
        {10015, mass_me, {1, 2, 2, 2, 2, {0.0, 2.5}, {1, 2}, {3.0, 0.75}, {}}},
        {20, load_me, {2, 3, 2, 4, 2, {0, 0, 3, 4}, {1, 2}, {3.0, 50.0, 4.0, -1.5}, {}}},
        {10020, mass_me, {2, 3, 2, 3, 2, {0, 0, 3, 4}, {1, 2}, {3.0, 50.0, 0.75}, {}}},
        {120, no_me, {3, 6, 2, 6, 2, {0, 0, 0, 1, 2, 2}, {1, 2},
                      {100.0, 40.0, 0.02, 0.03, 0.04, 1.0}, {}}},
        {1036, no_me, {2, 2, 3, 3, 3, {0, 0, 2, 0, 0.5, 1.5}, {1, 2, 3}, {1.0, 2.0, 0.3}, {}}},
        {2036, load_me, {2, 1, 6, 0, 6, {0, 0, 1, 0, 0, 1, 0.5, 0, 0.5, 0.5, 0, 0.5},
                         {1, 2, 3, 4, 5, 6}, {}, {}}},
        {1416, no_me, {2, 2, 8, 3, 8, quad8_xy, {1, 2, 3, 4, 5, 6, 7, 8}, {0.1, 1000.0, 0.25},
                       {}}},
    };
    for (const type_case &c : cases) {
        test_model m = c.m;
        ASSERT_EQ(identify_element(m.ncoor, m.ndof, m.nenode, m.nepar), c.code);
        std::vector<double> ke, me;
        int32_t nd = 0, nn = 0;
        m.element(1, ke, me, &nd, &nn);
        ASSERT_EQ(nd * nn, m.n()) << c.code;
        bool me_set = false;
        for (double v : me)
            me_set = me_set || v != 0.0;
        ASSERT_EQ(me_set, c.kind != no_me) << c.code << ": the fixture shows no fault";

        band_matrix K(m.n(), m.hbw());
        band_matrix M = nodal_masses(m);
        ASSERT_EQ(m.assemble(K, M), 1) << c.code;
        for (int32_t i = 0; i < m.n(); i++)
            for (int32_t j = i; j < m.n(); j++) {
                size_t at = static_cast<size_t>(i) * m.n() + j;
                double want = (i == j ? 1.0 + i : 0.0) + (c.kind == mass_me ? me[at] : 0.0);
                EXPECT_EQ(M.at(i, j), want) << c.code << " M(" << i << "," << j << ")";
                EXPECT_EQ(K.at(i, j), ke[at]) << c.code << " K(" << i << "," << j << ")";
            }
        expect_band_outside_clean(K, "K");
        expect_band_outside_clean(M, "M");
    }
}

namespace {

/* A line of beams with consistent mass (10015), node e to node e + 1, with
 * stiffness and mass changing from element to element. */
test_model beam_line(int32_t nelem)
{
    test_model m{1, 2, 2, 2, nelem + 1, {}, {}, {}, {}};
    for (int32_t k = 0; k <= nelem; k++)
        m.xy.push_back(0.5 * k);
    for (int32_t e = 1; e <= nelem; e++) {
        m.km.insert(m.km.end(), {e, e + 1});
        m.ep.insert(m.ep.end(), {1.0 + 0.01 * e, 0.5 + 0.001 * e});
    }
    return m;
}

/* The first `count` elements of m alone, on the same nodes. */
test_model first_elements(test_model m, int32_t count)
{
    m.km.resize(static_cast<size_t>(count) * m.nenode);
    m.ep.resize(static_cast<size_t>(count) * m.nepar);
    return m;
}

} // namespace

/* The poll is asked before every assembly_poll-th element; a yes ends the
 * assembly there with the elements before it added and the buffers released. */
TEST(AssembleKm, StopsBeforeTheElementAtWhichThePollSaysYes)
{
    const int32_t nelem = 2 * assembly_poll + 5;
    for (int32_t yes_from : {1, 2}) {
        SCOPED_TRACE(yes_from);
        test_model m = beam_line(nelem);
        test_model part = first_elements(m, yes_from * assembly_poll - 1);
        band_matrix want_K(m.n(), m.hbw());
        band_matrix want_M = nodal_masses(m);
        ASSERT_EQ(part.assemble(want_K, want_M), 1);

        band_matrix K = filled_band(m, 3.0);
        band_matrix M = nodal_masses(m);
        const int64_t live = alloc_live_count();
        scripted_poll poll(yes_from);
        EXPECT_EQ(m.assemble(K, M), 0);
        EXPECT_EQ(poll.asked(), yes_from);
        EXPECT_EQ(interrupt_latched(), 1);
        EXPECT_EQ(alloc_live_count(), live);
        EXPECT_EQ(K.v, want_K.v);
        EXPECT_EQ(M.v, want_M.v);
    }
}

TEST(AssembleKm, APollThatSaysNoChangesNothing)
{
    const int32_t nelem = 2 * assembly_poll + 5;
    test_model m = beam_line(nelem);
    band_matrix want_K(m.n(), m.hbw());
    band_matrix want_M = nodal_masses(m);
    ASSERT_EQ(m.assemble(want_K, want_M), 1); /* no poll installed */

    band_matrix K(m.n(), m.hbw());
    band_matrix M = nodal_masses(m);
    scripted_poll poll(0);
    EXPECT_EQ(m.assemble(K, M), 1);
    EXPECT_EQ(poll.asked(), nelem / assembly_poll);
    EXPECT_EQ(interrupt_latched(), 0);
    EXPECT_EQ(K.v, want_K.v);
    EXPECT_EQ(M.v, want_M.v);
}

/* A density gives the beam (15) and the plane frame (20) the mass that
 * their mass-carrying twins (10015, 10020) take from ep, bit for bit, on
 * top of the nodal masses, with K unchanged and the line loads still out of
 * M; one value for all elements is the same as that value per element. */
TEST(AssembleKm, DensityMassEqualsTheOwnMassOfTheTwinType)
{
    struct twin_case {
        const char *name;
        test_model with_density, twin; /* twin: ep holds the mass */
        std::vector<double> rho;
    };
    const twin_case cases[] = {
        {"beam 15 / 10015",
         {1, 2, 2, 3, 3, {0.0, 2.0, 5.0}, {1, 2, 3, 2}, {3.0, 4.0, -1.5, 2.0, 0.5, 6.0}, {}},
         {1, 2, 2, 2, 3, {0.0, 2.0, 5.0}, {1, 2, 3, 2}, {3.0, 0.7, 2.0, 1.3}, {}},
         {0.7, 1.3}},
        {"plane frame 20 / 10020",
         {2, 3, 2, 4, 3, {0.0, 0.0, 3.0, 4.0, 3.0, 9.0}, {1, 2, 3, 2},
          {3.0, 50.0, 4.0, -1.5, 2.0, 40.0, 0.5, 6.0}, {}},
         {2, 3, 2, 3, 3, {0.0, 0.0, 3.0, 4.0, 3.0, 9.0}, {1, 2, 3, 2},
          {3.0, 50.0, 0.7, 2.0, 40.0, 1.3}, {}},
         {0.7, 1.3}},
    };
    for (const twin_case &c : cases) {
        SCOPED_TRACE(c.name);
        test_model a = c.with_density, b = c.twin;
        band_matrix K1(a.n(), a.hbw()), K2 = K1, K0 = K1;
        band_matrix M1 = nodal_masses(a), M2 = M1, M0 = M1;
        const element_density density = {c.rho.data(), 1, mass_consistent};
        ASSERT_EQ(a.assemble(K1, M1, nullptr, &density), 1);
        ASSERT_EQ(b.assemble(K2, M2), 1);
        ASSERT_EQ(a.assemble(K0, M0), 1);
        EXPECT_EQ(K1.v, K0.v);
        EXPECT_EQ(K1.v, K2.v);
        EXPECT_EQ(M1.v, M2.v);
        EXPECT_NE(M1.v, M0.v);
    }
    /* One value for all against the same value per element. */
    test_model a = cases[0].with_density;
    const std::vector<double> same = {0.9, 0.9};
    const element_density one = {same.data(), 0, mass_lumped}, each = {same.data(), 1, mass_lumped};
    band_matrix K1(a.n(), a.hbw()), K2 = K1;
    band_matrix M1 = nodal_masses(a), M2 = M1;
    ASSERT_EQ(a.assemble(K1, M1, nullptr, &one), 1);
    ASSERT_EQ(a.assemble(K2, M2, nullptr, &each), 1);
    EXPECT_EQ(M1.v, M2.v);
    /* Lumped: a diagonal on top of the nodal masses, ρL/2 per node and
     * deflection, ρL³/78 per rotation. */
    const band_matrix masses = nodal_masses(a);
    for (int32_t i = 0; i < a.n(); i++)
        for (int32_t o = 1; o < M1.hbw; o++)
            EXPECT_EQ(M1.v[static_cast<size_t>(i) * M1.hbw + o], 0.0) << i << " " << o;
    const double L1 = 2.0, L2 = 3.0; /* nodes 1-2 and 3-2 */
    EXPECT_NEAR(M1.at(2, 2) - masses.v[2 * M1.hbw], 0.9 * L1 / 2 + 0.9 * L2 / 2, 1e-14);
    EXPECT_NEAR(M1.at(3, 3) - masses.v[3 * M1.hbw], 0.9 * (L1 * L1 * L1 + L2 * L2 * L2) / 78,
                1e-13);
}
