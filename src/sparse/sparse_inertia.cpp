/* Pivots of an LDLᵀ factorisation of A = K − σ·M without pivoting, in the
 * ordering of K's factor (on its supernodes, supernodal_ldl.cpp, or
 * CHOLMOD's simplicial one for a simplicial factor): the Sturm count, and
 * the pivot of a K that the Cholesky factorisation refused.
 *   f          K's factor: its ordering is reused
 *   K, M       the pencil on their common pattern (M may be diagonal)
 *   sigma      the shift
 *   tiny       a pivot whose magnitude is not above tiny times the sum of
 *              magnitudes of its row of A makes the count untrustworthy
 *   negatives  out: the count
 * By Sylvester's law of inertia the number of negative pivots is the number
 * of eigenvalues of K x = λ M x below σ (K positive definite, M positive
 * semi-definite). sparse_inertia returns 1, 0 when the count cannot be
 * trusted (the caller then moves σ) or the poll said stop, −1 when out of
 * memory. */
#include "sparse.h"

#include <cmath>

#include "base/base.h"
#include "cholmod_scope.h"

namespace torvak {

#ifdef TORVAK_CHOLMOD

namespace {

/* A's values on K's pattern (M NULL: A = K), and the magnitudes of its rows
 * in scale. */
void shifted_values(const csc_view &K, const csc_view *M, double sigma, double *a,
                    double *scale)
{
    const int64_t n = K.n;
    for (int64_t j = 0; j < n; j++) {
        const int64_t last = K.colptr[j + 1] - 1;
        for (int64_t p = K.colptr[j]; p <= last; p++) {
            double m = 0.0;
            if (M != nullptr)
                m = M->colptr != nullptr ? M->values[p] : p == last ? M->values[j] : 0.0;
            a[p] = M != nullptr ? K.values[p] - sigma * m : K.values[p];
            const int64_t i = K.rowidx[p];
            scale[j] = scale[j] + std::fabs(a[p]);
            if (i != j)
                scale[i] = scale[i] + std::fabs(a[p]);
        }
    }
}

} // namespace

int32_t sparse_ldl_pivots(sparse_factor *f, const csc_view &K, const csc_view *M, double sigma,
                          ldl_pivots *out)
{
    if (f->L->is_super)
        return supernodal_ldl_pivots(f, K, M, sigma, out);
    const int64_t n = K.n;
    *out = ldl_pivots{};
    double *a = static_cast<double *>(zero_alloc(K.colptr[n], sizeof(double)));
    out->scale = static_cast<double *>(zero_alloc(n, sizeof(double)));
    out->d = static_cast<double *>(zero_alloc(n, sizeof(double)));
    out->row = static_cast<int64_t *>(zero_alloc(n, sizeof(int64_t)));
    int32_t result = -1;
    if (a != nullptr && out->scale != nullptr && out->d != nullptr && out->row != nullptr) {
        shifted_values(K, M, sigma, a, out->scale);
        cholmod_scope scope;
        cholmod_common c;
        cholmod_l_start(&c);
        c.print = 0;
        c.error_handler = nullptr;
        c.nmethods = 1;
        c.method[0].ordering = CHOLMOD_GIVEN;
        c.supernodal = CHOLMOD_SIMPLICIAL;
        c.final_ll = 0;
        cholmod_sparse A = cholmod_upper(n, K.colptr, K.rowidx, a);
        cholmod_factor *L =
            cholmod_l_analyze_p(&A, static_cast<int64_t *>(f->L->Perm), nullptr, 0, &c);
        if (L != nullptr && cholmod_l_factorize(&A, L, &c) && c.status >= 0 && !L->is_ll &&
            !L->is_super) {
            /* CHOLMOD stops at a zero pivot: the columns from there on
             * count as zero. */
            const int64_t ends = c.status == CHOLMOD_NOT_POSDEF ? static_cast<int64_t>(L->minor)
                                                                : n;
            const int64_t *p = static_cast<const int64_t *>(L->p);
            const int64_t *perm = static_cast<const int64_t *>(L->Perm);
            const double *x = static_cast<const double *>(L->x);
            for (int64_t j = 0; j < n; j++) {
                out->d[j] = j < ends ? x[p[j]] : 0.0;
                out->row[j] = perm[j];
            }
            result = 1;
        }
        cholmod_l_free_factor(&L, &c);
        cholmod_l_finish(&c);
    }
    zero_free(a);
    if (result != 1)
        ldl_pivots_free(out);
    return result;
}

void ldl_pivots_free(ldl_pivots *p)
{
    zero_free(p->d);
    zero_free(p->row);
    zero_free(p->scale);
    *p = ldl_pivots{};
}

int32_t sparse_inertia(sparse_factor *f, const csc_view &K, const csc_view &M, double sigma,
                       double tiny, int64_t *negatives)
{
    ldl_pivots piv;
    const int32_t got = sparse_ldl_pivots(f, K, &M, sigma, &piv);
    if (got <= 0)
        return got < 0 ? -1 : 0;
    int64_t count = 0;
    int32_t result = 1;
    for (int64_t j = 0; j < K.n && result == 1; j++) {
        if (!(std::fabs(piv.d[j]) > tiny * piv.scale[piv.row[j]]))
            result = 0;
        else if (piv.d[j] < 0.0)
            count = count + 1;
    }
    if (result == 1)
        *negatives = count;
    ldl_pivots_free(&piv);
    return result;
}

#else

int32_t sparse_inertia(sparse_factor *, const csc_view &, const csc_view &, double, double,
                       int64_t *)
{
    return -1;
}

#endif

} // namespace torvak
