/* The Cholesky factor of K through CHOLMOD: symbolic analysis with its
 * fill-reducing ordering (AMD, and METIS's nested dissection where it gives
 * a smaller factor) and the numeric factorisation (LLᵀ; supernodal on
 * large matrices). The solves are sparse_solve's.
 *   K      csc_view of the upper triangle, read only
 *   ratio  pivot test of sparse_factorise (band_cholesky's, in the factor's
 *          order): a pivot not above ratio times the smallest earlier one,
 *          or not above zero, refuses K
 * CHOLMOD runs inside a cholmod_scope: its memory comes from zero_alloc.
 * Without CHOLMOD in the build, sparse_analyse returns NULL. */
#include "sparse.h"

#include <cmath>

#include "base/base.h"
#include "cholmod_scope.h"

namespace torvak {

#ifdef TORVAK_CHOLMOD

int32_t sparse_available(void) { return 1; }

sparse_factor *sparse_analyse(const csc_view &K)
{
    sparse_factor *f = static_cast<sparse_factor *>(zero_alloc(1, sizeof(sparse_factor)));
    if (f == nullptr)
        return nullptr;
    cholmod_scope scope;
    cholmod_l_start(&f->c);
    f->c.print = 0;
    f->c.error_handler = nullptr;
    /* The solves read an LLᵀ factor, simplicial or supernodal. */
    f->c.final_ll = 1;
    f->n = K.n;
    cholmod_sparse A = cholmod_upper(K.n, K.colptr, K.rowidx, K.values);
    f->L = cholmod_l_analyze(&A, &f->c);
    if (f->L == nullptr) {
        cholmod_l_finish(&f->c);
        zero_free(f);
        return nullptr;
    }
    return f;
}

double sparse_factor_entries(const sparse_factor *f) { return f->c.lnz; }

/* Pivot of column j of the numeric factor (in its order): l_jj² of an LLᵀ
 * factor, d_j of an LDLᵀ one. */
static double factor_pivot(const cholmod_factor *L, int64_t j, int64_t s)
{
    const double *x = static_cast<const double *>(L->x);
    if (L->is_super) {
        const int64_t *super = static_cast<const int64_t *>(L->super);
        const int64_t *pi = static_cast<const int64_t *>(L->pi);
        const int64_t *px = static_cast<const int64_t *>(L->px);
        const int64_t k = j - super[s], nsrow = pi[s + 1] - pi[s];
        const double l = x[px[s] + k + k * nsrow];
        return l * l;
    }
    const int64_t *p = static_cast<const int64_t *>(L->p);
    const double d = x[p[j]];
    return L->is_ll ? d * d : d;
}

/* CHOLMOD stopped at a pivot not above zero and keeps no value of it: the
 * pivots of an LDLᵀ factorisation in the same order, which goes on past
 * negative ones, are the same numbers, and the first one the test of
 * sparse_factorise refuses gives the row and the pivot. Returns 0, or −1
 * when out of memory. */
static int32_t refused_where(sparse_factor *f, const csc_view &K, double ratio, int64_t *row,
                             double *pivot)
{
    ldl_pivots piv;
    const int32_t got = sparse_ldl_pivots(f, K, nullptr, 0.0, &piv);
    if (got <= 0) {
        *row = -1;
        *pivot = NAN;
        return got < 0 ? -1 : 0;
    }
    double least = INFINITY;
    *row = piv.row[0];
    *pivot = piv.d[0];
    for (int64_t j = 0; j < f->n; j++) {
        const double d = piv.d[j];
        if (!(d > 0.0) || (j > 0 && d < ratio * least)) {
            *row = piv.row[j];
            *pivot = d;
            break;
        }
        if (d < least)
            least = d;
    }
    ldl_pivots_free(&piv);
    return 0;
}

int32_t sparse_factorise(sparse_factor *f, const csc_view &K, double ratio, int64_t *row,
                         double *pivot)
{
    cholmod_scope scope;
    cholmod_sparse A = cholmod_upper(K.n, K.colptr, K.rowidx, K.values);
    const int ok = cholmod_l_factorize(&A, f->L, &f->c);
    if (!ok || f->c.status == CHOLMOD_OUT_OF_MEMORY || f->c.status < 0)
        return -1;
    const int64_t *perm = static_cast<const int64_t *>(f->L->Perm);
    const int64_t n = f->n;
    if (f->c.status == CHOLMOD_NOT_POSDEF)
        return refused_where(f, K, ratio, row, pivot);
    double least = INFINITY;
    int64_t s = 0;
    const int64_t *super = static_cast<const int64_t *>(f->L->super);
    for (int64_t j = 0; j < n; j++) {
        if (f->L->is_super)
            while (super[s + 1] <= j)
                s = s + 1;
        const double d = factor_pivot(f->L, j, s);
        if (!(d > 0.0) || (j > 0 && d < ratio * least)) {
            *row = perm != nullptr ? perm[j] : j;
            *pivot = d;
            return 0;
        }
        if (d < least)
            least = d;
    }
    return 1;
}

void sparse_factor_free(sparse_factor *f)
{
    if (f == nullptr)
        return;
    {
        cholmod_scope scope;
        cholmod_l_free_factor(&f->L, &f->c);
        cholmod_l_finish(&f->c);
    }
    zero_free(f->work);
    zero_free(f);
}

#else

struct sparse_factor {
    int32_t unused;
};
int32_t sparse_available(void) { return 0; }
sparse_factor *sparse_analyse(const csc_view &) { return nullptr; }
double sparse_factor_entries(const sparse_factor *) { return 0.0; }
int32_t sparse_factorise(sparse_factor *, const csc_view &, double, int64_t *, double *)
{
    return -1;
}
void sparse_factor_free(sparse_factor *) {}

#endif

} // namespace torvak
