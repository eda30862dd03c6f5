/*
 * Checks the stiffness matrices of two-node bars in the plane and in space against closed-form
 * values. Each test runs one element through run_line_element with two end points and EA, confirms
 * the result code, then reads the upper triangle through k or whole rows through ku. Axis-aligned
 * bars are compared exactly, while skew bars are also tested by the nodal motions they must resist
 * or leave free of force.
 */
#include <gtest/gtest.h>

#include "line_element_fixture.h"

namespace {

TEST(PlaneTruss, BarAlongXInEitherNodeOrder)
{
    // EA/L = 4/2 = 2. Reversing the nodes flips the sign of the direction cosine, which enters
    // squared, so both orders must agree exactly.
    const double p0[2] = {0, 0}, p1[2] = {2, 0};
    line_run fwd = run_line_element(plane_truss_matrices, 2, p0, p1, {4.0}, 2);
    line_run rev = run_line_element(plane_truss_matrices, 2, p1, p0, {4.0}, 2);
    ASSERT_EQ(fwd.result, 1);
    EXPECT_EQ(fwd.ndof, 2);
    EXPECT_EQ(fwd.nodes, 2);
    for (int i = 0; i < 4; i++) {
        for (int j = i; j < 4; j++) {
            double want = 0.0;
            // Even indices are the x displacements, and a bar along x has no stiffness in y.
            if (i % 2 == 0 && j % 2 == 0)
                want = (i == j) ? 2.0 : -2.0;
            EXPECT_EQ(fwd.k(i, j), want) << i << "," << j;
            EXPECT_EQ(rev.k(i, j), fwd.k(i, j)) << i << "," << j;
        }
    }
    for (double v : fwd.me)
        EXPECT_EQ(v, 0.0);
}

TEST(PlaneTruss, BarAt45Degrees)
{
    // L = √2 cancels EA = √2, leaving cos·cos = 0.5 in every entry, negative where i and j belong
    // to different nodes.
    const double a[2] = {1, 1}, b[2] = {2, 2};
    line_run r = run_line_element(plane_truss_matrices, 2, a, b, {std::sqrt(2.0)}, 2);
    ASSERT_EQ(r.result, 1);
    for (int i = 0; i < 4; i++)
        for (int j = i; j < 4; j++)
            EXPECT_NEAR(r.k(i, j), ((i < 2) == (j < 2)) ? 0.5 : -0.5, 1e-15) << i << "," << j;
}

/* Rigid motions give no force and a stretch along the bar gives ±2·EA/L. */
TEST(PlaneTruss, RigidMotionsAndStretchInAnyDirection)
{
    const double a[2] = {0.3, -1.2}, b[2] = {2.1, 0.7};
    const double EA = 7.5;
    line_run r = run_line_element(plane_truss_matrices, 2, a, b, {EA}, 2);
    ASSERT_EQ(r.result, 1);
    EXPECT_LT(relative_residual(r, {1, 0, 1, 0}), 1e-15);
    EXPECT_LT(relative_residual(r, {0, 1, 0, 1}), 1e-15);
    // A small rotation about the origin moves each node by (−y, x). Its products round before they
    // cancel, hence the wider bound than for the translations.
    EXPECT_LT(relative_residual(r, {-a[1], a[0], -b[1], b[0]}), 1e-14);
    double dx = b[0] - a[0], dy = b[1] - a[1], L = std::hypot(dx, dy);
    double e[2] = {dx / L, dy / L};
    // Each end moves one unit outward, so the bar lengthens by 2 and row i must return 2·EA/L
    // times u[i].
    double u[4] = {-e[0], -e[1], e[0], e[1]};
    for (int i = 0; i < 4; i++) {
        double f = 0.0;
        for (int j = 0; j < 4; j++)
            f += r.ku(i, j) * u[j];
        EXPECT_NEAR(f, 2.0 * EA / L * u[i], 1e-14) << i;
    }
}

TEST(SpaceTruss, BarAlongZ)
{
    const double a[3] = {1, 2, 3}, b[3] = {1, 2, 5};
    line_run r = run_line_element(space_truss_matrices, 3, a, b, {6.0}, 3);
    ASSERT_EQ(r.result, 1);
    EXPECT_EQ(r.ndof, 3);
    EXPECT_EQ(r.nodes, 2);
    for (int i = 0; i < 6; i++) {
        for (int j = i; j < 6; j++) {
            double want = 0.0;
            // Indices 2 and 5 are the z displacements, with EA/L = 6/2 = 3.
            if (i % 3 == 2 && j % 3 == 2)
                want = (i == j) ? 3.0 : -3.0;
            EXPECT_EQ(r.k(i, j), want) << i << "," << j;
        }
    }
    for (double v : r.me)
        EXPECT_EQ(v, 0.0);
}

/* Every entry in the pattern [B, −B; −B, B], B = EA·cos_i·cos_j/L, reproduced
 * to the bit from the stated association. */
TEST(SpaceTruss, SkewBarEntriesAndNodeOrder)
{
    const double a[3] = {0.5, -1.0, 2.0}, b[3] = {-1.25, 0.75, 3.5};
    const double EA = 3.3;
    line_run r = run_line_element(space_truss_matrices, 3, a, b, {EA}, 3);
    line_run rev = run_line_element(space_truss_matrices, 3, b, a, {EA}, 3);
    ASSERT_EQ(r.result, 1);
    double d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    double L = std::sqrt((d[0] * d[0] + d[1] * d[1]) + d[2] * d[2]);
    for (int i = 0; i < 6; i++) {
        for (int j = i; j < 6; j++) {
            // Keep this grouping and that of L: floating-point products regrouped can differ in
            // the last bit, which EXPECT_EQ would report.
            double B = ((d[i % 3] / L) * (d[j % 3] / L) * EA) / L;
            EXPECT_EQ(r.k(i, j), ((i < 3) == (j < 3)) ? B : -B) << i << "," << j;
            EXPECT_EQ(rev.k(i, j), r.k(i, j)) << i << "," << j;
        }
    }
    /* rotation about the x axis through the origin: u = (0, −z, y) per node */
    EXPECT_LT(relative_residual(r, {0, -a[2], a[1], 0, -b[2], b[1]}), 1e-14);
}

} // namespace
