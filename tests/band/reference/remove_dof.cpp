/* Cuts row and column a out of the band matrices K and M in place.
 *   K, M   band matrices with row stride hbw, at least order rows
 *   order  rows below a, up to order − 1, move up by one; the last row keeps
 *          its old values
 *   hbw    half bandwidth
 *   a      0-based DOF to remove, in the current numbering
 * In each of the hbw − 1 rows above a the entries right of column a move one
 * place left and the last place, which stands for a column outside the band,
 * becomes 0. */
#include "reference_supports.h"

static void remove_from(double *A, int32_t order, int32_t hbw, int32_t a)
{
    for (int32_t i = 1; i < hbw; i++) {
        int64_t r = static_cast<int64_t>(a) - i;
        if (r < 0)
            break;
        double *row = A + r * hbw;
        for (int32_t o = i; o < hbw - 1; o++)
            row[o] = row[o + 1];
        row[hbw - 1] = 0.0;
    }
    for (int64_t t = static_cast<int64_t>(a) + 1; t < order; t++) {
        double *to = A + (t - 1) * hbw;
        const double *from = A + t * hbw;
        for (int32_t o = 0; o < hbw; o++)
            to[o] = from[o];
    }
}

void remove_dof(double *K, double *M, int32_t order, int32_t hbw, int32_t a)
{
    remove_from(K, order, hbw, a);
    remove_from(M, order, hbw, a);
}
