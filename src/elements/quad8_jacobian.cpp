/* Jacobian of the eight-node quadrilateral's map at one point.
 *   dNa, dNb  the shape functions' derivatives there (quad8_derivatives)
 *   X, Y      the eight node coordinates
 *   J         out: J11 = Σ dNa·X, J12 = Σ dNa·Y, J21 = Σ dNb·X, J22 = Σ dNb·Y,
 *             each summed over the nodes in order
 * Returns det J = J11·J22 − J12·J21, with its sign. */
#include "elements.h"

namespace torvak {

double quad8_jacobian(const double *dNa, const double *dNb, const double *X, const double *Y,
                      double *J)
{
    double J11 = 0.0, J12 = 0.0, J21 = 0.0, J22 = 0.0;
    for (int32_t k = 0; k < 8; k++) {
        J11 = J11 + dNa[k] * X[k];
        J12 = J12 + dNa[k] * Y[k];
        J21 = J21 + dNb[k] * X[k];
        J22 = J22 + dNb[k] * Y[k];
    }
    J[0] = J11;
    J[1] = J12;
    J[2] = J21;
    J[3] = J22;
    return J11 * J22 - J12 * J21;
}

} // namespace torvak
