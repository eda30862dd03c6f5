/* Reduction of a symmetric matrix to tridiagonal form, Qᵀ·A·Q = T, in the
 * steps of LAPACK's blocked reduction (dsytrd, lower triangle) and with its
 * results to the bit: panels of nb columns reduced by dlatrd, each followed
 * by the rank-2nb update of the rest by dsyr2k, the last columns by
 * dsytd2, with LAPACK's own block size and crossover. The caller's
 * interrupt meter is advanced after every panel and every update, so that
 * a large matrix (about 5 s at order 2400 with the reference BLAS) can be
 * stopped between them.
 *   n      order, ≥ 1
 *   a      n × n column-major, leading dimension lda; the lower triangle
 *          is read, and overwritten with the reflectors as dsytrd leaves
 *          them
 *   d      out: the diagonal of T (n)
 *   e      out: its subdiagonal (n − 1)
 *   tau    out: the reflectors' scalar factors (n − 1)
 *   work   lwork doubles (n·nb for the blocked steps; fewer make the panels
 *          narrower, as in dsytrd)
 *   meter  the caller's interrupt meter (NULL: never stopped)
 * Returns 1, or 0 when the poll said stop (a is then partly reduced). */
#include "lanczos.h"

#include "base/base.h"
#include "lapack_calls.h"

namespace torvak {

int32_t tridiagonal_reduce(int32_t n, double *a, int32_t lda, double *d, double *e, double *tau,
                           double *work, int64_t lwork, int64_t *meter)
{
    const lapack_int order = n, lead = lda;
    lapack_int nb = lapack_tuning(1, "DSYTRD", "L", order, -1, -1, -1);
    lapack_int nx = order;
    const lapack_int ldwork = order;
    if (nb > 1 && nb < order) {
        const lapack_int crossover = lapack_tuning(3, "DSYTRD", "L", order, -1, -1, -1);
        nx = crossover > nb ? crossover : nb;
        if (nx < order) {
            if (lwork < static_cast<int64_t>(ldwork) * nb) {
                const lapack_int fit = static_cast<lapack_int>(lwork / ldwork);
                nb = fit > 1 ? fit : 1;
                if (nb < lapack_tuning(2, "DSYTRD", "L", order, -1, -1, -1))
                    nx = order;
            }
        } else {
            nx = order;
        }
    } else {
        nb = 1;
    }
    const double one = 1.0, minus_one = -1.0;
    lapack_int i = 0;
    for (; i < order - nx; i += nb) {
        const lapack_int rows = order - i, rest = order - i - nb;
        double *panel = a + i + static_cast<int64_t>(i) * lda;
        dlatrd_("L", &rows, &nb, panel, &lead, e + i, tau + i, work, &ldwork, 1);
        if (meter != nullptr && interrupt_after(meter, int64_t(nb) * rows * rows))
            return 0;
        dsyr2k_("L", "N", &rest, &nb, &minus_one, panel + nb, &lead, work + nb, &ldwork, &one,
                a + (i + nb) + static_cast<int64_t>(i + nb) * lda, &lead, 1, 1);
        for (lapack_int j = i; j < i + nb; j++) {
            a[(j + 1) + static_cast<int64_t>(j) * lda] = e[j];
            d[j] = a[j + static_cast<int64_t>(j) * lda];
        }
        if (meter != nullptr && interrupt_after(meter, int64_t(nb) * rest * rest))
            return 0;
    }
    const lapack_int rows = order - i;
    lapack_int info = 0;
    dsytd2_("L", &rows, a + i + static_cast<int64_t>(i) * lda, &lead, d + i, e + i, tau + i,
            &info, 1);
    return 1;
}

} // namespace torvak
