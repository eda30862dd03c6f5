/* Space frame member (type 120). */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "element_run.h"
#include "support/capture.h"

using namespace element_test;

namespace {

/* One member from the origin-shifted point a along (dx, dy, dz). */
element_call space_frame(const double a[3], double dx, double dy, double dz,
                         const std::vector<double> &params)
{
    std::vector<double> xy = {a[0], a[1], a[2], a[0] + dx, a[1] + dy, a[2] + dz};
    return run_element(space_frame_matrices, 12, xy, 3, {1, 2}, 2, params, 6);
}

/* Projection D of the member direction onto the global x–y plane, formed
 * from the coordinates as the routine reads them: node b is stored as a + d,
 * so the routine sees (a + d) − a, which need not be d. */
double projection(const double a[3], double dx, double dy, double dz)
{
    const double sx = (a[0] + dx) - a[0], sy = (a[1] + dy) - a[1], sz = (a[2] + dz) - a[2];
    const double L = std::sqrt((sx * sx + sy * sy) + sz * sz);
    const double cx = sx / L, cy = sy / L;
    return std::sqrt(cx * cx + cy * cy);
}

} // namespace

TEST(SpaceFrame, MemberAlongXGivesTheLocalStiffness)
{
    /* element 2 runs from node 3 to node 1: (1,1,1) to (3,1,1), L = 2;
     * E 2, G 3, Iy 5, Iz 7, It 11, A 13 */
    std::vector<double> xy = {3, 1, 1, 9, 9, 9, 1, 1, 1};
    std::vector<int32_t> km = {1, 2, 3, 1};
    std::vector<double> ep = {-1, -1, -1, -1, -1, -1, 2, 3, 5, 7, 11, 13};
    element_call r = run_element(space_frame_matrices, 12, xy, 3, km, 2, ep, 6, 2);
    ASSERT_EQ(r.rc, 1);
    EXPECT_EQ(r.ndof, 6);
    EXPECT_EQ(r.nodes, 2);
    EXPECT_TRUE(all_equal(r.me, me_sentinel));

    struct entry { int i, j; double v; };
    const entry upper[] = {
        {0, 0, 13},    {6, 6, 13},    {0, 6, -13},                   /* EA/L */
        {1, 1, 21},    {7, 7, 21},    {1, 7, -21},                   /* 12 EIz/L³ */
        {1, 5, 21},    {1, 11, 21},   {5, 7, -21},   {7, 11, -21},   /* 6 EIz/L² */
        {5, 5, 28},    {11, 11, 28},  {5, 11, 14},                   /* 4, 2 EIz/L */
        {2, 2, 15},    {8, 8, 15},    {2, 8, -15},                   /* 12 EIy/L³ */
        {2, 4, -15},   {2, 10, -15},  {4, 8, 15},    {8, 10, 15},    /* 6 EIy/L² */
        {4, 4, 20},    {10, 10, 20},  {4, 10, 10},                   /* 4, 2 EIy/L */
        {3, 3, 16.5},  {9, 9, 16.5},  {3, 9, -16.5},                 /* GIt/L */
    };
    std::vector<double> expected(144, 0.0);
    for (const entry &e : upper) {
        expected[e.i * 12 + e.j] = e.v;
        expected[e.j * 12 + e.i] = e.v;
    }
    for (int i = 0; i < 12; i++)
        for (int j = 0; j < 12; j++)
            EXPECT_EQ(r.ke[i * 12 + j], expected[i * 12 + j]) << "(" << i << ", " << j << ")";
}

