/* Sturm count of the sparse pencil: the negative pivots of L·D·Lᵀ of
 * K − σ·M on the supernodes of K's factor (supernodal_ldl), which by
 * Sylvester's law of inertia number the eigenvalues of K x = λ M x below σ
 * (K positive definite, M positive semi-definite).
 *   f          K's symbolic factor (its numeric factor is left alone)
 *   K, M       the pencil on their common pattern (M may be diagonal)
 *   sigma      the shift
 *   tiny       a pivot whose magnitude is not above tiny times the sum of
 *              magnitudes of its row of K − σ·M makes the count
 *              untrustworthy
 *   negatives  out: the count
 * Returns 1, 0 when the count cannot be trusted (the caller then moves σ)
 * or the poll said stop, −1 when out of memory. */
#include "sparse.h"

#include <cmath>

#include "base/base.h"
#include "cholmod_scope.h"

namespace torvak {

#ifdef TORVAK_CHOLMOD

int32_t sparse_inertia(sparse_factor *f, const csc_view &K, const csc_view &M, double sigma,
                       double tiny, int64_t *negatives)
{
    const int64_t n = f->n;
    double *x = static_cast<double *>(zero_alloc(factor_values(f), sizeof(double)));
    double *d = static_cast<double *>(zero_alloc(n, sizeof(double)));
    double *scale = static_cast<double *>(zero_alloc(n, sizeof(double)));
    int32_t result = -1;
    if (x != nullptr && d != nullptr && scale != nullptr)
        result = supernodal_ldl(f, K, &M, sigma, x, d, scale);
    zero_free(x);
    if (result == 1) {
        const int64_t *perm = static_cast<const int64_t *>(f->L->Perm);
        int64_t count = 0;
        for (int64_t j = 0; j < n && result == 1; j++) {
            if (!(std::fabs(d[j]) > tiny * scale[perm[j]]))
                result = 0;
            else if (d[j] < 0.0)
                count = count + 1;
        }
        if (result == 1)
            *negatives = count;
    }
    zero_free(d);
    zero_free(scale);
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
