/* Eight-node quadrilateral (type 1416), its Gauss rule and shape-function
 * derivatives. */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "element_run.h"
#include "quad8_fixture.h"

using namespace element_test;

namespace {

/* Node k (0-based) in natural coordinates, in the element's node order. */
const double natural_a[8] = {1, 1, -1, -1, 1, -1, 0, 0};
// Read as pairs with natural_a, nodes 1 to 4 are the corners (1,1), (1,-1), (-1,1), (-1,-1); 5 and
// 6 sit on the sides a = 1 and a = -1, 7 and 8 on b = 1 and b = -1.
const double natural_b[8] = {1, -1, 1, -1, 0, 0, 1, -1};

/* Serendipity shape functions at (a, b). */
void shape_functions(double a, double b, double N[8])
{
    for (int k = 0; k < 8; k++) {
        const double ak = natural_a[k], bk = natural_b[k];
        // The branches follow that node order. The last corner factor makes a corner function
        // vanish at the mid-side nodes: at node 5, (1, 0), N[0] = 0.25·2·1·(1 + 0 - 1) = 0, while
        // N[4] = 0.5·2·1 = 1.
        if (k < 4)
            N[k] = 0.25 * (1 + a * ak) * (1 + b * bk) * (a * ak + b * bk - 1);
        else if (k < 6)
            N[k] = 0.5 * (1 + a * ak) * (1 - b * b);
        else
            N[k] = 0.5 * (1 - a * a) * (1 + b * bk);
    }
}

/* Type 1416 on one element with nodes (x[k], y[k]) and parameters h, E, ν. */
element_call quad8(const double x[8], const double y[8], double h, double E, double nu)
{
    std::vector<double> xy;
    for (int k = 0; k < 8; k++) {
        xy.push_back(x[k]);
        xy.push_back(y[k]);
    }
    // Order 16 is 8 nodes times 2 displacements, and the identity node list makes x[k], y[k]
    // belong to node k + 1.
    return run_element(plane_quad8_matrices, 16, xy, 2, {1, 2, 3, 4, 5, 6, 7, 8}, 8,
                       {h, E, nu}, 3);
}

} // namespace

TEST(Gauss3x3, PointsInVisitingOrderAndWeights)
{
    double a[9], b[9], w[9];
    gauss_3x3(a, b, w);
    const double s = std::sqrt(0.6);
    const double wa = 64.0 / 81.0, wb = 40.0 / 81.0, wc = 25.0 / 81.0;
    const double want[9][3] = {{0, 0, wa},  {0, s, wb},  {s, 0, wb},   {0, -s, wb}, {-s, 0, wb},
                               {s, s, wc},  {s, -s, wc}, {-s, -s, wc}, {-s, s, wc}};
    // The weights must add up to the area of the 2 by 2 square. The integral of a⁴b² is 2/5 · 2/3
    // = 4/15, which also checks the point positions.
    double sum = 0, a4b2 = 0;
    for (int g = 0; g < 9; g++) {
        // The comparison is exact, so both the visiting order and the way each value is rounded
        // are pinned.
        EXPECT_EQ(a[g], want[g][0]) << g;
        EXPECT_EQ(b[g], want[g][1]) << g;
        EXPECT_EQ(w[g], want[g][2]) << g;
        sum += w[g];
        a4b2 += w[g] * a[g] * a[g] * a[g] * a[g] * b[g] * b[g];
    }
    EXPECT_NEAR(sum, 4.0, 1e-15);
    EXPECT_NEAR(a4b2, 4.0 / 15.0, 1e-15); /* ∫a⁴b² over the square */
}

