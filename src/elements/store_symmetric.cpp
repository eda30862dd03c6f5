/* Symmetric matrix from its upper triangle.
 *
 *   u      the upper triangle, row by row: order·(order + 1)/2 values
 *   order  order of the matrix
 *   a      out: order × order row-major, both triangles written */
#include "elements.h"

namespace torvak {

void store_symmetric(const double *u, int32_t order, double *a)
{
    int32_t k = 0;
    for (int32_t i = 0; i < order; i++) {
        for (int32_t j = i; j < order; j++) {
            a[i * order + j] = u[k];
            a[j * order + i] = u[k];
            k++;
        }
    }
}

} // namespace torvak
