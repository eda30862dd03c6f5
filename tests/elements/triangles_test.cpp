/* Plane triangles: the constant-strain triangle (type 1036) and the six-node
 * scalar triangle (type 2036). */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "element_run.h"
#include "support/capture.h"

using namespace element_test;

namespace {

/* Type 1036 on one triangle with corners (x[k], y[k]), h, E, ν. */
element_call cst(const double x[3], const double y[3], double h, double E, double nu)
{
    std::vector<double> xy = {x[0], y[0], x[1], y[1], x[2], y[2]};
    return run_element(plane_triangle_matrices, 6, xy, 2, {1, 2, 3}, 3, {h, E, nu}, 3);
}

/* Type 2036 on one triangle with corners (x[k], y[k]); the mid-side nodes
 * 4, 5, 6 stand at the given places. */
element_call six_node(const double x[3], const double y[3], const double mid[6])
{
    std::vector<double> xy = {x[0], y[0], x[1], y[1], x[2], y[2],
                              mid[0], mid[1], mid[2], mid[3], mid[4], mid[5]};
    return run_element(scalar_triangle_matrices, 6, xy, 2, {1, 2, 3, 4, 5, 6}, 6, {}, 0);
}

const double no_mid[6] = {0, 0, 0, 0, 0, 0};

} // namespace

TEST(PlaneTriangle, UnitRightTriangle)
{
    /* (0,0), (1,0), (0,1), h = E = 1, ν = 0 */
    const double x[3] = {0, 1, 0}, y[3] = {0, 0, 1};
    element_call r = cst(x, y, 1, 1, 0);
    ASSERT_EQ(r.rc, 1);
    EXPECT_EQ(r.ndof, 2);
    EXPECT_EQ(r.nodes, 3);
    EXPECT_TRUE(all_equal(r.me, me_sentinel));
    const double upper[6][6] = {
        {0.75, 0.25, -0.5, -0.25, -0.25, 0},
        {0, 0.75, 0, -0.25, -0.25, -0.5},
        {0, 0, 0.5, 0, 0, 0},
        {0, 0, 0, 0.25, 0.25, 0},
        {0, 0, 0, 0, 0.25, 0},
        {0, 0, 0, 0, 0, 0.5},
    };
    for (int i = 0; i < 6; i++)
        for (int j = i; j < 6; j++)
            EXPECT_EQ(r.ke[i * 6 + j], upper[i][j]) << "(" << i << ", " << j << ")";
}

TEST(PlaneTriangle, ThicknessModulusAndPoissonRatioOfTheElementRow)
{
    /* element 2 of two: corners (0,0), (2,0), (0,1), h 2, E 3, ν 0.25;
     * t = 3.75 and k = 1.6 */
    std::vector<double> xy = {2, 0, 5, 5, 0, 0, 0, 1};
    std::vector<int32_t> km = {1, 2, 4, 3, 1, 4};
    std::vector<double> ep = {9, 9, 0.4, 2, 3, 0.25};
    element_call r = run_element(plane_triangle_matrices, 6, xy, 2, km, 3, ep, 3, 2);
    ASSERT_EQ(r.rc, 1);
    EXPECT_DOUBLE_EQ(r.ke[0 * 6 + 0], 4.0); /* ux1, ux1 */
    EXPECT_DOUBLE_EQ(r.ke[1 * 6 + 1], 7.0); /* uy1, uy1 */
    EXPECT_DOUBLE_EQ(r.ke[0 * 6 + 1], 2.0); /* ux1, uy1 */
}

