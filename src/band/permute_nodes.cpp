/* A node permutation applied to the model arrays and undone on the modes.
 *   order       nnode entries, order[new] = old, both 0-based (rcm_order)
 *   new_of_old  nnode entries, the inverse: new_of_old[order[j]] = j
 *   km          incidences, nelem rows of nenode 1-based node numbers
 *   a, codes    arrays with one row per node: c values (xy, mk, sc) or one
 *               support code
 *   modes       mode block, nnode·ndof rows of m values, the DOFs of node j
 *               in rows j·ndof … j·ndof + ndof − 1
 *   out         the result; it never overlaps the input
 * Every routine is one pass over its rows; the output is written in full. */
#include "band.h"

namespace torvak {

void invert_order(const int32_t *order, int32_t nnode, int32_t *new_of_old)
{
    for (int32_t j = 0; j < nnode; j++)
        new_of_old[order[j]] = j;
}

void renumber_km(const int32_t *km, int32_t nelem, int32_t nenode, const int32_t *new_of_old,
                 int32_t nnode, int32_t *out)
{
    int64_t count = static_cast<int64_t>(nelem) * nenode;
    for (int64_t i = 0; i < count; i++) {
        int32_t v = km[i];
        out[i] = v >= 1 && v <= nnode ? new_of_old[v - 1] + 1 : v;
    }
}

void permute_node_rows(const double *a, int32_t nnode, int32_t c, const int32_t *order,
                       double *out)
{
    for (int64_t j = 0; j < nnode; j++) {
        const double *from = a + static_cast<int64_t>(order[j]) * c;
        double *to = out + j * c;
        for (int32_t k = 0; k < c; k++)
            to[k] = from[k];
    }
}

void permute_node_codes(const int32_t *codes, int32_t nnode, const int32_t *order, int32_t *out)
{
    for (int32_t j = 0; j < nnode; j++)
        out[j] = codes[order[j]];
}

void restore_mode_order(const double *modes, int32_t nnode, int32_t ndof, int32_t m,
                        const int32_t *order, double *out)
{
    const int64_t node_rows = static_cast<int64_t>(ndof) * m;
    for (int64_t j = 0; j < nnode; j++) {
        const double *from = modes + j * node_rows;
        double *to = out + static_cast<int64_t>(order[j]) * node_rows;
        for (int64_t k = 0; k < node_rows; k++)
            to[k] = from[k];
    }
}

} // namespace torvak
