/* Derivatives of the eight serendipity shape functions at (a, b).
 * Nodes: corners (1, 1), (1, −1), (−1, 1), (−1, −1), then the mid-sides of
 * a = 1, a = −1, b = 1, b = −1.
 *   a, b      natural coordinates
 *   dNa, dNb  out: ∂Nk/∂a and ∂Nk/∂b, eight values each */
#include "elements.h"

namespace torvak {

void quad8_derivatives(double a, double b, double *dNa, double *dNb)
{
    dNa[0] = 0.25 * (1 + b) * (2 * a + b);
    dNb[0] = 0.25 * (1 + a) * (a + 2 * b);
    dNa[1] = 0.25 * (1 - b) * (2 * a - b);
    dNb[1] = 0.25 * (1 + a) * (2 * b - a);
    dNa[2] = 0.25 * (1 + b) * (2 * a - b);
    dNb[2] = 0.25 * (1 - a) * (2 * b - a);
    dNa[3] = 0.25 * (1 - b) * (2 * a + b);
    dNb[3] = 0.25 * (1 - a) * (a + 2 * b);
    dNa[4] = 0.5 * (1 - b * b);
    dNb[4] = -b * (1 + a);
    dNa[5] = -0.5 * (1 - b * b);
    dNb[5] = -b * (1 - a);
    dNa[6] = -a * (1 + b);
    dNb[6] = 0.5 * (1 - a * a);
    dNa[7] = -a * (1 - b);
    dNb[7] = -0.5 * (1 - a * a);
}

} // namespace torvak
