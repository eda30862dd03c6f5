/* Eight-node serendipity quadrilateral for plane stress (type 1416), DOFs
 * ux, uy per node; ep columns 1 thickness h, 2 Young's modulus E, 3 Poisson's
 * ratio ν. ke = Σg wg·det(Jg)·h·BgᵀDBg over the 3 × 3 Gauss rule, all 256
 * entries written. The determinant keeps its sign, so corners 1, 2, 4, 3
 * running counterclockwise give the negated stiffness. No test: returns 1;
 * a degenerate element yields non-finite entries. me is not written. */
#include "elements.h"

namespace torvak {

int32_t plane_quad8_matrices(TORVAK_ELEMENT_ARGS)
{
    constexpr int32_t nodes = 8, nd = 2 * nodes; /* ke is nd × nd */
    double ga[gauss_3x3_points], gb[gauss_3x3_points], gw[gauss_3x3_points];
    double X[nodes], Y[nodes], dNa[nodes], dNb[nodes];
    double D[9], Dg[9], G[4 * nd], B[3 * nd], Bt[nd * 3], S[3 * nd], Kg[nd * nd];
    (void)me;

    gauss_3x3(ga, gb, gw);
    *elem_nodes = nodes;
    *elem_ndof = 2;

    element_plane_xy(elem_no, xy, km, nenode, ncoor, nodes, X, Y);
    const double *p = element_params(elem_no, ep, nepar);
    const double h = p[0], E = p[1], nu = p[2];

    const double e = E / (1 - nu * nu);
    D[0] = e;
    D[1] = e * nu;
    D[2] = 0.0;
    D[3] = e * nu;
    D[4] = e;
    D[5] = 0.0;
    D[6] = 0.0;
    D[7] = 0.0;
    D[8] = (e * (1 - nu)) / 2;

    for (int32_t i = 0; i < nd * nd; i++)
        ke[i] = 0.0;
    for (int32_t i = 0; i < 4 * nd; i++)
        G[i] = 0.0;

    for (int32_t g = 0; g < gauss_3x3_points; g++) {
        quad8_derivatives(ga[g], gb[g], dNa, dNb);

        double J[4];
        const double det = quad8_jacobian(dNa, dNb, X, Y, J);
        const double J11 = J[0], J12 = J[1], J21 = J[2], J22 = J[3];

        /* H maps (∂ux/∂a, ∂ux/∂b, ∂uy/∂a, ∂uy/∂b) to (εx, εy, γxy) */
        const double g11 = J22 / det, g12 = -J12 / det, g21 = -J21 / det, g22 = J11 / det;
        const double H[12] = {g11, g12, 0.0, 0.0, 0.0, 0.0, g21, g22, g21, g22, g11, g12};

        for (int32_t k = 0; k < nodes; k++) {
            G[0 * nd + 2 * k] = dNa[k];
            G[1 * nd + 2 * k] = dNb[k];
            G[2 * nd + 2 * k + 1] = dNa[k];
            G[3 * nd + 2 * k + 1] = dNb[k];
        }
        dense_product(H, G, B, 3, 4, nd);

        for (int32_t i = 0; i < 9; i++)
            Dg[i] = ((D[i] * gw[g]) * det) * h;
        dense_product(Dg, B, S, 3, 3, nd);
        for (int32_t i = 0; i < nd; i++)
            for (int32_t j = 0; j < 3; j++)
                Bt[i * 3 + j] = B[j * nd + i];
        dense_product(Bt, S, Kg, nd, 3, nd);

        for (int32_t i = 0; i < nd * nd; i++)
            ke[i] = ke[i] + Kg[i];
    }
    return 1;
}

} // namespace torvak
