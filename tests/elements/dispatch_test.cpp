/*
 * Checks how the code of an element type is found from its counts, how a matrix request reaches
 * the matching routine, and what is left behind when an element is declined. The table of types
 * drives both the identification test and the comparison of dispatched with direct calls, for
 * which dispatch_model supplies the input and the buffers. Later tests run the line elements on
 * their own for the length limit and for symmetry. Tests that count messages share the global
 * msgbuf and the text_notes recorder, so they call start before the calls whose notes they count.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "line_element_fixture.h"

namespace {

// The first four fields stand in the argument order of identify_element. dispatch_model takes the
// same counts with nepar before ndof, and as all are int32_t a swap would compile.
struct type_row {
    int32_t ncoor, ndof, nodes, nepar, code;
};
// No two rows share all four counts. The beams differ in nepar alone: after 1, 2, 2 a 2 gives
// 10015, a 3 gives 15 and a 4 gives 17. A new row also needs an entry in the routines list further
// down and must fit the fixed arrays of dispatch_model.
const type_row type_table[11] = {
    {1, 2, 2, 2, 10015}, {1, 2, 2, 3, 15},   {1, 2, 2, 4, 17},   {2, 1, 6, 0, 2036},
    {2, 2, 2, 1, 10},    {2, 2, 3, 3, 1036}, {2, 2, 8, 3, 1416}, {2, 3, 2, 3, 10020},
    {2, 3, 2, 4, 20},    {3, 3, 2, 1, 110},  {3, 6, 2, 6, 120},
};

TEST(IdentifyElement, EveryRowAndNearMisses)
{
    for (const type_row &t : type_table)
        EXPECT_EQ(identify_element(t.ncoor, t.ndof, t.nodes, t.nepar), t.code) << t.code;
    // Several of these are one count away from a real row: 2, 2, 2, 2 is the plane truss with a
    // parameter too many, 3, 3, 3, 1 the space truss with a node too many.
    const int32_t misses[][4] = {
        {2, 2, 2, 2}, {1, 2, 2, 1}, {1, 2, 2, 5}, {1, 3, 2, 3}, {2, 1, 6, 1}, {2, 2, 6, 0},
        {2, 2, 2, 0}, {2, 2, 4, 3}, {2, 2, 8, 4}, {2, 3, 2, 2}, {2, 3, 2, 5}, {3, 2, 2, 1},
        {3, 3, 3, 1}, {3, 6, 2, 5}, {3, 6, 2, 7}, {0, 0, 0, 0}, {4, 2, 2, 3}, {-1, 2, 2, 3},
    };
    for (const auto &m : misses)
        EXPECT_EQ(identify_element(m[0], m[1], m[2], m[3]), 0)
            << m[0] << " " << m[1] << " " << m[2] << " " << m[3];
    /* nepar 0 is the scalar triangle's alone */
    for (const type_row &t : type_table)
        EXPECT_EQ(identify_element(t.ncoor, t.ndof, t.nodes, 0), t.code == 2036 ? 2036 : 0);
}

TEST(ElementTypeCode, RecordFieldOrIdentified)
{
    /* three records of five fields; only field 0 names the type */
    const int32_t eltype[15] = {0, 20, 20, 20, 20, 110, 0, 0, 0, 0, 99, 10, 10, 10, 10};
    // Field 0 of element 1 is 0, so the counts decide; the 20s beside it would show up if another
    // field were read.
    EXPECT_EQ(element_type_code(1, eltype, 2, 2, 2, 1), 10);
    EXPECT_EQ(element_type_code(1, eltype, 2, 2, 2, 2), 0);
    // Element numbers start at 1, so element 2 begins at index 5, and its 110 wins over the 10
    // that the counts would give.
    EXPECT_EQ(element_type_code(2, eltype, 2, 2, 2, 1), 110);
    // A nonzero field is handed back unchecked, even when it is in no row of the type table.
    EXPECT_EQ(element_type_code(3, eltype, 2, 2, 2, 1), 99);
}

TEST(UserElement, DeclinesAndTouchesNothing)
{
    double xy[4] = {0, 0, 1, 0}, ep[1] = {1}, ke[16], me[16];
    int32_t km[2] = {1, 2}, ndof = 2, nodes = 2;
    // Each entry gets its own value, so a cleared or moved one is noticed. The values 7 to 22 are
    // exact in a double, which allows plain equality below.
    for (int i = 0; i < 16; i++)
        ke[i] = me[i] = 7.0 + i;
    EXPECT_EQ(user_element(1, xy, km, ep, 2, 2, &ndof, &nodes, 1, ke, me), 0);
    EXPECT_EQ(ndof, 2);
    EXPECT_EQ(nodes, 2);
    for (int i = 0; i < 16; i++) {
        EXPECT_EQ(ke[i], 7.0 + i);
        EXPECT_EQ(me[i], 7.0 + i);
    }
}

