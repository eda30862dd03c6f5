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

/* The state behind the API's sparse_factor. */
struct sparse_factor {
    cholmod_common c;
    cholmod_factor *L;
    int64_t n;
    double *work;       /* the permuted block of sparse_solve */
    int64_t work_size;  /* doubles it holds */
};

/* The pivots of an LDLᵀ factorisation of K − σ·M (M NULL: of K) in the
 * ordering of f (sparse_inertia.cpp): d[j] of factor column j, row[j] the
 * row of the matrix it belongs to, scale[i] the sum of magnitudes of row i
 * of the matrix; in a simplicial factorisation a zero pivot ends it, and
 * the pivots from there on are 0. Returns 1, 0 when the poll said stop, or
 * −1 when out of memory (p then empty). */
struct ldl_pivots {
    double *d = nullptr;
    int64_t *row = nullptr;
    double *scale = nullptr;
};
int32_t sparse_ldl_pivots(sparse_factor *f, const csc_view &K, const csc_view *M, double sigma,
                          ldl_pivots *p);
void ldl_pivots_free(ldl_pivots *p);
/* The same on the supernodes of a supernodal f (supernodal_ldl.cpp), which
 * sparse_ldl_pivots takes for it: 1, 0 when the poll said stop, −1 when out
 * of memory. */
int32_t supernodal_ldl_pivots(sparse_factor *f, const csc_view &K, const csc_view *M,
                              double sigma, ldl_pivots *p);

} // namespace torvak

#endif
#endif
