/* The dense products of the Lanczos basis V (n rows of stride ldv, k
 * columns) with small blocks. Every output entry is summed over its inner
 * index in ascending order, one term at a time, as the plain loops would
 * do; rows and columns are only taken side by side, so that the bits do not
 * depend on the tiling.
 *   C = Zᵀ·V      basis_coefficients: C is w rows of k (row j for vector j
 *                 of the block MZ, n rows of stride w), summed over the rows
 *   Z = Z − V·C   basis_subtract: CT is C transposed (k rows of w), each
 *                 entry of Z summed over the columns of V
 *   Y = V·S       basis_combine: ST is S transposed (k rows of q); Y is n
 *                 rows of stride ldy and may be V itself (then q <= k and
 *                 each row is read whole before it is written) */
#include "lanczos.h"

namespace torvak {

/* The same code for the wider vector units of newer processors, chosen when
 * the module is loaded: additions and multiplications round alike at every
 * width (contraction stays off), so the bits do not change. */
#if defined(__GNUC__) && defined(__x86_64__) && !defined(__clang__) && defined(__linux__)
#define TORVAK_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define TORVAK_CLONES
#endif

namespace {

/* Z rows kept in registers over the k columns, for W vectors. */
template <int W>
TORVAK_CLONES void subtract_rows(const double *V, int64_t ldv, int32_t k, const double *CT,
                                 int64_t n, double *Z)
{
    for (int64_t r = 0; r < n; r++) {
        const double *v = V + r * ldv;
        double t[W];
        for (int j = 0; j < W; j++)
            t[j] = Z[r * W + j];
        for (int32_t i = 0; i < k; i++) {
            const double f = v[i];
            const double *c = CT + static_cast<int64_t>(i) * W;
            for (int j = 0; j < W; j++)
                t[j] = t[j] - f * c[j];
        }
        for (int j = 0; j < W; j++)
            Z[r * W + j] = t[j];
    }
}

void subtract_rows_any(const double *V, int64_t ldv, int32_t k, const double *CT, int32_t w,
                       int64_t n, double *Z)
{
    for (int64_t r = 0; r < n; r++) {
        const double *v = V + r * ldv;
        double *z = Z + r * w;
        for (int32_t i = 0; i < k; i++) {
            const double f = v[i];
            const double *c = CT + static_cast<int64_t>(i) * w;
            for (int32_t j = 0; j < w; j++)
                z[j] = z[j] - f * c[j];
        }
    }
}

} // namespace

TORVAK_CLONES
void basis_coefficients(const double *V, int64_t ldv, int32_t k, const double *MZ, int32_t w,
                        int64_t n, double *C)
{
    for (int64_t p = 0; p < static_cast<int64_t>(k) * w; p++)
        C[p] = 0.0;
    int64_t r = 0;
    /* Four rows at a time: each entry still takes them in ascending order. */
    for (; r + 4 <= n; r += 4) {
        const double *v0 = V + r * ldv, *v1 = v0 + ldv, *v2 = v1 + ldv, *v3 = v2 + ldv;
        for (int32_t j = 0; j < w; j++) {
            const double a0 = MZ[r * w + j], a1 = MZ[(r + 1) * w + j];
            const double a2 = MZ[(r + 2) * w + j], a3 = MZ[(r + 3) * w + j];
            double *c = C + static_cast<int64_t>(j) * k;
            for (int32_t i = 0; i < k; i++) {
                double t = c[i];
                t = t + a0 * v0[i];
                t = t + a1 * v1[i];
                t = t + a2 * v2[i];
                t = t + a3 * v3[i];
                c[i] = t;
            }
        }
    }
    for (; r < n; r++) {
        const double *v = V + r * ldv;
        for (int32_t j = 0; j < w; j++) {
            const double a = MZ[r * w + j];
            double *c = C + static_cast<int64_t>(j) * k;
            for (int32_t i = 0; i < k; i++)
                c[i] = c[i] + a * v[i];
        }
    }
}

TORVAK_CLONES
void basis_subtract(const double *V, int64_t ldv, int32_t k, const double *CT, int32_t w,
                    int64_t n, double *Z)
{
    switch (w) {
    case 1: subtract_rows<1>(V, ldv, k, CT, n, Z); break;
    case 2: subtract_rows<2>(V, ldv, k, CT, n, Z); break;
    case 3: subtract_rows<3>(V, ldv, k, CT, n, Z); break;
    case 4: subtract_rows<4>(V, ldv, k, CT, n, Z); break;
    case 5: subtract_rows<5>(V, ldv, k, CT, n, Z); break;
    case 6: subtract_rows<6>(V, ldv, k, CT, n, Z); break;
    case 7: subtract_rows<7>(V, ldv, k, CT, n, Z); break;
    case 8: subtract_rows<8>(V, ldv, k, CT, n, Z); break;
    default: subtract_rows_any(V, ldv, k, CT, w, n, Z); break;
    }
}

TORVAK_CLONES
void basis_combine(const double *V, int64_t ldv, int32_t k, const double *ST, int32_t q,
                   int64_t n, double *Y, int64_t ldy, double *work)
{
    /* work: 4·q doubles, the outputs of four rows, written once the rows
     * have been read (Y may be V). Four rows by four outputs side by side,
     * each output summed over i ascending. */
    for (int64_t r = 0; r < n; r += 4) {
        const int64_t rows = n - r < 4 ? n - r : 4;
        const double *v[4];
        for (int64_t rr = 0; rr < 4; rr++)
            v[rr] = V + (r + (rr < rows ? rr : 0)) * ldv;
        int32_t j = 0;
        for (; j + 4 <= q; j += 4) {
            double t[4][4] = {};
            for (int32_t i = 0; i < k; i++) {
                const double *s = ST + static_cast<int64_t>(i) * q + j;
                for (int rr = 0; rr < 4; rr++) {
                    const double f = v[rr][i];
                    for (int jj = 0; jj < 4; jj++)
                        t[rr][jj] = t[rr][jj] + f * s[jj];
                }
            }
            for (int64_t rr = 0; rr < rows; rr++)
                for (int jj = 0; jj < 4; jj++)
                    work[rr * q + j + jj] = t[rr][jj];
        }
        for (; j < q; j++)
            for (int64_t rr = 0; rr < rows; rr++) {
                double t = 0.0;
                for (int32_t i = 0; i < k; i++)
                    t = t + v[rr][i] * ST[static_cast<int64_t>(i) * q + j];
                work[rr * q + j] = t;
            }
        for (int64_t rr = 0; rr < rows; rr++)
            for (int32_t jj = 0; jj < q; jj++)
                Y[(r + rr) * ldy + jj] = work[rr * q + jj];
    }
}

} // namespace torvak