TEST(PlaneTriangle, MatchesThicknessAreaBtDBAndHasRigidModes)
{
    const double x[3] = {0.3, 2.1, 0.9}, y[3] = {-0.4, 0.2, 1.7};
    const double h = 0.5, E = 7.0, nu = 0.3;
    element_call r = cst(x, y, h, E, nu);
    ASSERT_EQ(r.rc, 1);
    const std::vector<double> ke = mirrored(r.ke, 6);

    /* reference h·A·BᵀDB from the strain-displacement matrix */
    const double o = (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]);
    const double A = std::fabs(o) / 2;
    double B[3][6] = {};
    for (int k = 0; k < 3; k++) {
        const int k1 = (k + 1) % 3, k2 = (k + 2) % 3;
        const double dNdx = (y[k1] - y[k2]) / o, dNdy = (x[k2] - x[k1]) / o;
        B[0][2 * k] = dNdx;
        B[1][2 * k + 1] = dNdy;
        B[2][2 * k] = dNdy;
        B[2][2 * k + 1] = dNdx;
    }
    const double e = E / (1 - nu * nu);
    const double D[3][3] = {{e, e * nu, 0}, {e * nu, e, 0}, {0, 0, e * (1 - nu) / 2}};
    const double scale = max_abs(ke);
    for (int i = 0; i < 6; i++)
        for (int j = 0; j < 6; j++) {
            double s = 0;
            for (int p = 0; p < 3; p++)
                for (int q = 0; q < 3; q++)
                    s += B[p][i] * D[p][q] * B[q][j];
            EXPECT_NEAR(ke[i * 6 + j], h * A * s, 1e-14 * scale) << "(" << i << ", " << j << ")";
        }

    const std::vector<double> modes[3] = {
        {1, 0, 1, 0, 1, 0},
        {0, 1, 0, 1, 0, 1},
        {-y[0], x[0], -y[1], x[1], -y[2], x[2]}, /* rotation about the origin */
    };
    for (const std::vector<double> &u : modes)
        EXPECT_LE(max_abs(times(ke, u)), 1e-14 * scale * max_abs(u));
}

TEST(PlaneTriangle, ClockwiseCornersGiveTheSameMatrix)
{
    const double x[3] = {0.3, 2.1, 0.9}, y[3] = {-0.4, 0.2, 1.7};
    const double xc[3] = {x[0], x[2], x[1]}, yc[3] = {y[0], y[2], y[1]};
    const std::vector<double> ccw = mirrored(cst(x, y, 0.5, 7.0, 0.3).ke, 6);
    element_call r = cst(xc, yc, 0.5, 7.0, 0.3);
    ASSERT_EQ(r.rc, 1);
    const std::vector<double> cw = mirrored(r.ke, 6);
    /* The area enters without its sign, so both orders give one matrix, but
     * not to the bit: an entry written above the diagonal in one order is
     * mirrored from below in the other, where its products are formed the
     * other way round, e.g. (ν·b2)·c1 against (ν·c1)·b2. The two orders of
     * one product differ by at most 2 ulps of it, no term k·bi·cj exceeds
     * the largest entry (the diagonal entries k·bi² and k·ci² bound it), and
     * the sum and the factor k round once each: 8 ulps of the largest entry
     * bound the difference, while a wrong sign or index is of its size. */
    const double tol = 8 * std::numeric_limits<double>::epsilon() * max_abs(ccw);
    const int node_of[3] = {0, 2, 1}; /* clockwise position → counterclockwise one */
    for (int i = 0; i < 6; i++)
        for (int j = 0; j < 6; j++) {
            const int pi = 2 * node_of[i / 2] + i % 2, pj = 2 * node_of[j / 2] + j % 2;
            EXPECT_NEAR(cw[i * 6 + j], ccw[pi * 6 + pj], tol) << "(" << i << ", " << j << ")";
        }
}