TEST(Quad8Derivatives, MatchDifferencesOfTheShapeFunctions)
{
    /* the shape functions are quadratic in each coordinate, so central
     * differences are exact up to rounding */
    const double points[][2] = {{0, 0}, {0.3, -0.7}, {-0.9, 0.4}, {1, 1}, {-1, 0.5}, {0.77, 0.77}};
    // Rounding errors near 1e-16 are divided by 2d = 2e-3 and stay well below the 1e-12 tolerance;
    // a much smaller step would not.
    const double d = 1e-3;
    for (const auto &p : points) {
        SCOPED_TRACE(::testing::Message() << "at " << p[0] << ", " << p[1]);
        double dNa[8], dNb[8], Np[8], Nm[8];
        quad8_derivatives(p[0], p[1], dNa, dNb);
        double sa = 0, sb = 0;
        shape_functions(p[0] + d, p[1], Np);
        shape_functions(p[0] - d, p[1], Nm);
        for (int k = 0; k < 8; k++)
            EXPECT_NEAR(dNa[k], (Np[k] - Nm[k]) / (2 * d), 1e-12) << "dN/da of node " << k + 1;
        shape_functions(p[0], p[1] + d, Np);
        shape_functions(p[0], p[1] - d, Nm);
        for (int k = 0; k < 8; k++) {
            EXPECT_NEAR(dNb[k], (Np[k] - Nm[k]) / (2 * d), 1e-12) << "dN/db of node " << k + 1;
            sa += dNa[k];
            sb += dNb[k];
        }
        // The shape functions add up to 1 everywhere, so their derivatives must cancel at each
        // point.
        EXPECT_NEAR(sa, 0.0, 1e-15);
        EXPECT_NEAR(sb, 0.0, 1e-15);
    }
}

TEST(Quad8, NaturalSquareAndItsMirroredTwin)
{
    // With the natural coordinates as nodes the Jacobian is the identity, and h = E = 1, ν = 0
    // give D = diag(1, 1, 1/2). Entry 0 is then 26/45 + 1/2 · 26/45 = 13/15.
    element_call r = quad8(natural_a, natural_b, 1, 1, 0);
    ASSERT_EQ(r.rc, 1);
    EXPECT_EQ(r.ndof, 2);
    EXPECT_EQ(r.nodes, 8);
    EXPECT_TRUE(all_equal(r.me, me_sentinel));
    const double tol = 1e-14;
    EXPECT_NEAR(r.ke[0], 13.0 / 15.0, tol);
    EXPECT_NEAR(r.ke[1], 17.0 / 72.0, tol);
    EXPECT_NEAR(r.ke[2], 31.0 / 90.0, tol);
    EXPECT_NEAR(r.ke[3], -1.0 / 24.0, tol);
    // Columns 8 and 9 are the x and y displacements of node 5, the first mid-side node.
    EXPECT_NEAR(r.ke[8], -17.0 / 45.0, tol);
    EXPECT_NEAR(r.ke[9], 1.0 / 18.0, tol);

    /* x and y exchanged: corners 1, 2, 4, 3 counterclockwise, det = −1 */
    element_call m = quad8(natural_b, natural_a, 1, 1, 0);
    // A negative determinant is still accepted, and it turns the sign of ke.
    ASSERT_EQ(m.rc, 1);
    EXPECT_NEAR(m.ke[0], -13.0 / 15.0, tol);
    EXPECT_NEAR(m.ke[1], -17.0 / 72.0, tol);
    // This is not just -31/90, because nodes 1 and 2 now differ in x instead of y: the two
    // derivative integrals, 17/90 and 28/90, trade places, giving -(28/90 + 1/2 · 17/90) =
    // -73/180.
    EXPECT_NEAR(m.ke[2], -73.0 / 180.0, tol);
}