TEST(SpaceFrame, LocalAxesFollowTheMemberDirection)
{
    /* Rigidities chosen apart so that each local axis shows in the block of
     * the translations of node a:
     *   EA/L·ex exᵀ + 12 EIz/L³·ey eyᵀ + 12 EIy/L³·ez ezᵀ. */
    /* node a at y = 0, so that node b's y is the deviation itself and D can
     * be hit to the bit (next to y = −1.5 the stored deviations step by
     * 2e-16, far coarser than the spacing of doubles near 1e-7) */
    const double a[3] = {0.5, 0.0, 2.0};
    const std::vector<double> params = {1.0, 1.0, 3.0, 5.0, 1.0, 2.0}; /* Iy 3, Iz 5, A 2 */

    /* deviations from the z axis along y, at and just below D = 1e-7 */
    double at = 1e-7;
    for (int step = 0; step < 200 && projection(a, 0, at, 1) != 1e-7; step++)
        at = std::nextafter(at, projection(a, 0, at, 1) < 1e-7 ? 1.0 : 0.0);
    ASSERT_EQ(projection(a, 0, at, 1), 1e-7);
    double below = at;
    while (projection(a, 0, below, 1) >= 1e-7)
        below = std::nextafter(below, 0.0);

    const double r5 = std::sqrt(5.0);
    struct axes_case {
        const char *name;
        double d[3];  /* member vector */
        double ey[3]; /* expected local y (its sign does not show in ke) */
    };
    const axes_case cases[] = {
        {"+x", {2, 0, 0}, {0, 1, 0}},
        {"-x", {-2, 0, 0}, {0, -1, 0}},
        {"+y", {0, 2, 0}, {-1, 0, 0}},
        {"-y", {0, -2, 0}, {1, 0, 0}},
        {"+z", {0, 0, 2}, {0, 1, 0}},
        {"-z", {0, 0, -2}, {0, 1, 0}},
        {"oblique", {1, 2, 2}, {-2 / r5, 1 / r5, 0}},
        {"D just below 1e-7", {0, below, 1}, {0, 1, 0}},
        {"D at 1e-7", {0, at, 1}, {-1, 0, 0}},
    };
    for (const axes_case &c : cases) {
        SCOPED_TRACE(c.name);
        element_call r = space_frame(a, c.d[0], c.d[1], c.d[2], params);
        ASSERT_EQ(r.rc, 1);
        const double L = std::sqrt(c.d[0] * c.d[0] + c.d[1] * c.d[1] + c.d[2] * c.d[2]);
        const double ex[3] = {c.d[0] / L, c.d[1] / L, c.d[2] / L};
        const double *ey = c.ey;
        const double ez[3] = {ex[1] * ey[2] - ex[2] * ey[1], ex[2] * ey[0] - ex[0] * ey[2],
                              ex[0] * ey[1] - ex[1] * ey[0]};
        const double sx = 2.0 / L, sy = 12.0 * 5.0 / (L * L * L), sz = 12.0 * 3.0 / (L * L * L);
        const double scale = std::max(sx, std::max(sy, sz));
        for (int i = 0; i < 3; i++)
            for (int j = 0; j < 3; j++) {
                const double want = sx * ex[i] * ex[j] + sy * ey[i] * ey[j] + sz * ez[i] * ez[j];
                EXPECT_NEAR(r.ke[i * 12 + j], want, 1e-12 * scale) << "(" << i << ", " << j << ")";
            }
    }
}