/* A model of two elements with room for every type: element 1 joins nodes
 * 1 ... nenode, element 2 nodes 9 ... 8 + nenode (a scaled and shifted
 * copy); nodes 1 to 8 are the corners and mid-sides of a turned square in
 * the order that the eight-node quadrilateral expects. */
struct dispatch_model {
    double xy[16 * 3];
    int32_t km[2 * 8];
    // All codes start at 0, so the counts decide unless a test sets field 0 of a record, at index
    // 0 or 5.
    int32_t eltype[2 * 5] = {};
    double ep[2 * 6];
    std::vector<double> ke, me;
    int32_t ndof, nodes;

    dispatch_model(int32_t ncoor, int32_t nenode, int32_t nepar, int32_t model_ndof)
    {
        double pos[8][3] = {{1, 1, 0.3}, {1, -1, 0.5}, {-1, 1, 1},  {-1, -1, 2},
                            {1, 0, 0.2}, {-1, 0, 0.7}, {0, 1, 1.3}, {0, -1, 0.9}};
        // The turn keeps lengths, since 0.64 + 0.36 = 1. Beams with one coordinate depend on it:
        // nodes 1 and 2 both start at x = 1 and would coincide, but move to 0.2 and 1.4. x and y
        // are copied first because q[0] is overwritten before q[1] is computed.
        for (auto &q : pos) {
            double x = q[0], y = q[1];
            q[0] = 0.8 * x - 0.6 * y;
            q[1] = 0.6 * x + 0.8 * y;
        }
        for (int p = 0; p < 8; p++) {
            for (int i = 0; i < ncoor; i++) {
                xy[p * ncoor + i] = pos[p][i];
                xy[(p + 8) * ncoor + i] = 2.0 * pos[p][i] + 0.25 * (i + 1);
            }
        }
        for (int k = 0; k < nenode; k++) {
            km[k] = 1 + k;
            km[nenode + k] = 9 + k;
        }
        // Parameters are packed by element and differ between the two: the first is 1.0 for
        // element 1 and 2.0 for element 2.
        for (int e = 0; e < 2; e++)
            for (int c = 0; c < nepar; c++)
                ep[e * nepar + c] = 1.0 + 0.125 * c + e;
        // The matrices are square with ndof * nenode rows: 4 × 4 = 16 entries for the plane truss,
        // 16 × 16 = 256 for the eight-node quadrilateral.
        size_t size = (size_t)(model_ndof * nenode) * (size_t)(model_ndof * nenode);
        ke.assign(size, 0.0);
        me.assign(size, 0.0);
        ndof = model_ndof;
        nodes = nenode;
    }
};

/* With code 0 every type is identified from the counts and computed by its
 * own routine, which gives what a direct call gives. */
TEST(ElementMatrices, IdentifiesAndCallsEachType)
{
    const struct {
        int32_t code;
        element_routine f;
    } routines[11] = {
        {10, plane_truss_matrices},     {110, space_truss_matrices},
        {15, beam_matrices},            {17, foundation_beam_matrices},
        {10015, beam_mass_matrices},    {20, plane_frame_matrices},
        {10020, plane_frame_mass_matrices}, {120, space_frame_matrices},
        {1036, plane_triangle_matrices}, {2036, scalar_triangle_matrices},
        {1416, plane_quad8_matrices},
    };
    for (const type_row &t : type_table) {
        element_routine f = nullptr;
        for (const auto &r : routines)
            if (r.code == t.code)
                f = r.f;
        // Stops the test before a call through a null pointer when a table row has no routine.
        ASSERT_NE(f, nullptr);
        for (int32_t e = 1; e <= 2; e++) {
            // The calls write into counts and buffers, so each side needs a model of its own.
            dispatch_model via(t.ncoor, t.nodes, t.nepar, t.ndof);
            dispatch_model direct(t.ncoor, t.nodes, t.nepar, t.ndof);
            int32_t got = element_matrices(e, via.xy, via.km, via.eltype, via.ep, t.nodes,
                                           t.ncoor, &via.ndof, &via.nodes, t.nepar,
                                           via.ke.data(), via.me.data());
            int32_t want = f(e, direct.xy, direct.km, direct.ep, t.nodes, t.ncoor,
                             &direct.ndof, &direct.nodes, t.nepar, direct.ke.data(),
                             direct.me.data());
            EXPECT_EQ(got, 1) << t.code;
            EXPECT_EQ(got, want) << t.code;
            EXPECT_EQ(via.ndof, t.ndof) << t.code;
            EXPECT_EQ(via.nodes, t.nodes) << t.code;
            EXPECT_EQ(via.ke, direct.ke) << t.code;
            EXPECT_EQ(via.me, direct.me) << t.code;
            // Two untouched buffers would also compare equal, so ke must hold at least one nonzero
            // value.
            bool any = false, finite = true;
            for (double v : via.ke) {
                any = any || v != 0.0;
                finite = finite && std::isfinite(v);
            }
            EXPECT_TRUE(any) << t.code;
            EXPECT_TRUE(finite) << t.code;
        }
    }
}

