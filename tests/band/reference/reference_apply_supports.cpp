/* Eliminates every supported DOF from K and M by one remove_dof per DOF.
 * Digits are taken from the least significant, so within a node the higher
 * DOF goes first and the lower keeps its index; earlier nodes' removals
 * (before) shift the current node's DOFs down. A digit above ndof is
 * skipped. Each removal moves every row below it: s·n·hbw values for s
 * supports. */
#include "reference_supports.h"

int32_t reference_apply_supports(double *K, double *M, int32_t hbw, const int32_t *support_codes,
                                 int32_t nnode, int32_t ndof)
{
    int32_t n = nnode * ndof;
    int32_t nred = n;
    int32_t before = 0;
    for (int32_t k = 0; k < nnode; k++) {
        int32_t c = support_codes[k];
        int32_t here = 0;
        while (c > 0) {
            int32_t d = c % 10;
            c = c / 10;
            if (d <= ndof) {
                remove_dof(K, M, n, hbw, k * ndof - before + d - 1);
                nred -= 1;
                here += 1;
            }
        }
        before += here;
    }
    return nred;
}
