/* Sparse storage of K and M for the Lanczos solver: both assembled straight
 * from the element matrices into compressed columns of their upper triangle
 * on one pattern (the node graph), the supports removed in place, products
 * with a block of vectors, and the Cholesky factor of K and the Sturm count
 * of K − σ·M through SuiteSparse's CHOLMOD (fill-reducing ordering,
 * supernodal factor). Sizes are 64 bits wide throughout; every array,
 * CHOLMOD's included, comes from zero_alloc. */
#ifndef TORVAK_SPARSE_H
#define TORVAK_SPARSE_H

#include <cstdint>

#include "band/band.h"

namespace torvak {

/* ---- storage ------------------------------------------------------------ */

/* A symmetric matrix of order n by its upper triangle in compressed columns:
 * the rows of column j are rowidx[colptr[j] … colptr[j + 1] − 1], ascending,
 * the diagonal the last of them, with their values. colptr NULL: a diagonal
 * matrix, values its n diagonal entries. Read only. */
struct csc_view {
    int64_t n;
    const int64_t *colptr;
    const int64_t *rowidx;
    const double *values;
};

/* K and M on one pattern (every column holds its diagonal). m is NULL once
 * M has been found diagonal: mdiag then holds its n diagonal entries. */
struct sparse_km {
    int64_t n;
    int64_t *colptr; /* n + 1 */
    int64_t *rowidx; /* colptr[n] */
    double *k, *m;   /* colptr[n] each */
    double *mdiag;   /* n, or NULL */
};
inline csc_view k_view(const sparse_km &a) { return {a.n, a.colptr, a.rowidx, a.k}; }
inline csc_view m_view(const sparse_km &a)
{
    return a.m != nullptr ? csc_view{a.n, a.colptr, a.rowidx, a.m}
                          : csc_view{a.n, nullptr, nullptr, a.mdiag};
}
void sparse_km_free(sparse_km *a);

/* The pattern of K and M for ndof DOFs per node over the node graph g: DOF
 * p of node v (global DOF v·ndof + p) meets every DOF of v and of its
 * neighbours. rank: NULL (all DOFs, in their order), or per global DOF its
 * reduced row, −1 for a supported one (free_dof_ranks), which the pattern
 * leaves out. k and m are allocated cleared. Returns 1, or 0 when out of
 * memory (a then empty). */
int32_t sparse_pattern(const node_graph &g, int32_t ndof, const int64_t *rank, sparse_km *a);

/* K and M of the model into the pattern (rank as there; ndofs = nnode·ndof):
 * M the nodal masses mk on its diagonal, then the elements in order as
 * assemble_km adds them (the same sums in the same order, so every entry
 * has the band's bits, as apply_supports leaves them), then the springs sc
 * on K's diagonal; entries of supported DOFs are left out. The arguments
 * after sc are assemble_km's. Returns 1, or 0 as assemble_km (buffers,
 * interrupt) or when an element entry finds no place in the pattern (not
 * expected). */
int32_t sparse_assemble_km(sparse_km *a, const int64_t *rank, int64_t ndofs, const double *mk,
                           const double *sc, int32_t nelem, int32_t ncoor, int32_t ndof,
                           int32_t nenode, int32_t nepar, const double *xy, const int32_t *km,
                           const int32_t *eltype, const double *ep,
                           assembly_skips *skipped = nullptr,
                           const element_density *density = nullptr);

/* When every entry of M off its diagonal is zero, M goes into mdiag (its
 * diagonal, the same values) and m is released: returns 1; else 0 (also
 * when mdiag cannot be obtained). */
int32_t sparse_pack_diagonal(sparse_km *a);

/* Entries of the whole symmetric matrix (both triangles) that are not zero,
 * and the same in the host's compressed columns (jc n + 1 starts, ir rows
 * ascending, pr values); with old_of_new not NULL entry (i, j) goes to
 * (old_of_new[i], old_of_new[j]). */
int64_t sparse_full_count(const csc_view &a);
int32_t sparse_full_fill(const csc_view &a, const int32_t *old_of_new, int64_t *jc, int64_t *ir,
                         double *pr);

/* ---- products (sparse_products.cpp) -------------------------------------- */

/* Y = A·X for the w vectors of the row-major block X (n rows, stride w) into
 * Y (the same shape). Column j of the upper triangle is walked in its order,
 * its entry (i, j) added into row i (times x_j) and, off the diagonal, into
 * row j (times x_i): each y_i is a fixed sum of its terms, independent of
 * any thread count. meter: NULL, or the interrupt meter, advanced every
 * chunk of columns. Returns 1, or 0 when the poll said stop. */
int32_t sparse_block_product(const csc_view &a, const double *x, double *y, int32_t w,
                             int64_t *meter = nullptr);
/* y = A·x_j for vector j of the block x (stride m) into n doubles y. */
int32_t sparse_vector_product(const csc_view &a, const double *x, double *y, int32_t m,
                              int32_t j, int64_t *meter = nullptr);
/* Largest column sum of magnitudes. work: NULL, or n doubles for the sums
 * (else they are obtained here, and NaN comes back when they cannot be). */
double sparse_norm1(const csc_view &a, double *work = nullptr);

/* ---- CHOLMOD (sparse_factor.cpp, sparse_inertia.cpp) --------------------- */

/* 1 when the module was built with CHOLMOD. */
int32_t sparse_available(void);

/* The Cholesky factor of K, with the CHOLMOD state it needs. */
struct sparse_factor;

/* Symbolic analysis of K's pattern (fill-reducing ordering). Returns the
 * factor, or NULL when out of memory (or without CHOLMOD). */
sparse_factor *sparse_analyse(const csc_view &K);
/* Entries of the factor the analysis predicts. */
double sparse_factor_entries(const sparse_factor *f);
/* Numeric factorisation of K. A pivot not above zero, or below ratio times
 * the smallest earlier pivot (in the factor's order), refuses K: then the
 * 0-based row of K in *row and its pivot in *pivot. Returns 1, 0 on refusal,
 * −1 when out of memory. */
int32_t sparse_factorise(sparse_factor *f, const csc_view &K, double ratio, int64_t *row,
                         double *pivot);
/* Numeric factorisation of K − σ·M (M NULL: of K) by L·D·Lᵀ without
 * pivoting, which goes on past negative pivots: a pivot whose magnitude is
 * not above tiny times the sum of magnitudes of its row of K − σ·M refuses
 * the matrix (its 0-based row in *row, the pivot in *pivot; row −1 when the
 * poll said stop); else *negatives counts the negative pivots (the
 * eigenvalues below σ). The solves then work with this factor. Returns 1,
 * 0 on refusal, −1 when out of memory. */
int32_t sparse_factorise_shifted(sparse_factor *f, const csc_view &K, const csc_view *M,
                                 double sigma, double tiny, int64_t *negatives, int64_t *row,
                                 double *pivot);
/* The first negative pivot of the factor in its order: 1 with its 0-based
 * row of K in *row and the pivot, else 0. */
int32_t sparse_first_negative(const sparse_factor *f, int64_t *row, double *pivot);
/* X = K⁻¹·B for the w vectors of the row-major block B (n rows, stride w)
 * with the factor (sparse_solve.cpp); X may be B. meter: NULL, or the
 * interrupt meter, advanced per column of the factor. Returns 1, or 0 when
 * out of memory or the poll said stop (X then incomplete). */
int32_t sparse_solve(sparse_factor *f, const double *B, double *X, int32_t w,
                     int64_t *meter = nullptr);
/* Negative pivots of an LDLᵀ factorisation of K − σ·M in the ordering of f:
 * the number of eigenvalues of K x = λ M x below σ (Sylvester). A pivot
 * below tiny times the largest magnitude in its column of K − σ·M makes the
 * count untrustworthy. Returns 1, 0 when untrustworthy, −1 when out of
 * memory. */
int32_t sparse_inertia(sparse_factor *f, const csc_view &K, const csc_view &M, double sigma,
                       double tiny, int64_t *negatives);
void sparse_factor_free(sparse_factor *f);

} // namespace torvak

#endif
