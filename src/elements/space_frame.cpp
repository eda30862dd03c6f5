/* Space frame member (type 120): two nodes, six DOFs each (ux, uy, uz, θx,
 * θy, θz), axial force, torsion and bending in the local x–y and x–z planes.
 * ke = Tᵀ·k·T with the local stiffness k and the block-diagonal rotation T.
 * No element mass: me is not written.
 *
 *   ep columns: 1 E, 2 G, 3 Iy (bending in local x–z), 4 Iz (bending in
 *   local x–y), 5 It, 6 A.
 *   Local axes: ex along the member; ey = global z × ex normalised, or the
 *   global y axis when the member is within 1e-7 of parallel to global z;
 *   ez = ex × ey.
 * Returns 1, or 0 for a member shorter than 1e-8 (reported). */
#include <cmath>

#include "elements.h"

int32_t space_frame_matrices(TORVAK_ELEMENT_ARGS)
{
    double k[144], T[144], W[144], Tt[144];
    (void)me;
    *elem_nodes = 2;
    *elem_ndof = 6;
    for (int i = 0; i < 144; i++) {
        k[i] = 0.0;
        T[i] = 0.0;
    }

    const int64_t row = (int64_t)(elem_no - 1) * nenode;
    const int64_t pa = km[row], pb = km[row + 1];
    const double *xa = xy + (pa - 1) * ncoor, *xb = xy + (pb - 1) * ncoor;
    const double *p = ep + (int64_t)(elem_no - 1) * nepar;
    const double E = p[0], G = p[1], Iy = p[2], Iz = p[3], It = p[4], A = p[5];
    const double EA = E * A, EIy = E * Iy, EIz = E * Iz, GIt = G * It;

    const double dx = xb[0] - xa[0], dy = xb[1] - xa[1], dz = xb[2] - xa[2];
    const double L = std::sqrt((dx * dx + dy * dy) + dz * dz);
    if (!element_length_ok(elem_no, L))
        return 0;

    /* rotation R, rows ex, ey, ez */
    const double cx = dx / L, cy = dy / L, cz = dz / L;
    const double D = std::sqrt(cx * cx + cy * cy);
    double ey1 = 0.0, ey2 = 1.0;
    if (D >= 1e-7) {
        ey1 = -cy / D;
        ey2 = cx / D;
    }
    const double R[9] = {cx, cy, cz, ey1, ey2, 0.0, -cz * ey2, cz * ey1, cx * ey2 - cy * ey1};

    /* local stiffness, upper triangle, then mirrored */
    const double L2 = L * L, L3 = L2 * L;
    k[0 * 12 + 0] = EA / L;
    k[6 * 12 + 6] = EA / L;
    k[0 * 12 + 6] = -(EA / L);
    k[1 * 12 + 1] = (EIz * 12) / L3;
    k[7 * 12 + 7] = (EIz * 12) / L3;
    k[1 * 12 + 7] = -((EIz * 12) / L3);
    k[1 * 12 + 5] = (EIz * 6) / L2;
    k[1 * 12 + 11] = (EIz * 6) / L2;
    k[5 * 12 + 7] = -((EIz * 6) / L2);
    k[7 * 12 + 11] = -((EIz * 6) / L2);
    k[5 * 12 + 5] = (EIz * 4) / L;
    k[11 * 12 + 11] = (EIz * 4) / L;
    k[5 * 12 + 11] = (EIz * 2) / L;
    k[2 * 12 + 2] = (EIy * 12) / L3;
    k[8 * 12 + 8] = (EIy * 12) / L3;
    k[2 * 12 + 8] = -((EIy * 12) / L3);
    k[2 * 12 + 4] = -((EIy * 6) / L2);
    k[2 * 12 + 10] = -((EIy * 6) / L2);
    k[4 * 12 + 8] = (EIy * 6) / L2;
    k[8 * 12 + 10] = (EIy * 6) / L2;
    k[4 * 12 + 4] = (EIy * 4) / L;
    k[10 * 12 + 10] = (EIy * 4) / L;
    k[4 * 12 + 10] = (EIy * 2) / L;
    k[3 * 12 + 3] = GIt / L;
    k[9 * 12 + 9] = GIt / L;
    k[3 * 12 + 9] = -(GIt / L);
    for (int i = 0; i < 11; i++)
        for (int j = i + 1; j < 12; j++)
            k[j * 12 + i] = k[i * 12 + j];

    /* T: R in each of the four diagonal blocks */
    for (int blk = 0; blk < 12; blk += 3)
        for (int i = 0; i < 3; i++)
            for (int j = 0; j < 3; j++)
                T[(blk + i) * 12 + blk + j] = R[i * 3 + j];

    dense_product(k, T, W, 12, 12, 12);
    for (int i = 0; i < 12; i++)
        for (int j = 0; j < 12; j++)
            Tt[i * 12 + j] = T[j * 12 + i];
    dense_product(Tt, W, ke, 12, 12, 12);
    return 1;
}
