/*
 * Checks the matrices of three beam element routines against closed-form values and against each
 * other. Every test builds one element through the shared helper, which takes the routine, the two
 * end coordinates and the ep row, and then reads the returned run. The first ep value is EI
 * throughout; what follows depends on the routine: two line load values, the same two plus a
 * foundation stiffness, or a mass per length. Tests share no state, so their order is free.
 */
#include <gtest/gtest.h>

#include "line_element_fixture.h"

namespace {

// Nodes on a line have one coordinate each, hence the arrays of length one. xa may exceed xb,
// which the mirror test relies on.
line_run beam(element_routine f, double xa, double xb, const std::vector<double> &ep)
{
    const double a[1] = {xa}, b[1] = {xb};
    return run_line_element(f, 1, a, b, ep, 2);
}

TEST(Beam, StiffnessOfLength2AndEI8)
{
    line_run r = beam(beam_matrices, 1.0, 3.0, {8.0, 0.0, 0.0});
    ASSERT_EQ(r.result, 1);
    EXPECT_EQ(r.ndof, 2);
    EXPECT_EQ(r.nodes, 2);
    // With L = 2 and EI = 8: 12EI/L³ = 12, 6EI/L² = 12, 4EI/L = 16 and 2EI/L = 8. These are exact
    // in binary, so equality is tested without a tolerance.
    const double want[4][4] = {
        {12, 12, -12, 12}, {12, 16, -12, 8}, {-12, -12, 12, -12}, {12, 8, -12, 16}};
    for (int i = 0; i < 4; i++)
        for (int j = i; j < 4; j++)
            EXPECT_EQ(r.k(i, j), want[i][j]) << i << "," << j;
    for (double v : r.me)
        EXPECT_EQ(v, 0.0);
}

/* Rigid translation and rotation (w = x, θ = 1) give no force. */
TEST(Beam, RigidMotionsGiveNoForce)
{
    const double xa = 3.0, xb = 5.5;
    line_run r = beam(beam_mass_matrices, xa, xb, {2.7, 1.0});
    ASSERT_EQ(r.result, 1);
    EXPECT_LT(relative_residual(r, {1, 0, 1, 0}), 1e-15);
    EXPECT_LT(relative_residual(r, {xa, 1, xb, 1}), 1e-14);
}

/* Types 10015 and 17 against 15, and each type against its mirror image. */
TEST(Beam, SameStiffnessAcrossTypesAndNodeOrder)
{
    line_run b15 = beam(beam_matrices, 0.5, 2.25, {3.0, 1.5, -0.5});
    line_run b10015 = beam(beam_mass_matrices, 0.5, 2.25, {3.0, 1.5});
    // A foundation stiffness of zero must leave the plain beam, up to rounding in ke.
    line_run b17 = beam(foundation_beam_matrices, 0.5, 2.25, {3.0, 1.5, -0.5, 0.0});
    EXPECT_EQ(b10015.ke, b15.ke);
    EXPECT_EQ(b17.me, b15.me);
    for (int i = 0; i < 4; i++)
        for (int j = i; j < 4; j++)
            EXPECT_NEAR(b17.k(i, j), b15.k(i, j), 1e-15 * std::fabs(b15.k(i, j)));

    const struct {
        element_routine f;
        std::vector<double> ep;
    } cases[] = {{beam_matrices, {3.0, 1.5, -0.5}},
                 {foundation_beam_matrices, {3.0, 1.5, -0.5, 2.0}},
                 {beam_mass_matrices, {3.0, 1.5}}};
    for (const auto &c : cases) {
        line_run lr = beam(c.f, 0.5, 2.25, c.ep);
        // Swapping the ends must change no bit, loads included, so q1 stays with the first node
        // given.
        line_run rl = beam(c.f, 2.25, 0.5, c.ep);
        EXPECT_EQ(rl.result, 1);
        EXPECT_EQ(rl.ke, lr.ke);
        EXPECT_EQ(rl.me, lr.me);
    }
}

TEST(FoundationBeam, FoundationAloneWhenEIIsZero)
{
    const double L = 1.5, k = 840.0; /* k·L/420 = 3 */
    line_run r = beam(foundation_beam_matrices, -1.0, -1.0 + L, {0.0, 0.0, 0.0, k});
    ASSERT_EQ(r.result, 1);
    const double f[4][4] = {{156, 22 * L, 54, -13 * L},
                            {22 * L, 4 * L * L, 13 * L, -3 * L * L},
                            {54, 13 * L, 156, -22 * L},
                            {-13 * L, -3 * L * L, -22 * L, 4 * L * L}};
    // For example, f[1][1] = 4·1.5² = 9, so the entry must be 27.
    for (int i = 0; i < 4; i++)
        for (int j = i; j < 4; j++)
            EXPECT_NEAR(r.k(i, j), 3.0 * f[i][j], 1e-12) << i << "," << j;
    for (double v : r.me)
        EXPECT_EQ(v, 0.0);
}

/* Consistent nodal loads of a linear line load, in me's first four places. */
TEST(BeamLineLoad, NodalLoads)
{
    const struct {
        double L, q1, q2, want[4];
    } cases[] = {
        {1.0, 1.0, 0.0, {0.35, 0.05, 0.15, -1.0 / 30.0}},
        {1.0, 0.0, 1.0, {0.15, 1.0 / 30.0, 0.35, -0.05}},
        {3.0, 2.0, 2.0, {3.0, 1.5, 3.0, -1.5}}, /* qL/2, qL²/12, qL/2, −qL²/12 */
    };
    for (const auto &c : cases) {
        for (element_routine f : {beam_matrices, foundation_beam_matrices}) {
            // Both routines get the same four values; the foundation stiffness of 1 must not alter
            // the loads.
            line_run r = beam(f, 0.0, c.L, {5.0, c.q1, c.q2, 1.0});
            ASSERT_EQ(r.result, 1);
            for (int i = 0; i < 4; i++)
                EXPECT_NEAR(r.me[i], c.want[i], 1e-15) << c.L << " " << i;
            for (size_t i = 4; i < r.me.size(); i++)
                EXPECT_EQ(r.me[i], 0.0);
        }
    }
}

TEST(BeamMass, ConsistentMass)
{
    // μL/420 = 1 here, leaving the bare integer coefficients.
    line_run r = beam(beam_mass_matrices, 2.0, 3.0, {1.0, 420.0});
    ASSERT_EQ(r.result, 1);
    const double want[4][4] = {
        {156, 22, 54, -13}, {22, 4, 13, -3}, {54, 13, 156, -22}, {-13, -3, -22, 4}};
    for (int i = 0; i < 4; i++)
        for (int j = i; j < 4; j++)
            EXPECT_NEAR(r.m(i, j), want[i][j], 1e-12) << i << "," << j;

    /* uᵀ·M·u of a rigid translation is the total mass μ·L, of the rotation
     * w = x − xa, θ = 1 it is μ·L³/3 */
    const double L = 2.5, mu = 3.0;
    line_run s = beam(beam_mass_matrices, 1.0, 1.0 + L, {1.0, mu});
    const double t[4] = {1, 0, 1, 0}, w[4] = {0, 1, L, 1};
    double mt = 0.0, mw = 0.0;
    for (int i = 0; i < 4; i++) {
        // The quadratic form needs both triangles, so j starts at 0. Expected are 3·2.5 = 7.5 and
        // 3·2.5³/3 = 15.625.
        for (int j = 0; j < 4; j++) {
            mt += t[i] * s.mu(i, j) * t[j];
            mw += w[i] * s.mu(i, j) * w[j];
        }
    }
    EXPECT_NEAR(mt, mu * L, 1e-13);
    EXPECT_NEAR(mw, mu * L * L * L / 3.0, 1e-13);
}

} // namespace
