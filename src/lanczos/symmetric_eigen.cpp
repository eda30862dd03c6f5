/* The symmetric eigenproblem of the projected matrix, by LAPACK's dsyev.
 *   k    order
 *   a    k × k column-major (leading dimension lda), the lower triangle
 *        read; out: the orthonormal eigenvectors, column j for w[j]
 *   w    out: the k eigenvalues, ascending
 * LAPACK's integers are 32 bits (Octave, the system's LAPACK) unless
 * TORVAK_LAPACK_ILP64 is defined (MATLAB's mwlapack takes 64-bit ones). */
#include "lanczos.h"

#include <cstddef>

#include "base/base.h"

namespace torvak {

#if defined(TORVAK_LAPACK_ILP64)
typedef int64_t lapack_int;
#else
typedef int32_t lapack_int;
#endif

extern "C" void dsyev_(const char *jobz, const char *uplo, const lapack_int *n, double *a,
                       const lapack_int *lda, double *w, double *work, const lapack_int *lwork,
                       lapack_int *info, size_t jobz_length, size_t uplo_length);

int32_t symmetric_eigen(int32_t k, double *a, int32_t lda, double *w)
{
    const lapack_int order = k, lead = lda;
    lapack_int info = 0;
    if (k < 1)
        return 1;
    const lapack_int lwork = 3 * order + 64 * order; /* above dsyev's (nb + 2)·k */
    double *work = static_cast<double *>(zero_alloc(lwork, sizeof(double)));
    if (work == nullptr)
        return 0;
    dsyev_("V", "L", &order, a, &lead, w, work, &lwork, &info, 1, 1);
    zero_free(work);
    return info == 0 ? 1 : 0;
}

} // namespace torvak
