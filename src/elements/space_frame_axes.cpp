/* Local axes of a space frame member and the turn of a local member matrix
 * into global directions; shared by the stiffness and the mass of type 120.
 *
 * space_frame_axes
 *   d  the three components of xb − xa;  L  the member length
 *   R  out: 3 × 3 row-major, rows ex, ey, ez. ex runs along the member;
 *      ey = global z × ex normalised, or the global y axis when the
 *      horizontal projection D of ex is below vertical_tolerance; ez = ex × ey.
 *
 * space_frame_to_global
 *   R  the axes as above;  k  local 12 × 12 matrix, both triangles
 *   a  out: Tᵀ·k·T, T block-diagonal with R in each of its four blocks */
#include <cmath>

#include "elements.h"

namespace torvak {

static constexpr int32_t nd = 12; /* two nodes of six DOFs */

void space_frame_axes(const double *d, double L, double *R)
{
    const double cx = d[0] / L, cy = d[1] / L, cz = d[2] / L;
    const double D = std::sqrt(cx * cx + cy * cy);
    double ey1 = 0.0, ey2 = 1.0;
    if (D >= vertical_tolerance) {
        ey1 = -cy / D;
        ey2 = cx / D;
    }
    const double r[9] = {cx, cy, cz, ey1, ey2, 0.0, -cz * ey2, cz * ey1, cx * ey2 - cy * ey1};
    for (int32_t i = 0; i < 9; i++)
        R[i] = r[i];
}

void space_frame_to_global(const double *R, const double *k, double *a)
{
    double T[nd * nd], W[nd * nd], Tt[nd * nd];
    for (int32_t i = 0; i < nd * nd; i++)
        T[i] = 0.0;
    for (int32_t blk = 0; blk < nd; blk += 3)
        for (int32_t i = 0; i < 3; i++)
            for (int32_t j = 0; j < 3; j++)
                T[(blk + i) * nd + blk + j] = R[i * 3 + j];

    dense_product(k, T, W, nd, nd, nd);
    for (int32_t i = 0; i < nd; i++)
        for (int32_t j = 0; j < nd; j++)
            Tt[i * nd + j] = T[j * nd + i];
    dense_product(Tt, W, a, nd, nd, nd);
}

} // namespace torvak