TEST(SpaceFrame, RigidMotionsGiveNoForcesAndKeIsSymmetric)
{
    const double a[3] = {0.3, -1.2, 2.5};
    const std::vector<double> params = {210.0, 81.0, 3.5, 1.25, 0.75, 4.0};
    const double dirs[][3] = {{1.0, 2.0, -0.5}, {-0.7, 0.1, 3.0}, {0.0, 0.0, -1.5},
                              {1e-9, -2e-9, 2.0}, {-3.0, -4.0, 0.0}, {0.25, -0.5, 0.125}};
    for (const auto &d : dirs) {
        SCOPED_TRACE(::testing::Message() << "direction " << d[0] << ", " << d[1] << ", " << d[2]);
        element_call r = space_frame(a, d[0], d[1], d[2], params);
        ASSERT_EQ(r.rc, 1);
        const double scale = max_abs(r.ke);
        for (int i = 0; i < 12; i++)
            for (int j = 0; j < i; j++)
                EXPECT_NEAR(r.ke[i * 12 + j], r.ke[j * 12 + i], 1e-13 * scale);

        /* Below D = 1e-7 the local y axis is the global one, which is off
         * perpendicular to the member by the angle whose sine is cy, |cy| <= D.
         * R is then a rotation only to within D, and a rigid rotation of unit
         * rate, turned into local axes, misses a local rigid motion by about
         * D·L at node b: the forces grow to about D·L times the stiffness.
         * Elsewhere R is orthonormal to rounding. */
        const double D = projection(a, d[0], d[1], d[2]);
        const double L = std::sqrt((d[0] * d[0] + d[1] * d[1]) + d[2] * d[2]);
        const double axes_off = D < 1e-7 ? 2 * D * L * scale : 0.0;

        const double xb[3] = {a[0] + d[0], a[1] + d[1], a[2] + d[2]};
        for (int axis = 0; axis < 3; axis++) {
            std::vector<double> shift(12, 0.0), turn(12, 0.0);
            shift[axis] = shift[6 + axis] = 1.0;
            /* infinitesimal rotation about the global axis through the origin:
             * translation ω × x at each node, rotation ω */
            double w[3] = {0, 0, 0};
            w[axis] = 1.0;
            const double *x[2] = {a, xb};
            for (int n = 0; n < 2; n++) {
                turn[6 * n + 0] = w[1] * x[n][2] - w[2] * x[n][1];
                turn[6 * n + 1] = w[2] * x[n][0] - w[0] * x[n][2];
                turn[6 * n + 2] = w[0] * x[n][1] - w[1] * x[n][0];
                turn[6 * n + 3 + axis] = 1.0;
            }
            EXPECT_LE(max_abs(times(r.ke, shift)), 1e-12 * scale) << "translation " << axis;
            EXPECT_LE(max_abs(times(r.ke, turn)), 1e-12 * scale * max_abs(turn) + axes_off)
                << "rotation " << axis;
        }
    }
}

TEST(SpaceFrame, UnusableLengthIsReportedAndLeavesKeZero)
{
    const double nan = std::nan("");
    struct bad_case {
        const char *name;
        double xb[3];
        const char *length_text; /* the length as it stands in the message */
    };
    const bad_case cases[] = {
        {"coincident nodes", {1, 2, 3}, "           0"},
        {"shorter than 1e-8", {1, 2, 3 + 5e-9}, "       5e-09"},
        {"coordinate not a number", {1, nan, 3}, nullptr},
    };
    for (const bad_case &c : cases) {
        SCOPED_TRACE(c.name);
        /* element 3 of three, the only one with the short member */
        std::vector<double> xy = {1, 2, 3, 0, 0, 0, c.xb[0], c.xb[1], c.xb[2]};
        std::vector<int32_t> km = {1, 2, 2, 1, 1, 3};
        std::vector<double> ep(18, 1.0);
        notify_capture seen;
        element_call r = run_element(space_frame_matrices, 12, xy, 3, km, 2, ep, 6, 3);
        EXPECT_EQ(r.rc, 0);
        EXPECT_EQ(r.ndof, 6);
        EXPECT_EQ(r.nodes, 2);
        EXPECT_TRUE(all_equal(r.ke, 0.0));
        EXPECT_TRUE(all_equal(r.me, me_sentinel));
        ASSERT_EQ(seen.text_list().size(), 1u);
        EXPECT_EQ(seen.text_list()[0], std::string("Element wird nicht verwendet!|") + msgbuf);
        if (c.length_text != nullptr) {
            EXPECT_EQ(std::string(msgbuf),
                      std::string("Element     3 hat die L\xe4nge") + c.length_text);
        }
    }
}
