/* The eight serendipity shape functions at (a, b), nodes as in
 * quad8_derivatives: corners (1, 1), (1, −1), (−1, 1), (−1, −1), then the
 * mid-sides of a = 1, a = −1, b = 1, b = −1.
 *   a, b  natural coordinates
 *   N     out: eight values */
#include "elements.h"

namespace torvak {

void quad8_shape(double a, double b, double *N)
{
    N[0] = 0.25 * (1 + a) * (1 + b) * (a + b - 1);
    N[1] = 0.25 * (1 + a) * (1 - b) * (a - b - 1);
    N[2] = 0.25 * (1 - a) * (1 + b) * (b - a - 1);
    N[3] = 0.25 * (1 - a) * (1 - b) * (-a - b - 1);
    N[4] = 0.5 * (1 + a) * (1 - b * b);
    N[5] = 0.5 * (1 - a) * (1 - b * b);
    N[6] = 0.5 * (1 + b) * (1 - a * a);
    N[7] = 0.5 * (1 - b) * (1 - a * a);
}

} // namespace torvak