TEST(PlaneTriangle, AreaTest)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double side = 5e-9; /* legs 1 and 5e-9, ν = 0: t = 2·5e-9 = 1e-8 exactly */
    struct area_case {
        const char *name;
        double x[3], y[3], nu;
        int32_t rc;
    };
    const area_case cases[] = {
        {"collinear corners", {0, 1, 3}, {0, 2, 6}, 0.2, 0},
        {"nu = 1", {0, 1, 0}, {0, 0, 1}, 1.0, 0},
        {"nu = -1", {0, 1, 0}, {0, 0, 1}, -1.0, 0},
        {"coordinate not a number", {0, 1, nan}, {0, 0, 1}, 0.0, 0},
        {"t exactly 1e-8", {0, 1, 0}, {0, 0, side}, 0.0, 1},
        {"t just below 1e-8", {0, 1, 0}, {0, 0, std::nextafter(side, 0.0)}, 0.0, 0},
    };
    for (const area_case &c : cases) {
        SCOPED_TRACE(c.name);
        notify_capture seen;
        element_call r = cst(c.x, c.y, 1.0, 1.0, c.nu);
        EXPECT_EQ(r.rc, c.rc);
        EXPECT_EQ(r.ndof, 2);
        EXPECT_EQ(r.nodes, 3);
        if (c.rc == 0) {
            EXPECT_TRUE(all_equal(r.ke, 0.0));
        }
        EXPECT_TRUE(seen.list().empty());
        EXPECT_TRUE(seen.text_list().empty());
    }
}

TEST(ScalarTriangle, UnitRightTriangle)
{
    const double x[3] = {0, 1, 0}, y[3] = {0, 0, 1};
    element_call r = six_node(x, y, no_mid);
    ASSERT_EQ(r.rc, 1);
    EXPECT_EQ(r.ndof, 1);
    EXPECT_EQ(r.nodes, 6);
    const double t = 2.0 / 3.0, f = 4.0 / 3.0, s = 1.0 / 6.0;
    const double upper[6][6] = {
        {1, s, s, -t, 0, -t},
        {0, 0.5, 0, -t, 0, 0},
        {0, 0, 0.5, 0, 0, -t},
        {0, 0, 0, 8.0 / 3.0, -f, 0},
        {0, 0, 0, 0, 8.0 / 3.0, -f},
        {0, 0, 0, 0, 0, 8.0 / 3.0},
    };
    for (int i = 0; i < 6; i++)
        for (int j = i; j < 6; j++)
            EXPECT_DOUBLE_EQ(r.ke[i * 6 + j], upper[i][j]) << "(" << i << ", " << j << ")";
    const double load[6] = {0, 0, 0, -s, -s, -s};
    for (int i = 0; i < 6; i++)
        EXPECT_DOUBLE_EQ(r.me[i], load[i]) << i;
    for (size_t i = 6; i < r.me.size(); i++)
        ASSERT_EQ(r.me[i], me_sentinel) << i;
}

TEST(ScalarTriangle, MatchesIntegralsOfTheQuadraticShapeFunctions)
{
    const double x[3] = {0.3, 2.1, 0.9}, y[3] = {-0.4, 0.2, 1.7};
    element_call r = six_node(x, y, no_mid);
    ASSERT_EQ(r.rc, 1);
    const std::vector<double> ke = mirrored(r.ke, 6);

    /* ∫∇Nr·∇Ns dA and ∫Nr dA with the rule on the three side midpoints,
     * exact for the quadratic integrands; L are the area coordinates */
    const double o = (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]);
    double gL[3][2];
    for (int k = 0; k < 3; k++) {
        const int k1 = (k + 1) % 3, k2 = (k + 2) % 3;
        gL[k][0] = (y[k1] - y[k2]) / o;
        gL[k][1] = (x[k2] - x[k1]) / o;
    }
    const int mid_of[3][2] = {{0, 1}, {1, 2}, {2, 0}};
    const double points[3][3] = {{0.5, 0.5, 0}, {0, 0.5, 0.5}, {0.5, 0, 0.5}};
    double want_k[36] = {}, want_m[6] = {};
    for (const auto &L : points) {
        double N[6], g[6][2];
        for (int k = 0; k < 3; k++) {
            N[k] = L[k] * (2 * L[k] - 1);
            for (int c = 0; c < 2; c++)
                g[k][c] = (4 * L[k] - 1) * gL[k][c];
        }
        for (int m = 0; m < 3; m++) {
            const int i = mid_of[m][0], j = mid_of[m][1];
            N[3 + m] = 4 * L[i] * L[j];
            for (int c = 0; c < 2; c++)
                g[3 + m][c] = 4 * (L[j] * gL[i][c] + L[i] * gL[j][c]);
        }
        const double w = o / 6; /* area/3, with the sign of o */
        for (int p = 0; p < 6; p++) {
            want_m[p] += w * N[p];
            for (int q = 0; q < 6; q++)
                want_k[p * 6 + q] += w * (g[p][0] * g[q][0] + g[p][1] * g[q][1]);
        }
    }
    const double scale = max_abs(ke);
    for (int i = 0; i < 36; i++)
        EXPECT_NEAR(ke[i], want_k[i], 1e-14 * scale) << "(" << i / 6 << ", " << i % 6 << ")";
    for (int i = 0; i < 6; i++)
        EXPECT_NEAR(r.me[i], -want_m[i], 1e-15) << i;
    /* a constant field has no gradient: rows sum to zero */
    EXPECT_LE(max_abs(times(ke, std::vector<double>(6, 1.0))), 1e-14 * scale);
}