TEST(Quad8, CurvedElementIsSymmetricWithRigidModes)
{
    element_call r = quad8(bent_x, bent_y, 0.4, 30.0, 0.25);
    ASSERT_EQ(r.rc, 1);
    const double scale = max_abs(r.ke);
    for (int i = 0; i < 16; i++)
        for (int j = 0; j < i; j++)
            EXPECT_NEAR(r.ke[i * 16 + j], r.ke[j * 16 + i], 1e-13 * scale);

    std::vector<double> ux(16, 0.0), uy(16, 0.0), turn(16, 0.0);
    for (int k = 0; k < 8; k++) {
        ux[2 * k] = 1;
        uy[2 * k + 1] = 1;
        // A small rotation about the origin moves a node at (x, y) by (-y, x).
        turn[2 * k] = -bent_y[k];
        turn[2 * k + 1] = bent_x[k];
    }
    EXPECT_LE(max_abs(times(r.ke, ux)), 1e-13 * scale);
    EXPECT_LE(max_abs(times(r.ke, uy)), 1e-13 * scale);
    EXPECT_LE(max_abs(times(r.ke, turn)), 1e-13 * scale * max_abs(turn));
}

TEST(Quad8, LinearFieldStoresThicknessTimesAreaTimesStrainEnergy)
{
    /* A linear displacement field gives the constant strain ε everywhere,
     * and the rule integrates det J exactly, so uᵀ·ke·u = h·A·εᵀDε with A
     * the area enclosed by the curved sides (negative when 1, 2, 4, 3 run
     * counterclockwise). */
    const double h = 0.4, E = 30.0, nu = 0.25;
    const double al = 0.3, be = -0.2, ga = 0.5, de = 0.1; /* ux = αx + βy, uy = γx + δy */
    const double eps[3] = {al, de, be + ga};
    const double e = E / (1 - nu * nu);
    const double D[3][3] = {{e, e * nu, 0}, {e * nu, e, 0}, {0, 0, e * (1 - nu) / 2}};
    // Here D holds 32, 8 and 12 and eps is (0.3, 0.1, 0.3), so the sum is 3.12 + 0.56 + 1.08 =
    // 4.76.
    double eDe = 0;
    for (int p = 0; p < 3; p++)
        for (int q = 0; q < 3; q++)
            eDe += eps[p] * D[p][q] * eps[q];

    const struct {
        const char *name;
        const double *x, *y;
    } shapes[] = {{"curved", bent_x, bent_y}, {"curved, mirrored", bent_y, bent_x}};
    for (const auto &s : shapes) {
        SCOPED_TRACE(s.name);
        element_call r = quad8(s.x, s.y, h, E, nu);
        ASSERT_EQ(r.rc, 1);
        std::vector<double> u(16);
        for (int k = 0; k < 8; k++) {
            // The element maps its geometry with the same shape functions as its displacements, so
            // nodal values of a linear field reproduce it exactly inside, even with curved sides.
            u[2 * k] = al * s.x[k] + be * s.y[k];
            u[2 * k + 1] = ga * s.x[k] + de * s.y[k];
        }
        const std::vector<double> f = times(r.ke, u);
        double energy = 0;
        for (int i = 0; i < 16; i++)
            energy += u[i] * f[i];
        const double want = h * enclosed_area(s.x, s.y) * eDe;
        // The mirrored shape has a negative area and thus a negative want, so the tolerance needs
        // the absolute value.
        EXPECT_NEAR(energy, want, 1e-12 * std::fabs(want));
    }
}

TEST(Quad8, DoublingCoordinatesKeepsKeDoublingThicknessDoublesIt)
{
    element_call r = quad8(bent_x, bent_y, 0.4, 30.0, 0.25);
    double x2[8], y2[8];
    for (int k = 0; k < 8; k++) {
        x2[k] = 2 * bent_x[k];
        y2[k] = 2 * bent_y[k];
    }
    element_call big = quad8(x2, y2, 0.4, 30.0, 0.25);
    element_call thick = quad8(bent_x, bent_y, 0.8, 30.0, 0.25);
    // Doubling the coordinates halves the strain terms twice over and multiplies the determinant
    // by four, which cancels. Factors of two do not disturb rounding, so the comparison can be
    // exact.
    for (int i = 0; i < 256; i++) {
        EXPECT_EQ(big.ke[i], r.ke[i]) << i;
        EXPECT_EQ(thick.ke[i], 2 * r.ke[i]) << i;
    }
}
