/* Z := Q·Z for the Q of tridiagonal_reduce (LAPACK's dormtr, side 'L',
 * lower triangle, no transpose), with its results to the bit: Q's
 * reflectors in blocks of nb from the last block to the first, each block
 * formed once by dlarft and applied by dlarfb, as dormqr applies them. The
 * columns of Z are independent under these products, so a block is
 * applied to chunks of columns of about chunk_work multiply-adds each,
 * and the caller's interrupt meter is advanced after every chunk (about
 * 5 s at order 2400 and 1200 columns with the reference BLAS). Where
 * dormqr would not take the blocked path (small orders, short work) the
 * whole product is left to dormtr itself.
 *   n      order of Q, ≥ 1
 *   m      columns of Z
 *   a      the reflectors as tridiagonal_reduce left them (leading
 *          dimension lda)
 *   tau    their scalar factors (n − 1)
 *   z      n × m, leading dimension ldz: overwritten with Q·Z
 *   work   lwork doubles, given as dormtr would be given them: at least m
 *   meter  the caller's interrupt meter (NULL: never stopped)
 * Returns 1, 0 when LAPACK refuses its arguments, or −1 when the poll said
 * stop (Z is then partly transformed). */
#include "lanczos.h"

#include "base/base.h"
#include "lapack_calls.h"

namespace torvak {

int32_t reduction_apply(int32_t n, int32_t m, const double *a, int32_t lda, const double *tau,
                        double *z, int32_t ldz, double *work, int64_t lwork, int64_t *meter)
{
    if (n <= 1 || m <= 0)
        return 1;
    /* dormtr works on the last n − 1 rows with the n − 1 reflectors held
     * below the subdiagonal, through dormqr. */
    const lapack_int rows = n - 1, cols = m, count = n - 1, lead = lda, lead_z = ldz;
    const double *v = a + 1;
    double *c = z + 1;
    const lapack_int max_block = 64, ldt = max_block + 1;
    lapack_int nb = lapack_tuning(1, "DORMQR", "LN", rows, cols, count, -1);
    if (nb > max_block)
        nb = max_block;
    /* dormqr shrinks nb when lwork falls short of its optimum (m·nb plus
     * the triangular factor, whose size differs between LAPACK versions:
     * the larger is asked here). */
    const bool blocked = nb >= 2 && nb < count &&
                         lwork >= static_cast<int64_t>(cols) * nb + int64_t(ldt) * max_block;
    if (!blocked) {
        const lapack_int wl = static_cast<lapack_int>(lwork);
        lapack_int info = 0;
        const lapack_int order = n;
        dormtr_("L", "L", "N", &order, &cols, a, &lead, tau, z, &lead_z, work, &wl, &info, 1, 1,
                1);
        if (meter != nullptr && interrupt_after(meter, int64_t(n) * n * m))
            return -1;
        return info == 0 ? 1 : 0;
    }
    double *t = work;
    double *w = work + int64_t(ldt) * max_block;
    for (lapack_int i = ((count - 1) / nb) * nb; i >= 0; i -= nb) {
        const lapack_int ib = count - i < nb ? count - i : nb;
        const lapack_int length = rows - i;
        const double *block = v + i + static_cast<int64_t>(i) * lda;
        dlarft_("F", "C", &length, &ib, block, &lead, tau + i, t, &ldt, 1, 1);
        const int64_t width = items_in_work(2 * int64_t(length) * ib, chunk_work());
        for (lapack_int j = 0; j < cols;) {
            const lapack_int part =
                static_cast<lapack_int>(cols - j < width ? cols - j : width);
            dlarfb_("L", "N", "F", "C", &length, &part, &ib, block, &lead, t, &ldt,
                    c + i + static_cast<int64_t>(j) * ldz, &lead_z, w, &part, 1, 1, 1, 1);
            j += part;
            if (meter != nullptr && interrupt_after(meter, 2 * int64_t(length) * ib * part))
                return -1;
        }
    }
    return 1;
}

} // namespace torvak