/* A code in the record is used as given, whatever the counts say. */
TEST(ElementMatrices, RecordCodeOverridesCounts)
{
    // The truss sets ndof to 2, so its 4 × 4 matrix takes the first 16 of the 36 entries.
    dispatch_model m(2, 2, 1, 3); /* counts of no type; buffers of 6 × 6 */
    m.eltype[5] = 10;             /* element 2 */
    int32_t got = element_matrices(2, m.xy, m.km, m.eltype, m.ep, 2, 2, &m.ndof, &m.nodes, 1,
                                   m.ke.data(), m.me.data());
    EXPECT_EQ(got, 1);
    EXPECT_EQ(m.ndof, 2);
    EXPECT_EQ(m.nodes, 2);
    /* element 2 runs from node 9 to node 10, (2.4, 0.8) apart, with EA = 2 */
    line_run r = run_line_element(plane_truss_matrices, 2, m.xy + 16, m.xy + 18, {2.0}, 2);
    for (int i = 0; i < 16; i++)
        EXPECT_EQ(m.ke[i], r.ke[i]) << i;
    // This entry couples the two directions at one node and would be zero for a bar parallel to an
    // axis.
    EXPECT_NE(m.ke[1], 0.0);
}

/* Paths that end with 0 leave buffers, counts and msgbuf as they were. */
TEST(ElementMatrices, DeclinedElementsTouchNothing)
{
    const struct {
        int32_t code, ncoor, ndof, nodes, nepar;
    } cases[] = {
        {0, 2, 2, 2, 2},  /* counts of no type */
        {0, 2, 3, 2, 1},
        {99, 2, 2, 2, 1}, /* unknown code, even where the counts would fit */
        {-5, 1, 2, 2, 3},
    };
    for (const auto &c : cases) {
        dispatch_model m(c.ncoor, c.nodes, c.nepar, c.ndof);
        // Only 0 leads to identification: 99 comes with the counts of code 10 and -5 with those of
        // code 15, yet both are declined.
        m.eltype[0] = c.code;
        for (size_t i = 0; i < m.ke.size(); i++)
            m.ke[i] = m.me[i] = 0.25 * (double)i;
        std::vector<double> ke0 = m.ke, me0 = m.me;
        std::strcpy(msgbuf, "unchanged");
        text_notes::start();
        int32_t got = element_matrices(1, m.xy, m.km, m.eltype, m.ep, c.nodes, c.ncoor,
                                       &m.ndof, &m.nodes, c.nepar, m.ke.data(), m.me.data());
        text_notes::stop();
        EXPECT_EQ(got, 0) << c.code;
        EXPECT_EQ(m.ndof, c.ndof) << c.code;
        EXPECT_EQ(m.nodes, c.nodes) << c.code;
        EXPECT_EQ(m.ke, ke0) << c.code;
        EXPECT_EQ(m.me, me0) << c.code;
        EXPECT_STREQ(msgbuf, "unchanged") << c.code;
        EXPECT_EQ(text_notes::count, 0) << c.code;
    }
}

TEST(ElementLength, MessageAndThreshold)
{
    text_notes::start();
    EXPECT_EQ(element_length_ok(7, 0.0), 0);
    // The element number takes at least 6 places and the length 12. The umlaut is a single Latin-1
    // byte, and its escape ends before the n, which is no hex digit.
    EXPECT_EQ(std::string(msgbuf), std::string("Element     7 hat die L\xe4nge           0"));
    EXPECT_EQ(text_notes::count, 1);
    EXPECT_STREQ(text_notes::title, "Element wird nicht verwendet!");
    EXPECT_EQ(text_notes::text_ptr, msgbuf);

    // Seven digits overflow the 6 places, so the number follows the word directly instead of being
    // cut.
    EXPECT_EQ(element_length_ok(1234567, 5e-9), 0);
    EXPECT_EQ(std::string(msgbuf), std::string("Element1234567 hat die L\xe4nge       5e-09"));
    // Comparisons with NaN are false, so a check for length < limit would let it through; the
    // condition has to be a negated length >= limit.
    EXPECT_EQ(element_length_ok(3, std::nan("")), 0);
    EXPECT_EQ(element_length_ok(3, std::nextafter(1e-8, 0.0)), 0);
    EXPECT_EQ(text_notes::count, 4);

    std::strcpy(msgbuf, "unchanged");
    // The limit itself is accepted, and there is no upper bound.
    EXPECT_EQ(element_length_ok(3, 1e-8), 1);
    EXPECT_EQ(element_length_ok(3, 1e300), 1);
    EXPECT_EQ(element_length_ok(3, INFINITY), 1);
    EXPECT_EQ(text_notes::count, 4);
    EXPECT_STREQ(msgbuf, "unchanged");
    text_notes::stop();
}

