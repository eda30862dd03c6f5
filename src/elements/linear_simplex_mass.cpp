/* Mass of one scalar field on a linear simplex of n nodes (the bar, n = 2,
 * and the constant-strain triangle, n = 3), by the element's total mass m:
 *   consistent  m/(n(n + 1)) · (1 + δij): μL/6 · [2 1; 1 2], ρA/12 · [2 1 1; ...]
 *   lumped      m/n on the diagonal (the row sums of the consistent matrix)
 *   total  the element's mass m;  nodes  n;  kind  mass_lumped or consistent
 *   ms     out: n × n row-major, all entries written */
#include "elements.h"

namespace torvak {

void linear_simplex_mass(double total, int32_t nodes, int32_t kind, double *ms)
{
    double diag, off;
    if (kind == mass_lumped) {
        diag = total / nodes;
        off = 0.0;
    } else {
        diag = (2 * total) / (nodes * (nodes + 1));
        off = total / (nodes * (nodes + 1));
    }
    for (int32_t i = 0; i < nodes; i++)
        for (int32_t j = 0; j < nodes; j++)
            ms[i * nodes + j] = i == j ? diag : off;
}

} // namespace torvak