TEST(ScalarTriangle, ClockwiseTwinIsNegatedAndMidSidesAreNotRead)
{
    const double x[3] = {0.3, 2.1, 0.9}, y[3] = {-0.4, 0.2, 1.7};
    element_call ccw = six_node(x, y, no_mid);
    ASSERT_EQ(ccw.rc, 1);
    const std::vector<double> kc = mirrored(ccw.ke, 6);

    /* corners 2 and 3 exchanged: the mid-sides become 3–1, 2–3, 1–2 */
    const double xc[3] = {x[0], x[2], x[1]}, yc[3] = {y[0], y[2], y[1]};
    element_call cw = six_node(xc, yc, no_mid);
    ASSERT_EQ(cw.rc, 1);
    const std::vector<double> kw = mirrored(cw.ke, 6);
    const int pos[6] = {0, 2, 1, 5, 4, 3};
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(cw.me[i], -ccw.me[pos[i]]) << i;
        for (int j = 0; j < 6; j++)
            EXPECT_DOUBLE_EQ(kw[i * 6 + j], -kc[pos[i] * 6 + pos[j]])
                << "(" << i << ", " << j << ")";
    }

    const double off[6] = {7.0, -3.0, 0.1, 0.1, -2.5, 11.0};
    element_call moved = six_node(x, y, off);
    ASSERT_EQ(moved.rc, 1);
    EXPECT_EQ(moved.ke, ccw.ke);
    EXPECT_EQ(moved.me, ccw.me);
}

TEST(ScalarTriangle, AreaTest)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct area_case {
        const char *name;
        double x[3], y[3];
        int32_t rc;
    };
    const area_case cases[] = {
        {"collinear corners", {0, 1, 3}, {0, 2, 6}, 0},
        {"coordinate not a number", {0, nan, 0}, {0, 0, 1}, 0},
        {"o exactly 1e-8", {0, 1, 0}, {0, 0, 1e-8}, 1},
        {"o exactly -1e-8", {0, 0, 1}, {0, 1e-8, 0}, 1},
        {"o just below 1e-8", {0, 1, 0}, {0, 0, std::nextafter(1e-8, 0.0)}, 0},
    };
    for (const area_case &c : cases) {
        SCOPED_TRACE(c.name);
        notify_capture seen;
        element_call r = six_node(c.x, c.y, no_mid);
        EXPECT_EQ(r.rc, c.rc);
        EXPECT_EQ(r.ndof, 1);
        EXPECT_EQ(r.nodes, 6);
        if (c.rc == 0) {
            EXPECT_TRUE(all_equal(r.ke, 0.0));
            EXPECT_TRUE(all_equal(r.me, me_sentinel));
        }
        EXPECT_TRUE(seen.list().empty());
        EXPECT_TRUE(seen.text_list().empty());
    }
}
