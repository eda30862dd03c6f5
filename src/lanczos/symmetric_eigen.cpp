/* The largest eigenvalues of the projected matrix and their vectors, in the
 * steps of LAPACK's dsyevr for an index range and with its results to the
 * bit: scaling into the safe range, the reduction to tridiagonal form
 * (tridiagonal_reduce), all eigenpairs of the tridiagonal matrix by dstemr
 * when all are wanted, else bisection (dstebz) and inverse iteration
 * (dstein) for the wanted ones, the back-transformation
 * (reduction_apply), the eigenvalues scaled back and sorted. Taken apart so
 * that the interrupt poll can be asked between and inside the steps; only
 * dlatrd's panel, dstemr, dstebz and dstein run without a question.
 *   k      order
 *   a      k × k column-major (leading dimension lda), the lower triangle
 *          read and overwritten
 *   count  how many of the largest are wanted, 1 … k
 *   w      out: the count eigenvalues, ascending
 *   z      out: their orthonormal eigenvectors, column j for w[j], leading
 *          dimension ldz; distinct from a
 *   meter  the caller's interrupt meter (NULL: never stopped) */
#include "lanczos.h"

#include <cfloat>
#include <cmath>
#include <cstddef>

#include "base/base.h"
#include "lapack_calls.h"

namespace torvak {

int32_t symmetric_eigen_top(int32_t k, double *a, int32_t lda, int32_t count, double *w,
                            double *z, int32_t ldz, int64_t *meter)
{
    if (k < 1 || count < 1)
        return 1;
    if (k == 1) {
        w[0] = a[0];
        z[0] = 1.0;
        return 1;
    }
    const lapack_int order = k, lead = lda, lead_z = ldz, first = k - count + 1, last = k;
    /* The work dsyevr was given: 26·k doubles and 10·k integers at least,
     * and room for the blocked reduction. Its parts: the reflectors'
     * factors, the tridiagonal matrix and a copy of it, then free work. */
    const lapack_int lwork = 26 * order + 64 * order, liwork = 10 * order;
    const int64_t integers = (liwork + 2 * static_cast<int64_t>(k)) * sizeof(lapack_int);
    double *work = static_cast<double *>(
        zero_alloc(lwork + (integers + sizeof(double) - 1) / sizeof(double), sizeof(double)));
    if (work == nullptr)
        return 0;
    lapack_int *iwork = reinterpret_cast<lapack_int *>(work + lwork);
    lapack_int *isuppz = iwork + liwork;
    double *tau = work, *d = work + k, *e = work + 2 * int64_t(k), *dd = work + 3 * int64_t(k),
           *ee = work + 4 * int64_t(k), *free_work = work + 5 * int64_t(k);
    const int64_t free_length = lwork - 5 * int64_t(k);
    const int64_t back_length = lwork - 2 * int64_t(k); /* from e on */

    /* Scaled into [rmin, rmax] when the largest entry lies outside. */
    const double safmin = dlamch_("Safe minimum", 12), eps = dlamch_("Precision", 9);
    const double smlnum = safmin / eps, bignum = 1.0 / smlnum;
    const double rmin = std::sqrt(smlnum);
    const double rmax = std::fmin(std::sqrt(bignum), 1.0 / std::sqrt(std::sqrt(safmin)));
    const double abstol = DBL_MIN, none = 0.0;
    double abstll = abstol, sigma = 1.0;
    const double anrm = dlansy_("M", "L", &order, a, &lead, free_work, 1, 1);
    bool scaled = false;
    if (anrm > 0.0 && anrm < rmin) {
        scaled = true;
        sigma = rmin / anrm;
    } else if (anrm > rmax) {
        scaled = true;
        sigma = rmax / anrm;
    }
    if (scaled) {
        for (int32_t j = 0; j < k; j++)
            for (int32_t i = j; i < k; i++)
                a[i + static_cast<int64_t>(j) * lda] =
                    sigma * a[i + static_cast<int64_t>(j) * lda];
        abstll = abstol * sigma;
    }

    int32_t status = 1;
    lapack_int found = 0, info = 0;
    if (!tridiagonal_reduce(k, a, lda, d, e, tau, free_work, free_length, meter)) {
        status = -1;
    } else {
        bool done = false;
        if (first == 1 && last == order && lapack_tuning(10, "DSYEVR", "N", 1, 2, 3, 4) == 1) {
            for (int32_t i = 0; i < k - 1; i++)
                ee[i] = e[i];
            for (int32_t i = 0; i < k; i++)
                dd[i] = d[i];
            lapack_int tryrac = abstol <= 2.0 * order * eps ? 1 : 0;
            const lapack_int fl = static_cast<lapack_int>(free_length);
            dstemr_("V", "A", &order, dd, ee, &none, &none, &first, &last, &found, w, z,
                    &lead_z, &order, isuppz, &tryrac, free_work, &fl, iwork, &liwork, &info, 1,
                    1);
            if (info == 0) {
                found = order;
                done = true;
                status = reduction_apply(k, found, a, lda, tau, z, ldz, e, back_length, meter);
            }
            info = 0;
        }
        if (!done) {
            lapack_int nsplit = 0;
            lapack_int *iblock = iwork, *isplit = iwork + k, *ifail = iwork + 2 * int64_t(k),
                       *iw = iwork + 3 * int64_t(k);
            dstebz_("I", "B", &order, &none, &none, &first, &last, &abstll, d, e, &found,
                    &nsplit, w, iblock, isplit, free_work, iw, &info, 1, 1);
            if (meter != nullptr && interrupt_after(meter, 64 * int64_t(k) * count))
                status = -1;
            if (status == 1 && info == 0) {
                dstein_(&order, d, e, &found, w, iblock, isplit, z, &lead_z, free_work, iw,
                        ifail, &info);
                if (meter != nullptr && interrupt_after(meter, 4 * int64_t(k) * count))
                    status = -1;
            }
            if (status == 1 && info == 0)
                status = reduction_apply(k, found, a, lda, tau, z, ldz, e, back_length, meter);
        }
    }
    if (status == 1 && (info != 0 || found != count))
        status = 0;
    if (status == 1) {
        if (scaled) {
            const double back = 1.0 / sigma;
            for (lapack_int i = 0; i < found; i++)
                w[i] = back * w[i];
        }
        /* Ascending, by selection as dsyevr sorts (dstein's blocks may
         * leave them out of order). */
        for (lapack_int j = 0; j + 1 < found; j++) {
            lapack_int pick = -1;
            double least = w[j];
            for (lapack_int jj = j + 1; jj < found; jj++)
                if (w[jj] < least) {
                    pick = jj;
                    least = w[jj];
                }
            if (pick >= 0) {
                w[pick] = w[j];
                w[j] = least;
                double *zp = z + static_cast<int64_t>(pick) * ldz, *zj = z + int64_t(j) * ldz;
                for (int32_t i = 0; i < k; i++) {
                    const double t = zp[i];
                    zp[i] = zj[i];
                    zj[i] = t;
                }
            }
        }
    }
    zero_free(work);
    return status;
}

} // namespace torvak
