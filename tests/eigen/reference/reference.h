/* The solver's routines in their literal form: one row sum at a time, one
 * vector after the other, every M-inner product formed afresh. They fix the
 * arithmetic of every result; the fast routines of src/eigen/ are compared
 * with them byte for byte. Same arguments as the routines of eigen/eigen.h. */
#ifndef TORVAK_TESTS_EIGEN_REFERENCE_H
#define TORVAK_TESTS_EIGEN_REFERENCE_H

#include <cstdint>

int32_t reference_band_cholesky(double *a, int32_t n, int32_t hbw, double ratio);
void reference_band_substitute(const double *u, const double *b, double *x, int32_t n,
                               int32_t hbw, int32_t m);
void reference_band_block_product(const double *a, const double *x, double *y, int32_t n,
                                  int32_t hbw, int32_t m);
double reference_band_row_sum(const double *a, const double *x, int32_t n, int32_t hbw,
                              int32_t m, int32_t i, int32_t k);
double reference_band_norm1(const double *a, int32_t n, int32_t hbw);
double reference_m_inner_product(const double *x, const double *a, int32_t n, int32_t hbw,
                                 int32_t m, int32_t k, int32_t j);
void reference_m_gram_schmidt(double *X, const double *M, double *R, int32_t n,
                              int32_t hbw_m, int32_t *count);
int32_t reference_inverse_iteration(const double *K, const double *M, int32_t n,
                                    int32_t hbw_k, int32_t hbw_m, int32_t neig,
                                    int32_t *iteration, double tolerance, int32_t *nconv,
                                    double *lambda, double *modes);

#endif
