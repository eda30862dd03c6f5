/* Eliminates every supported DOF from K and M in place and returns nred,
 * the order of the reduced matrices held in their leading rows.
 *   K, M           band matrices of order n = nnode·ndof, row stride hbw
 *   hbw            half bandwidth
 *   support_codes  per node the ascending decimal digits of its supported
 *                  1-based DOFs (13: DOFs 1 and 3); 0 or less: free
 *   nnode, ndof    nodes and DOFs per node
 * Digits are taken from the least significant, so within a node the higher
 * DOF goes first and the lower keeps its index. Earlier nodes' removals
 * (before) shift the current node's DOFs down. A digit above ndof is skipped
 * and not counted. Each removal moves the rows below it; the interrupt poll
 * is asked every interrupt_work values moved, and when it says stop the
 * removals end there (K and M then are of no further use). */
#include "band.h"

#include "base/base.h"

int32_t apply_supports(double *K, double *M, int32_t hbw, const int32_t *support_codes,
                       int32_t nnode, int32_t ndof)
{
    int32_t n = nnode * ndof;
    int32_t nred = n;
    int32_t before = 0;
    int64_t moved = 0;
    for (int32_t k = 0; k < nnode; k++) {
        int32_t c = support_codes[k];
        int32_t here = 0;
        while (c > 0) {
            int32_t d = c % 10;
            c = c / 10;
            if (d <= ndof) {
                moved += static_cast<int64_t>(n) * hbw;
                if (moved >= interrupt_work) {
                    moved = 0;
                    if (interrupt_requested())
                        return nred;
                }
                remove_dof(K, M, n, hbw, k * ndof - before + d - 1);
                nred -= 1;
                here += 1;
            }
        }
        before += here;
    }
    return nred;
}
