/* Splitting the vectors of a block into tiles whose width is a compile-time
 * constant, so that the kernels keep the sums of one row of a tile in vector
 * registers. Internal to the eigen solver. */
#ifndef TORVAK_EIGEN_VECTOR_TILES_H
#define TORVAK_EIGEN_VECTOR_TILES_H

#include <cstdint>
#include <type_traits>

namespace torvak {

/* Calls tile(width, k) for tiles of 8, 4, 2 and 1 vectors that cover the
 * vectors k0 … k1 − 1 in ascending order; width is a std::integral_constant. */
template <typename Tile> void for_each_tile(int64_t k0, int64_t k1, const Tile &tile)
{
    int64_t k = k0;
    for (; k + 8 <= k1; k += 8)
        tile(std::integral_constant<int, 8>(), k);
    for (; k + 4 <= k1; k += 4)
        tile(std::integral_constant<int, 4>(), k);
    for (; k + 2 <= k1; k += 2)
        tile(std::integral_constant<int, 2>(), k);
    for (; k < k1; k++)
        tile(std::integral_constant<int, 1>(), k);
}

/* Row i of A·X for the T vectors of x (stride m, the tile's first vector at
 * x[0]) into t[0 … T − 1], A symmetric in band storage (n rows of w
 * values): each sum the row sum of band_row_sum, the column above the
 * diagonal from the top of the band down, the diagonal, the row to the
 * right, added one at a time to 0.0. The T sums run side by side, which the
 * compiler keeps in vector registers. */
template <int T>
inline void band_row_tile(const double *__restrict a, const double *x, int64_t n, int64_t w,
                          int64_t m, int64_t i, double *t)
{
    const int64_t top = i - w + 1 > 0 ? i - w + 1 : 0;
    const int64_t end = n - 1 < i + w - 1 ? n - 1 : i + w - 1;
    /* Summed in a local array, which no store through x can alias. */
    double s[T];
    for (int q = 0; q < T; q++)
        s[q] = 0.0;
    for (int64_t r = top; r < i; r++) {
        const double f = a[r * w + (i - r)];
        for (int q = 0; q < T; q++)
            s[q] = s[q] + f * x[r * m + q];
    }
    for (int64_t c = i; c <= end; c++) {
        const double f = a[i * w + (c - i)];
        for (int q = 0; q < T; q++)
            s[q] = s[q] + f * x[c * m + q];
    }
    for (int q = 0; q < T; q++)
        t[q] = s[q];
}

} // namespace torvak

#endif
