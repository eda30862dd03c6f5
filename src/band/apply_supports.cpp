/* Eliminates every supported DOF from K and M in place and returns nred,
 * the order of the reduced matrices held in their leading rows.
 *   K, M           band matrices of order n = nnode·ndof, row stride hbw
 *   hbw            half bandwidth
 *   support_codes  per node the decimal digits of its supported 1-based
 *                  DOFs, each at most once (13: DOFs 1 and 3); 0 or less:
 *                  free; a digit above ndof (or 0) is skipped
 *   nnode, ndof    nodes and DOFs per node
 * One sweep over the rows, in ascending order: the row of each free DOF
 * keeps the entries of its band whose columns are free (or beyond the
 * order), in their order, and is filled up with zeros; it moves to the
 * row of its rank among the free DOFs, which lies at or above it, so no
 * row is overwritten before it has been read. Rows nred … n − 1 receive
 * copies of the last row. These are the bytes that removing the supported
 * DOFs one by one (each removal shifting the rows below it up and the
 * entries right of it left) leaves, at n·hbw values moved instead of one
 * such shift per support. The interrupt poll is asked every
 * interrupt_work values moved; when it says stop the sweep ends there (K
 * and M then are of no further use). */
#include "band.h"

#include "base/base.h"

namespace torvak {

/* Bit p set when DOF p (0-based) of a node with this code is supported. */
static uint32_t supported_mask(int32_t code, int32_t ndof)
{
    uint32_t mask = 0;
    for (int32_t c = code; c > 0; c = c / 10) {
        int32_t d = c % 10;
        if (d >= 1 && d <= ndof)
            mask |= uint32_t(1) << (d - 1);
    }
    return mask;
}

/* Row p (global DOF) of K and M, its supported columns left out, into row
 * i; n is the order, nnode the node count for the codes. */
static void compact_row(double *K, double *M, int64_t n, int32_t hbw,
                        const int32_t *support_codes, int32_t nnode, int32_t ndof, int64_t p,
                        int64_t i)
{
    double *kto = K + i * hbw, *mto = M + i * hbw;
    const double *kfrom = K + p * hbw, *mfrom = M + p * hbw;
    int64_t node = p / ndof;
    int32_t dof = static_cast<int32_t>(p % ndof);
    uint32_t mask = supported_mask(support_codes[node], ndof);
    int32_t kept = 0;
    for (int32_t o = 0; o < hbw; o++) {
        if (p + o >= n || ((mask >> dof) & 1u) == 0) {
            kto[kept] = kfrom[o];
            mto[kept] = mfrom[o];
            kept = kept + 1;
        }
        if (++dof == ndof) {
            dof = 0;
            node = node + 1;
            mask = node < nnode ? supported_mask(support_codes[node], ndof) : 0;
        }
    }
    for (int32_t o = kept; o < hbw; o++) {
        kto[o] = 0.0;
        mto[o] = 0.0;
    }
}

int32_t apply_supports(double *K, double *M, int32_t hbw, const int32_t *support_codes,
                       int32_t nnode, int32_t ndof)
{
    const int64_t n = static_cast<int64_t>(nnode) * ndof;
    int64_t nred = 0;
    int64_t moved = 0;
    for (int64_t p = 0; p < n; p++) {
        if ((supported_mask(support_codes[p / ndof], ndof) >> (p % ndof)) & 1u)
            continue;
        if (interrupt_after(&moved, 2 * static_cast<int64_t>(hbw)))
            return static_cast<int32_t>(nred);
        compact_row(K, M, n, hbw, support_codes, nnode, ndof, p, nred);
        nred = nred + 1;
    }
    /* What the shifts leave below the reduced rows: the last row, which no
     * shift overwrites. */
    for (int64_t r = nred; r < n - 1; r++)
        for (int32_t o = 0; o < hbw; o++) {
            K[r * hbw + o] = K[(n - 1) * hbw + o];
            M[r * hbw + o] = M[(n - 1) * hbw + o];
        }
    return static_cast<int32_t>(nred);
}

} // namespace torvak
