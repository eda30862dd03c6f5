/* The factor of K: CHOLMOD's symbolic analysis (its fill-reducing ordering,
 * AMD or METIS's nested dissection, whichever fills less, and the
 * supernodes of the factor), and the numeric factorisation P·K·Pᵀ = L·D·Lᵀ
 * on those supernodes by supernodal_ldl.
 *   K      csc_view of the upper triangle, read only
 *   ratio  pivot test of sparse_factorise (band_cholesky's, in the factor's
 *          order): a pivot not above zero, or below ratio times the
 *          smallest earlier one, refuses K; so does a smallest pivot below
 *          ratio times every other one
 * CHOLMOD runs inside a cholmod_scope: its memory comes from zero_alloc.
 * Only its analysis runs: the numbers are the module's own, the same bits
 * whatever BLAS the host has, and the factorisation asks the interrupt
 * poll. Without CHOLMOD in the build, sparse_analyse returns NULL. */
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
    /* Supernodes for every size: the factorisation works on them alone. */
    f->c.supernodal = CHOLMOD_SUPERNODAL;
    f->n = K.n;
    cholmod_sparse A = cholmod_upper(K.n, K.colptr, K.rowidx, K.values);
    f->L = cholmod_l_analyze(&A, &f->c);
    if (f->L == nullptr || !f->L->is_super) {
        cholmod_l_free_factor(&f->L, &f->c);
        cholmod_l_finish(&f->c);
        zero_free(f);
        return nullptr;
    }
    return f;
}

double sparse_factor_entries(const sparse_factor *f) { return f->c.lnz; }

int32_t sparse_factorise(sparse_factor *f, const csc_view &K, double ratio, int64_t *row,
                         double *pivot)
{
    const int64_t n = f->n;
    if (f->x == nullptr) {
        f->x = static_cast<double *>(zero_alloc(factor_values(f), sizeof(double)));
        f->d = static_cast<double *>(zero_alloc(n, sizeof(double)));
        if (f->x == nullptr || f->d == nullptr) {
            zero_free(f->x);
            zero_free(f->d);
            f->x = f->d = nullptr;
            return -1;
        }
    } else {
        for (int64_t e = 0; e < factor_values(f); e++)
            f->x[e] = 0.0;
    }
    f->factored = 0;
    const int32_t got = supernodal_ldl(f, K, nullptr, 0.0, f->x, f->d, nullptr);
    if (got <= 0) {
        /* Nothing of a failed factorisation stays held. */
        zero_free(f->x);
        zero_free(f->d);
        f->x = f->d = nullptr;
        *row = -1;
        *pivot = NAN;
        return got;
    }
    const int64_t *perm = static_cast<const int64_t *>(f->L->Perm);
    double least = INFINITY;
    int64_t smallest = 0;
    for (int64_t j = 0; j < n; j++) {
        const double d = f->d[j];
        if (!(d > 0.0) || (j > 0 && d < ratio * least)) {
            *row = perm[j];
            *pivot = d;
            return 0;
        }
        if (d < least) {
            least = d;
            smallest = j;
        }
    }
    /* The fill-reducing order puts a DOF that nothing couples first, where
     * no earlier pivot is there to compare with: the smallest pivot is also
     * held against all the others, as the band's order would have held it
     * against those before it. */
    double next = INFINITY;
    for (int64_t j = 0; j < n; j++)
        if (j != smallest && f->d[j] < next)
            next = f->d[j];
    if (n > 1 && least < ratio * next) {
        *row = perm[smallest];
        *pivot = least;
        return 0;
    }
    f->factored = 1;
    return 1;
}

/* The factor of K − σ·M (M NULL: K) into f, each pivot held to tiny times
 * the magnitudes of its row, the negative pivots counted. */
int32_t sparse_factorise_shifted(sparse_factor *f, const csc_view &K, const csc_view *M,
                                 double sigma, double tiny, int64_t *negatives, int64_t *row,
                                 double *pivot)
{
    const int64_t n = f->n;
    if (f->x == nullptr) {
        f->x = static_cast<double *>(zero_alloc(factor_values(f), sizeof(double)));
        f->d = static_cast<double *>(zero_alloc(n, sizeof(double)));
    } else {
        for (int64_t e = 0; e < factor_values(f); e++)
            f->x[e] = 0.0;
    }
    double *scale = static_cast<double *>(zero_alloc(n, sizeof(double)));
    f->factored = 0;
    int32_t got = -1;
    if (f->x != nullptr && f->d != nullptr && scale != nullptr)
        got = supernodal_ldl(f, K, M, sigma, f->x, f->d, scale);
    *row = -1;
    *pivot = NAN;
    if (got == 1) {
        const int64_t *perm = static_cast<const int64_t *>(f->L->Perm);
        int64_t count = 0;
        for (int64_t j = 0; j < n && got == 1; j++) {
            if (!(std::fabs(f->d[j]) > tiny * scale[perm[j]])) {
                *row = perm[j];
                *pivot = f->d[j];
                got = 0;
            } else if (f->d[j] < 0.0) {
                count = count + 1;
            }
        }
        *negatives = count;
    }
    zero_free(scale);
    if (got <= 0) {
        zero_free(f->x);
        zero_free(f->d);
        f->x = f->d = nullptr;
        return got;
    }
    f->factored = 1;
    return 1;
}

int32_t sparse_first_negative(const sparse_factor *f, int64_t *row, double *pivot)
{
    if (f->d == nullptr)
        return 0;
    const int64_t *perm = static_cast<const int64_t *>(f->L->Perm);
    for (int64_t j = 0; j < f->n; j++)
        if (f->d[j] < 0.0) {
            *row = perm[j];
            *pivot = f->d[j];
            return 1;
        }
    return 0;
}

int64_t factor_values(const sparse_factor *f) { return static_cast<int64_t>(f->L->xsize); }

void sparse_factor_free(sparse_factor *f)
{
    if (f == nullptr)
        return;
    {
        cholmod_scope scope;
        cholmod_l_free_factor(&f->L, &f->c);
        cholmod_l_finish(&f->c);
    }
    zero_free(f->x);
    zero_free(f->d);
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
int32_t sparse_factorise_shifted(sparse_factor *, const csc_view &, const csc_view *, double,
                                 double, int64_t *, int64_t *row, double *)
{
    *row = -1;
    return -1;
}
int32_t sparse_first_negative(const sparse_factor *, int64_t *, double *) { return 0; }
void sparse_factor_free(sparse_factor *) {}

#endif

} // namespace torvak
