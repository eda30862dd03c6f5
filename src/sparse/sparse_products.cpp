/* Products of a symmetric matrix in compressed columns of its upper
 * triangle (csc_view) with vectors, and its 1-norm.
 *   a      the matrix of order n (colptr NULL: diagonal), read only
 *   x      block of n rows, stride w (m), read only
 *   y      out: the product, n rows of stride w (the block product) or n
 *          doubles (vector j)
 *   meter  NULL, or the interrupt meter, advanced on the caller's thread
 *          by the multiply-adds of every column
 * y is cleared, then column j is walked in its order: entry (i, j) adds
 * a_ij·x_j to y_i and, off the diagonal, a_ij·x_i to y_j. Each y_i is thus
 * a fixed sum of its terms in a fixed order. Returns 1, or 0 when the poll
 * said stop (y then incomplete). Serial. */
#include "sparse.h"

#include <cmath>

#include "base/base.h"

namespace torvak {

int32_t sparse_block_product(const csc_view &a, const double *x, double *y, int32_t w,
                             int64_t *meter)
{
    const int64_t n = a.n;
    if (a.colptr == nullptr) {
        for (int64_t i = 0; i < n; i++)
            for (int32_t c = 0; c < w; c++)
                y[i * w + c] = a.values[i] * x[i * w + c];
        return meter == nullptr || !interrupt_after(meter, n * w) ? 1 : 0;
    }
    for (int64_t k = 0; k < n * w; k++)
        y[k] = 0.0;
    for (int64_t j = 0; j < n; j++) {
        const double *xj = x + j * w;
        double *yj = y + j * w;
        const int64_t last = a.colptr[j + 1] - 1;
        for (int64_t p = a.colptr[j]; p < last; p++) {
            const int64_t i = a.rowidx[p];
            const double v = a.values[p];
            const double *xi = x + i * w;
            double *yi = y + i * w;
            for (int32_t c = 0; c < w; c++) {
                yi[c] = yi[c] + v * xj[c];
                yj[c] = yj[c] + v * xi[c];
            }
        }
        if (last >= a.colptr[j]) {
            const double v = a.values[last];
            for (int32_t c = 0; c < w; c++)
                yj[c] = yj[c] + v * xj[c];
        }
        if (meter != nullptr && interrupt_after(meter, (2 * (last - a.colptr[j]) + 1) * w))
            return 0;
    }
    return 1;
}

int32_t sparse_vector_product(const csc_view &a, const double *x, double *y, int32_t m,
                              int32_t j0, int64_t *meter)
{
    const int64_t n = a.n;
    if (a.colptr == nullptr) {
        for (int64_t i = 0; i < n; i++)
            y[i] = a.values[i] * x[i * m + j0];
        return meter == nullptr || !interrupt_after(meter, n) ? 1 : 0;
    }
    for (int64_t i = 0; i < n; i++)
        y[i] = 0.0;
    for (int64_t j = 0; j < n; j++) {
        const double xj = x[j * m + j0];
        const int64_t last = a.colptr[j + 1] - 1;
        for (int64_t p = a.colptr[j]; p < last; p++) {
            const int64_t i = a.rowidx[p];
            y[i] = y[i] + a.values[p] * xj;
            y[j] = y[j] + a.values[p] * x[i * m + j0];
        }
        if (last >= a.colptr[j])
            y[j] = y[j] + a.values[last] * xj;
        if (meter != nullptr && interrupt_after(meter, 2 * (last - a.colptr[j]) + 1))
            return 0;
    }
    return 1;
}

double sparse_norm1(const csc_view &a, double *work)
{
    const int64_t n = a.n;
    double best = 0.0;
    if (a.colptr == nullptr) {
        for (int64_t j = 0; j < n; j++)
            if (std::fabs(a.values[j]) > best)
                best = std::fabs(a.values[j]);
        return best;
    }
    double *sum = work != nullptr ? work : static_cast<double *>(zero_alloc(n, sizeof(double)));
    if (sum == nullptr)
        return NAN;
    for (int64_t j = 0; work != nullptr && j < n; j++)
        sum[j] = 0.0;
    for (int64_t j = 0; j < n; j++)
        for (int64_t p = a.colptr[j]; p < a.colptr[j + 1]; p++) {
            const int64_t i = a.rowidx[p];
            sum[j] = sum[j] + std::fabs(a.values[p]);
            if (i != j)
                sum[i] = sum[i] + std::fabs(a.values[p]);
        }
    for (int64_t j = 0; j < n; j++)
        if (sum[j] > best)
            best = sum[j];
    if (work == nullptr)
        zero_free(sum);
    return best;
}

} // namespace torvak