/* Coincident nodes: each line element sets its counts, reports through
 * msgbuf and notify, and writes neither buffer. */
TEST(ElementLength, CoincidentNodesInEveryLineElement)
{
    const struct {
        element_routine f;
        int32_t ncoor, ndof, nepar;
    } cases[] = {
        {plane_truss_matrices, 2, 2, 1},      {space_truss_matrices, 3, 3, 1},
        {beam_matrices, 1, 2, 3},             {foundation_beam_matrices, 1, 2, 4},
        {beam_mass_matrices, 1, 2, 2},        {plane_frame_matrices, 2, 3, 4},
        {plane_frame_mass_matrices, 2, 3, 3},
    };
    const double p[3] = {1.5, -2.0, 0.25};
    for (const auto &c : cases) {
        // Starting anew in each pass brings the count back to 0, so each element must report
        // exactly once.
        text_notes::start();
        /* in-values of the counts larger than the element's */
        line_run r = run_line_element(c.f, c.ncoor, p, p, std::vector<double>(c.nepar, 3.0),
                                      6, 2);
        text_notes::stop();
        EXPECT_EQ(r.result, 0);
        // The counts are set although the element is declined: 6 goes in, 2 or 3 comes out.
        // Declined type codes, in contrast, leave them alone.
        EXPECT_EQ(r.ndof, c.ndof);
        EXPECT_EQ(r.nodes, 2);
        for (size_t i = 0; i < r.ke.size(); i++) {
            EXPECT_EQ(r.ke[i], 0.0);
            EXPECT_EQ(r.me[i], 0.0);
        }
        EXPECT_EQ(text_notes::count, 1);
        EXPECT_EQ(std::string(text_notes::text),
                  std::string("Element     2 hat die L\xe4nge           0"));
    }
}

TEST(ElementLength, BeamOfExactlyTheLimitIsComputed)
{
    // Starting at 0.0 keeps the subtraction exact, so the lengths are 1e-8 itself and the next
    // double below it.
    const double a[1] = {0.0}, b[1] = {1e-8}, c[1] = {std::nextafter(1e-8, 0.0)};
    text_notes::start();
    line_run ok = run_line_element(beam_matrices, 1, a, b, {1.0, 0.0, 0.0}, 2);
    line_run no = run_line_element(beam_matrices, 1, a, c, {1.0, 0.0, 0.0}, 2);
    text_notes::stop();
    EXPECT_EQ(ok.result, 1);
    EXPECT_GT(ok.k(0, 0), 0.0);
    EXPECT_EQ(no.result, 0);
    EXPECT_EQ(text_notes::count, 1);
}

/* The line elements write both triangles of ke, and of me where it is a
 * mass matrix; the lower one must be the mirrored upper one to the bit. */
TEST(LineElements, WriteBothTrianglesAlike)
{
    const struct {
        element_routine f;
        int32_t code, ncoor, ndof, nepar;
    } cases[] = {
        {plane_truss_matrices, 10, 2, 2, 1},      {space_truss_matrices, 110, 3, 3, 1},
        {beam_matrices, 15, 1, 2, 3},             {foundation_beam_matrices, 17, 1, 2, 4},
        {beam_mass_matrices, 10015, 1, 2, 2},     {plane_frame_matrices, 20, 2, 3, 4},
        {plane_frame_mass_matrices, 10020, 2, 3, 3},
    };
    // The ends differ in each coordinate, so the beams, which use one, still get a length of 1.8.
    const double a[3] = {0.3, -1.2, 2.5}, b[3] = {2.1, 0.7, 1.4};
    const std::vector<double> params = {2.5, 7.0, 3.0, 1.5};
    for (const auto &c : cases) {
        line_run r = run_line_element(
            c.f, c.ncoor, a, b, std::vector<double>(params.begin(), params.begin() + c.nepar),
            c.ndof);
        ASSERT_EQ(r.result, 1) << c.code;
        const bool mass = element_me_use(c.code) == me_mass_matrix;
        // Visits the entries below the diagonal, 6 pairs for nd = 4. Sums rounded separately for
        // the two triangles could differ in the last bit and fail here.
        for (int i = 0; i < r.nd; i++)
            for (int j = 0; j < i; j++) {
                EXPECT_EQ(r.k(i, j), r.k(j, i)) << c.code << " (" << i << "," << j << ")";
                if (mass) {
                    EXPECT_EQ(r.m(i, j), r.m(j, i)) << c.code << " (" << i << "," << j << ")";
                }
            }
    }
}

} // namespace
