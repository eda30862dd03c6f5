/* Spreads the reduced mode shapes in place over all DOFs, with a zero row at
 * every supported DOF.
 *   modes          block of m vectors, row stride m: on entry rows
 *                  0 … nred − 1, on return rows 0 … nnode·ndof − 1
 *   hbw            not read
 *   support_codes  the codes that apply_supports used
 *   nnode, ndof    nodes and DOFs per node
 *   nred           rows on entry
 *   m              vectors in the block
 * Rows are filled from the last to the first, so a source row is read before
 * it can be overwritten. The supported DOFs are met in descending order by
 * scanning the nodes downward and each code from its least significant
 * digit; a digit above ndof is skipped, as the elimination skips it. */
#include "band.h"

namespace torvak {

void expand_modes(double *modes, int32_t hbw, const int32_t *support_codes, int32_t nnode,
                  int32_t ndof, int32_t nred, int32_t m)
{
    (void)hbw;
    int64_t n = static_cast<int64_t>(nnode) * ndof;
    if (n == 0)
        return;
    int64_t src = static_cast<int64_t>(nred) - 1;
    bool have_pending = false;
    bool codes_left = true;
    int64_t pending = 0;
    int32_t c = 0;            /* digits of node cur not yet read */
    int32_t cur = 0;          /* node whose code is being read */
    int32_t scan = nnode - 1; /* next node to look at */
    for (int64_t i = n - 1; i >= 0; i--) {
        while (!have_pending && codes_left) {
            if (c > 0) {
                int32_t d = c % 10;
                c = c / 10;
                if (d <= ndof) {
                    pending = static_cast<int64_t>(cur) * ndof + d - 1;
                    have_pending = true;
                }
            } else {
                while (scan >= 0 && support_codes[scan] <= 0)
                    scan--;
                if (scan < 0) {
                    codes_left = false;
                } else {
                    cur = scan;
                    c = support_codes[scan];
                    scan--;
                }
            }
        }
        double *row = modes + i * m;
        if (have_pending && i == pending) {
            for (int32_t k = 0; k < m; k++)
                row[k] = 0.0;
            have_pending = false;
        } else {
            const double *from = modes + src * m;
            for (int32_t k = 0; k < m; k++)
                row[k] = from[k];
            src--;
        }
    }
}

} // namespace torvak
