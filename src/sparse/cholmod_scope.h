/* CHOLMOD under the module's allocator (internal to the sparse layer). */
#ifndef TORVAK_SPARSE_CHOLMOD_SCOPE_H
#define TORVAK_SPARSE_CHOLMOD_SCOPE_H

#ifdef TORVAK_CHOLMOD
#include <cholmod.h>

#include <cstdint>

#include "sparse.h"

namespace torvak {

/* While one lives, SuiteSparse allocates through zero_alloc (so the
 * memory-failure seam and the live-block count cover it) and prints
 * nothing; it restores the host's functions when it ends. SuiteSparse keeps
 * these in one process-wide struct, which the host's own sparse code uses
 * too: only the host's thread makes CHOLMOD calls, and every block taken
 * inside a scope is released inside one. */
class cholmod_scope {
public:
    cholmod_scope();
    ~cholmod_scope();
    cholmod_scope(const cholmod_scope &) = delete;
    cholmod_scope &operator=(const cholmod_scope &) = delete;

private:
    SuiteSparse_config_struct saved;
};

/* A view of the upper triangle as CHOLMOD's symmetric matrix (stype 1,
 * 64-bit indices), sharing the arrays: CHOLMOD only reads it. */
cholmod_sparse cholmod_upper(int64_t n, const int64_t *colptr, const int64_t *rowidx,
                             const double *values);

/* The state behind the API's sparse_factor: CHOLMOD's symbolic supernodal
 * factor (its ordering Perm and supernodes super, pi, px, s, xsize), and
 * the module's numeric factor in that layout: x the values of L (unit
 * diagonal; the diagonal places hold D), d the pivots, factor order. */
struct sparse_factor {
    cholmod_common c;
    cholmod_factor *L;
    int64_t n;
    double *x;         /* factor_values(f) values, NULL until factorised */
    double *d;         /* n pivots */
    int32_t factored;  /* 1 when x and d hold an accepted factor of K */
    double *work;      /* the permuted block of sparse_solve */
    int64_t work_size; /* doubles it holds */
};

/* Values of the supernodal layout (xsize). */
int64_t factor_values(const sparse_factor *f);

/* L·D·Lᵀ of P·(K − σ·M)·Pᵀ (M NULL: of K) on the supernodes of f, without
 * pivoting (supernodal_ldl.cpp).
 *   x      out: factor_values(f) values, cleared by the caller
 *   d      out: n pivots, factor order
 *   scale  NULL, or out: n sums of magnitudes of the rows of the matrix,
 *          cleared by the caller
 * A pivot that is zero makes the columns after it infinite or NaN; the
 * callers' tests stop at the first one. Returns 1, 0 when the interrupt
 * poll said stop, −1 when out of memory. */
int32_t supernodal_ldl(const sparse_factor *f, const csc_view &K, const csc_view *M,
                       double sigma, double *x, double *d, double *scale);

} // namespace torvak

#endif
#endif
