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

} // namespace torvak

#endif
