/* Plane frame members: type 20 (line load) and type 10020 (consistent
 * mass). */
#include <gtest/gtest.h>

#include <cmath>

#include "line_element_fixture.h"

namespace {

line_run frame(element_routine f, const double a[2], const double b[2],
               const std::vector<double> &ep)
{
    return run_line_element(f, 2, a, b, ep, 3);
}

/* Upper triangles of the worked members, L = 1, EI = 1, EA = 100. */
const double horizontal_ke[6][6] = {
    {100, 0, 0, -100, 0, 0}, {0, 12, 6, 0, -12, 6}, {0, 0, 4, 0, -6, 2},
    {0, 0, 0, 100, 0, 0},    {0, 0, 0, 0, 12, -6},  {0, 0, 0, 0, 0, 4},
};
const double vertical_ke[6][6] = {
    {12, 0, -6, -12, 0, -6}, {0, 100, 0, 0, -100, 0}, {0, 0, 4, 6, 0, 2},
    {0, 0, 0, 12, 0, 6},     {0, 0, 0, 0, 100, 0},    {0, 0, 0, 0, 0, 4},
};

TEST(PlaneFrame, HorizontalAndVerticalMembers)
{
    const double a[2] = {0.5, 2.0}, right[2] = {1.5, 2.0}, up[2] = {0.5, 3.0};
    const struct {
        const char *name;
        const double *b;
        const double (*want)[6];
    } members[] = {{"horizontal", right, horizontal_ke}, {"vertical", up, vertical_ke}};
    for (const auto &mb : members) {
        SCOPED_TRACE(mb.name);
        line_run loaded = frame(plane_frame_matrices, a, mb.b, {1.0, 100.0, 2.0, -3.0});
        line_run massive = frame(plane_frame_mass_matrices, a, mb.b, {1.0, 100.0, 5.0});
        ASSERT_EQ(loaded.result, 1);
        ASSERT_EQ(massive.result, 1);
        EXPECT_EQ(loaded.ndof, 3);
        EXPECT_EQ(loaded.nodes, 2);
        EXPECT_EQ(massive.ndof, 3);
        EXPECT_EQ(massive.nodes, 2);
        for (int i = 0; i < 6; i++)
            for (int j = i; j < 6; j++) {
                EXPECT_EQ(loaded.k(i, j), mb.want[i][j]) << i << "," << j;
                EXPECT_EQ(massive.k(i, j), mb.want[i][j]) << i << "," << j;
            }
    }
}

/* A skew member against the local frame stiffness turned into global
 * directions, and its three rigid motions. */
TEST(PlaneFrame, SkewMemberIsTheTurnedLocalStiffnessWithRigidModes)
{
    const double a[2] = {0.3, -1.2}, b[2] = {2.1, 0.7};
    const double EI = 2.5, EA = 40.0;
    line_run r = frame(plane_frame_matrices, a, b, {EI, EA, 0.0, 0.0});
    ASSERT_EQ(r.result, 1);

    const double dx = b[0] - a[0], dy = b[1] - a[1], L = std::hypot(dx, dy);
    const double c = dx / L, s = dy / L;
    const double n = EA / L, v = 12 * EI / (L * L * L), w = 6 * EI / (L * L), t = 4 * EI / L;
    const double local[6][6] = {
        {n, 0, 0, -n, 0, 0},     {0, v, w, 0, -v, w},      {0, w, t, 0, -w, t / 2},
        {-n, 0, 0, n, 0, 0},     {0, -v, -w, 0, v, -w},    {0, w, t / 2, 0, -w, t},
    };
    /* local = T·global per node: (u, v, θ) = (c·ux + s·uy, −s·ux + c·uy, θ) */
    double T[6][6] = {};
    for (int p = 0; p < 6; p += 3) {
        T[p][p] = c;
        T[p][p + 1] = s;
        T[p + 1][p] = -s;
        T[p + 1][p + 1] = c;
        T[p + 2][p + 2] = 1;
    }
    for (int i = 0; i < 6; i++)
        for (int j = i; j < 6; j++) {
            double want = 0;
            for (int p = 0; p < 6; p++)
                for (int q = 0; q < 6; q++)
                    want += T[p][i] * local[p][q] * T[q][j];
            EXPECT_NEAR(r.k(i, j), want, 1e-13 * n) << i << "," << j;
        }

    EXPECT_LT(relative_residual(r, {1, 0, 0, 1, 0, 0}), 1e-15);
    EXPECT_LT(relative_residual(r, {0, 1, 0, 0, 1, 0}), 1e-15);
    /* rotation about the origin: (ux, uy) = (−y, x), θ = 1 */
    EXPECT_LT(relative_residual(r, {-a[1], a[0], 1, -b[1], b[0], 1}), 1e-14);
}

/* The member given from node b to node a is the same member: its matrices
 * are the node-swapped ones, to the bit. A line load (q1, q2) seen from the
 * other end runs from q2 to q1 and acts across the reversed direction, so
 * (−q2, −q1) gives the node-swapped load vector. */
TEST(PlaneFrame, ReversedNodeOrderGivesTheSwappedMatrices)
{
    const double a[2] = {0.3, -1.2}, b[2] = {-1.9, 0.7};
    const double q1 = 1.5, q2 = -0.25;
    line_run fwd20 = frame(plane_frame_matrices, a, b, {2.5, 40.0, q1, q2});
    line_run rev20 = frame(plane_frame_matrices, b, a, {2.5, 40.0, -q2, -q1});
    line_run fwd = frame(plane_frame_mass_matrices, a, b, {2.5, 40.0, 3.0});
    line_run rev = frame(plane_frame_mass_matrices, b, a, {2.5, 40.0, 3.0});
    ASSERT_EQ(rev20.result, 1);
    ASSERT_EQ(rev.result, 1);
    for (int i = 0; i < 6; i++) {
        const int si = (i + 3) % 6;
        EXPECT_EQ(rev20.me[i], fwd20.me[si]) << i;
        for (int j = 0; j < 6; j++) {
            const int sj = (j + 3) % 6;
            EXPECT_EQ(rev20.ku(i, j), fwd20.ku(si, sj)) << i << "," << j;
            EXPECT_EQ(rev.ku(i, j), fwd.ku(si, sj)) << i << "," << j;
            EXPECT_EQ(rev.mu(i, j), fwd.mu(si, sj)) << i << "," << j;
        }
    }
}

/* Consistent nodal loads across the member, direction (−s, c), in the first
 * six places of me; the other thirty stay zero. */
TEST(PlaneFrame, LineLoadVector)
{
    const double o[2] = {1.0, -2.0};
    const struct {
        const char *name;
        double d[2], q1, q2, want[6];
    } cases[] = {
        /* q·L/2, q·L²/12 with q = 2, L = 3 */
        {"horizontal, uniform", {3, 0}, 2, 2, {0, 3, 1.5, 0, 3, -1.5}},
        /* s = 1: the forces lie in ux with the opposite sign */
        {"vertical, triangular", {0, 1}, 1, 0, {-0.35, 0, 0.05, -0.15, 0, -1.0 / 30.0}},
        /* L = 5, (−s, c) = (−0.8, 0.6), F = 2.5 at both nodes */
        {"skew, uniform", {3, 4}, 1, 1, {-2, 1.5, 25.0 / 12.0, -2, 1.5, -25.0 / 12.0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const double b[2] = {o[0] + c.d[0], o[1] + c.d[1]};
        line_run r = frame(plane_frame_matrices, o, b, {1.0, 1.0, c.q1, c.q2});
        ASSERT_EQ(r.result, 1);
        for (int i = 0; i < 6; i++)
            EXPECT_NEAR(r.me[i], c.want[i], 4e-15) << i;
        for (int i = 6; i < 36; i++)
            EXPECT_EQ(r.me[i], 0.0) << i;
    }
}

TEST(PlaneFrameMass, ConsistentMass)
{
    /* horizontal, L = 1, μ = 420 */
    const double a[2] = {-1.0, 0.5}, b[2] = {0.0, 0.5};
    line_run r = frame(plane_frame_mass_matrices, a, b, {1.0, 100.0, 420.0});
    ASSERT_EQ(r.result, 1);
    const double want[6][6] = {
        {140, 0, 0, 70, 0, 0},  {0, 156, 22, 0, 54, -13}, {0, 0, 4, 0, 13, -3},
        {0, 0, 0, 140, 0, 0},   {0, 0, 0, 0, 156, -22},   {0, 0, 0, 0, 0, 4},
    };
    for (int i = 0; i < 6; i++)
        for (int j = i; j < 6; j++)
            EXPECT_NEAR(r.m(i, j), want[i][j], 1e-13) << i << "," << j;

    /* a skew member: a rigid translation of unit length in any direction
     * carries the whole mass μ·L, a rigid rotation of unit rate about node a
     * the moment μ·L³/3 */
    const double p[2] = {0.3, -1.2}, q[2] = {2.1, 0.7}, mu = 3.0;
    line_run s = frame(plane_frame_mass_matrices, p, q, {2.0, 7.0, mu});
    ASSERT_EQ(s.result, 1);
    const double L = std::hypot(q[0] - p[0], q[1] - p[1]);
    const double ang = 0.6;
    const double shift[6] = {std::cos(ang), std::sin(ang), 0, std::cos(ang), std::sin(ang), 0};
    const double turn[6] = {0, 0, 1, -(q[1] - p[1]), q[0] - p[0], 1};
    double mt = 0.0, mr = 0.0;
    for (int i = 0; i < 6; i++)
        for (int j = 0; j < 6; j++) {
            mt += shift[i] * s.mu(i, j) * shift[j];
            mr += turn[i] * s.mu(i, j) * turn[j];
        }
    EXPECT_NEAR(mt, mu * L, 1e-13 * mu * L);
    EXPECT_NEAR(mr, mu * L * L * L / 3.0, 1e-13 * mu * L * L * L);
}

} // namespace
