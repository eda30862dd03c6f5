/* Test helpers: a strip of nx × ny cells as 4-node quads or as 3-node
 * triangles (two per cell), numbered along its length or across it, and the
 * half bandwidth of a mesh after a node permutation. */
#ifndef TORVAK_TEST_STRIP_MESH_H
#define TORVAK_TEST_STRIP_MESH_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "band/band.h"
#include "elements/elements.h"

using namespace torvak;

struct strip_mesh {
    int32_t nenode = 0, nnode = 0, nelem = 0;
    std::vector<int32_t> km;
    std::vector<int32_t> eltype; /* every record 0: node count nenode */
    std::vector<double> xy;      /* unit cells, x along the length */
};

/* Node (i, j), i = 0 … nx along the length and j = 0 … ny across, gets
 * j·(nx + 1) + i + 1 when numbered along and i·(ny + 1) + j + 1 when across.
 * Elements run cell by cell along the length, corners counterclockwise. */
inline strip_mesh make_strip(int32_t nx, int32_t ny, bool triangles, bool along)
{
    strip_mesh s;
    s.nenode = triangles ? 3 : 4;
    s.nnode = (nx + 1) * (ny + 1);
    s.nelem = nx * ny * (triangles ? 2 : 1);
    auto node = [&](int32_t i, int32_t j) {
        return along ? j * (nx + 1) + i + 1 : i * (ny + 1) + j + 1;
    };
    s.xy.assign(static_cast<size_t>(s.nnode) * 2, 0.0);
    for (int32_t i = 0; i <= nx; i++)
        for (int32_t j = 0; j <= ny; j++) {
            s.xy[2 * (node(i, j) - 1)] = i;
            s.xy[2 * (node(i, j) - 1) + 1] = j;
        }
    for (int32_t i = 0; i < nx; i++)
        for (int32_t j = 0; j < ny; j++) {
            int32_t a = node(i, j), b = node(i + 1, j), c = node(i + 1, j + 1), d = node(i, j + 1);
            if (triangles)
                s.km.insert(s.km.end(), {a, b, c, a, c, d});
            else
                s.km.insert(s.km.end(), {a, b, c, d});
        }
    s.eltype.assign(static_cast<size_t>(s.nelem) * eltype_record, 0);
    return s;
}

/* km renumbered by order (order[new] = old, 0-based). */
inline std::vector<int32_t> renumbered_km(const std::vector<int32_t> &km, int32_t nelem,
                                          int32_t nenode, const std::vector<int32_t> &order)
{
    int32_t nnode = static_cast<int32_t>(order.size());
    std::vector<int32_t> new_of_old(order.size()), out(km.size());
    invert_order(order.data(), nnode, new_of_old.data());
    renumber_km(km.data(), nelem, nenode, new_of_old.data(), nnode, out.data());
    return out;
}

/* Half bandwidth of the mesh with km as given (order empty) or renumbered. */
inline int32_t mesh_hbw(const strip_mesh &s, int32_t ndof, const std::vector<int32_t> &order = {})
{
    std::vector<int32_t> km = order.empty() ? s.km : renumbered_km(s.km, s.nelem, s.nenode, order);
    int32_t n = 0;
    return half_bandwidth(km.data(), s.eltype.data(), s.nelem, s.nenode, ndof, s.nnode, &n);
}

#endif
