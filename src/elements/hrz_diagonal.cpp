/* HRZ lumping of a scalar mass: the diagonal of the consistent matrix scaled
 * so that it sums to the element's mass. Unlike row sums it gives no zero or
 * negative node masses on the six-node triangle and the eight-node
 * quadrilateral, whose corner rows sum to 0 and to a negative value.
 *   m      consistent scalar mass, n × n row-major
 *   n      order
 *   total  the element's mass
 *   d      out: n × n row-major, the lumped diagonal, zeros elsewhere; all
 *          zero when the diagonal of m sums to 0 (an element of no area) */
#include "elements.h"

namespace torvak {

void hrz_diagonal(const double *m, int32_t n, double total, double *d)
{
    double sum = 0.0;
    for (int32_t i = 0; i < n; i++)
        sum = sum + m[i * n + i];
    const double scale = sum != 0.0 ? total / sum : 0.0;
    for (int32_t i = 0; i < n * n; i++)
        d[i] = 0.0;
    for (int32_t i = 0; i < n; i++)
        d[i * n + i] = m[i * n + i] * scale;
}

} // namespace torvak
