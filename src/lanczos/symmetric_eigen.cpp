/* The largest eigenvalues of the projected matrix and their vectors, by
 * LAPACK's dsyevr (relatively robust representations, for an index range
 * of eigenvalues: the reduction to tridiagonal form and count vectors, not
 * all k of them).
 *   k      order
 *   a      k × k column-major (leading dimension lda), the lower triangle
 *          read and overwritten
 *   count  how many of the largest are wanted, 1 … k
 *   w      out: the count eigenvalues, ascending
 *   z      out: their orthonormal eigenvectors, column j for w[j], leading
 *          dimension ldz; distinct from a
 * LAPACK's integers are 32 bits (Octave, the system's LAPACK) unless
 * TORVAK_LAPACK_ILP64 is defined (MATLAB's mwlapack takes 64-bit ones). */
#include "lanczos.h"

#include <cfloat>
#include <cstddef>

#include "base/base.h"

namespace torvak {

#if defined(TORVAK_LAPACK_ILP64)
typedef int64_t lapack_int;
#else
typedef int32_t lapack_int;
#endif

extern "C" void dsyevr_(const char *jobz, const char *range, const char *uplo,
                        const lapack_int *n, double *a, const lapack_int *lda, const double *vl,
                        const double *vu, const lapack_int *il, const lapack_int *iu,
                        const double *abstol, lapack_int *m, double *w, double *z,
                        const lapack_int *ldz, lapack_int *isuppz, double *work,
                        const lapack_int *lwork, lapack_int *iwork, const lapack_int *liwork,
                        lapack_int *info, size_t jobz_length, size_t range_length,
                        size_t uplo_length);
int32_t symmetric_eigen_top(int32_t k, double *a, int32_t lda, int32_t count, double *w,
                            double *z, int32_t ldz)
{
    if (k < 1 || count < 1)
        return 1;
    const lapack_int order = k, lead = lda, lead_z = ldz, first = k - count + 1, last = k;
    /* dsyevr asks for 26·k doubles and 10·k integers at least; its blocked
     * reduction runs best with (nb + 6)·k. */
    const lapack_int lwork = 26 * order + 64 * order, liwork = 10 * order;
    const int64_t integers = (liwork + 2 * static_cast<int64_t>(count)) * sizeof(lapack_int);
    double *work = static_cast<double *>(
        zero_alloc(lwork + (integers + sizeof(double) - 1) / sizeof(double), sizeof(double)));
    if (work == nullptr)
        return 0;
    lapack_int *iwork = reinterpret_cast<lapack_int *>(work + lwork);
    lapack_int *isuppz = iwork + liwork;
    const double none = 0.0, abstol = DBL_MIN;
    lapack_int found = 0, info = 0;
    dsyevr_("V", "I", "L", &order, a, &lead, &none, &none, &first, &last, &abstol, &found, w, z,
            &lead_z, isuppz, work, &lwork, iwork, &liwork, &info, 1, 1, 1);
    zero_free(work);
    return info == 0 && found == count ? 1 : 0;
}

} // namespace torvak
