/* The LAPACK and BLAS routines the projected problem is solved with, as the
 * Fortran libraries export them (hidden string lengths last). LAPACK's
 * integers are 32 bits (Octave, the system's LAPACK) unless
 * TORVAK_LAPACK_ILP64 is defined (MATLAB's mwlapack takes 64-bit ones). */
#ifndef TORVAK_LANCZOS_LAPACK_CALLS_H
#define TORVAK_LANCZOS_LAPACK_CALLS_H

#include <cstddef>
#include <cstdint>

namespace torvak {

#if defined(TORVAK_LAPACK_ILP64)
// The width must match the library that is linked: integers go by address, so a 64-bit LAPACK
// handed 32-bit variables would read and write past them.
typedef int64_t lapack_int;
#else
typedef int32_t lapack_int;
#endif

extern "C" {
// C linkage keeps the names unmangled, as the Fortran symbols need. Arguments go by address, while
// the string lengths at the end go by value, in the order of their strings.
lapack_int ilaenv_(const lapack_int *question, const char *name, const char *opts,
                   const lapack_int *n1, const lapack_int *n2, const lapack_int *n3,
                   const lapack_int *n4, size_t name_length, size_t opts_length);
double dlamch_(const char *cmach, size_t cmach_length);
// The array work is read only for the one and infinity norms; the largest entry and the Frobenius
// norm need none.
double dlansy_(const char *norm, const char *uplo, const lapack_int *n, const double *a,
               const lapack_int *lda, double *work, size_t norm_length, size_t uplo_length);
// Reduces only nb rows and columns and leaves the rest of the matrix stale. The vectors V in a and
// the array w are what the update A − V·Wᵀ − W·Vᵀ of that rest needs before the next panel.
void dlatrd_(const char *uplo, const lapack_int *n, const lapack_int *nb, double *a,
             const lapack_int *lda, double *e, double *tau, double *w, const lapack_int *ldw,
             size_t uplo_length);
// With alpha −1 and beta 1 this is the update that follows a dlatrd panel; only the triangle named
// by uplo is touched.
void dsyr2k_(const char *uplo, const char *trans, const lapack_int *n, const lapack_int *k,
             const double *alpha, const double *a, const lapack_int *lda, const double *b,
             const lapack_int *ldb, const double *beta, double *c, const lapack_int *ldc,
             size_t uplo_length, size_t trans_length);
// The unblocked reduction, suited to a last part too small for panels.
void dsytd2_(const char *uplo, const lapack_int *n, double *a, const lapack_int *lda, double *d,
             double *e, double *tau, lapack_int *info, size_t uplo_length);
// MRRR on a tridiagonal matrix. It overwrites d and e, so a caller that needs them afterwards must
// pass copies. Indices il to iu count from 1 in ascending order: the 10 largest of 100 are 91 to
// 100.
void dstemr_(const char *jobz, const char *range, const lapack_int *n, double *d, double *e,
             const double *vl, const double *vu, const lapack_int *il, const lapack_int *iu,
             lapack_int *m, double *w, double *z, const lapack_int *ldz, const lapack_int *nzc,
             lapack_int *isuppz, lapack_int *tryrac, double *work, const lapack_int *lwork,
             lapack_int *iwork, const lapack_int *liwork, lapack_int *info, size_t jobz_length,
             size_t range_length);
// Bisection for eigenvalues alone. With order 'B' they come grouped by split-off block, ascending
// within each, which is the order dstein expects; with 'E' they ascend over the whole matrix.
void dstebz_(const char *range, const char *order, const lapack_int *n, const double *vl,
             const double *vu, const lapack_int *il, const lapack_int *iu, const double *abstol,
             const double *d, const double *e, lapack_int *m, lapack_int *nsplit, double *w,
             lapack_int *iblock, lapack_int *isplit, double *work, lapack_int *iwork,
             lapack_int *info, size_t range_length, size_t order_length);
// Inverse iteration for the eigenvalues in w, using iblock and isplit as dstebz left them. A
// positive info is the number of vectors that did not converge, their indices being in ifail.
void dstein_(const lapack_int *n, const double *d, const double *e, const lapack_int *m,
             const double *w, const lapack_int *iblock, const lapack_int *isplit, double *z,
             const lapack_int *ldz, double *work, lapack_int *iwork, lapack_int *ifail,
             lapack_int *info);
// Applies Q from the reflectors in a and tau without forming it. The side and uplo must fit the
// reduction: Q has order m from the left and n from the right.
void dormtr_(const char *side, const char *uplo, const char *trans, const lapack_int *m,
             const lapack_int *n, const double *a, const lapack_int *lda, const double *tau,
             double *c, const lapack_int *ldc, double *work, const lapack_int *lwork,
             lapack_int *info, size_t side_length, size_t uplo_length, size_t trans_length);
// Builds the triangular T with which k reflectors act as one, I − V·T·Vᵀ; dlarfb then applies that
// product. Both calls must be given the same direct and storev, or T does not belong to V.
void dlarft_(const char *direct, const char *storev, const lapack_int *n, const lapack_int *k,
             const double *v, const lapack_int *ldv, const double *tau, double *t,
             const lapack_int *ldt, size_t direct_length, size_t storev_length);
void dlarfb_(const char *side, const char *trans, const char *direct, const char *storev,
             const lapack_int *m, const lapack_int *n, const lapack_int *k, const double *v,
             const lapack_int *ldv, const double *t, const lapack_int *ldt, double *c,
             const lapack_int *ldc, double *work, const lapack_int *ldwork, size_t side_length,
             size_t trans_length, size_t direct_length, size_t storev_length);
// The whole driver in a single call, during which no poll can be asked. It destroys the triangle
// of a that it reads.
void dsyevr_(const char *jobz, const char *range, const char *uplo, const lapack_int *n,
             double *a, const lapack_int *lda, const double *vl, const double *vu,
             const lapack_int *il, const lapack_int *iu, const double *abstol, lapack_int *m,
             double *w, double *z, const lapack_int *ldz, lapack_int *isuppz, double *work,
             const lapack_int *lwork, lapack_int *iwork, const lapack_int *liwork,
             lapack_int *info, size_t jobz_length, size_t range_length, size_t uplo_length);
}

/* LAPACK's tuning answer to question (1 block size, 2 least block size, 3
 * crossover, 10 IEEE arithmetic) for routine name with options opts and
 * the problem dimensions n1 … n4, as its drivers ask it. */
inline lapack_int lapack_tuning(lapack_int question, const char *name, const char *opts,
                                lapack_int n1, lapack_int n2, lapack_int n3, lapack_int n4)
{
    // Fortran strings have no terminator, so the lengths are counted here and exclude it: "DSYTRD"
    // gives 6, "L" gives 1 and an empty opts gives 0.
    size_t name_length = 0, opts_length = 0;
    while (name[name_length] != '\0')
        name_length++;
    while (opts[opts_length] != '\0')
        opts_length++;
    // The parameters are taken by value so that callers can pass constants, and their local copies
    // supply the addresses Fortran wants. LAPACK's own drivers pass −1 for a dimension that does
    // not apply.
    return ilaenv_(&question, name, opts, &n1, &n2, &n3, &n4, name_length, opts_length);
}

} // namespace torvak

#endif
