/* K and M of a model into their common pattern (sparse_pattern).
 *   a       the pattern, k and m cleared; out: K and M of order a->n
 *   rank    as sparse_pattern's (NULL: every DOF): an entry of a supported
 *           DOF is left out
 *   ndofs   global DOFs, nnode·ndof
 *   mk      nodal masses, one per global DOF: M's diagonal before the
 *           elements
 *   sc      spring stiffnesses, one per global DOF: added to K's diagonal
 *           after the elements
 *   the rest as assemble_km
 * The elements are walked by assemble_elements, each block of an element
 * pair added at the positions of its global DOFs with u outer and v inner,
 * as into the band: every entry receives the same terms in the same order
 * and so has the band's bits. A position is found by bisection over its
 * column's rows. Returns 1, or 0 when assemble_elements fails (buffers,
 * interrupt) or an entry has no place in the pattern (an element whose
 * nodes the graph does not join; not expected). */
#include "sparse.h"

namespace torvak {

namespace {

struct sparse_target {
    sparse_km *a;
    const int64_t *rank;
    int32_t missing; /* entries without a place */
};

int64_t row_of(const int64_t *rank, int64_t g) { return rank != nullptr ? rank[g] : g; }

/* Position of row i in column j, or −1. */
int64_t position(const sparse_km &a, int64_t i, int64_t j)
{
    int64_t lo = a.colptr[j], hi = a.colptr[j + 1] - 1;
    while (lo <= hi) {
        const int64_t mid = lo + (hi - lo) / 2;
        if (a.rowidx[mid] == i)
            return mid;
        if (a.rowidx[mid] < i)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return -1;
}

void sparse_add_block(void *context, const element_block &b)
{
    sparse_target *t = static_cast<sparse_target *>(context);
    sparse_km &a = *t->a;
    for (int32_t u = 0; u < b.count; u++) {
        for (int32_t v = b.same_node ? u : 0; v < b.count; v++) {
            const int64_t i = row_of(t->rank, b.g_lo + u), j = row_of(t->rank, b.g_hi + v);
            if (i < 0 || j < 0)
                continue;
            const int64_t pos = position(a, i, j);
            if (pos < 0) {
                t->missing = t->missing + 1;
                continue;
            }
            const int64_t at = b.at0 + u * b.step_u + v * b.step_v;
            a.k[pos] += b.ke[at];
            if (b.add_mass)
                a.m[pos] += b.me[at];
        }
    }
}

} // namespace

int32_t sparse_assemble_km(sparse_km *a, const int64_t *rank, int64_t ndofs, const double *mk,
                           const double *sc, int32_t nelem, int32_t ncoor, int32_t ndof,
                           int32_t nenode, int32_t nepar, const double *xy, const int32_t *km,
                           const int32_t *eltype, const double *ep, assembly_skips *skipped,
                           const element_density *density)
{
    for (int64_t g = 0; g < ndofs; g++) {
        const int64_t j = row_of(rank, g);
        if (j >= 0)
            a->m[a->colptr[j + 1] - 1] = mk[g];
    }
    sparse_target t = {a, rank, 0};
    if (assemble_elements({&t, nullptr, sparse_add_block}, nelem, ncoor, ndof, nenode, nepar,
                          xy, km, eltype, ep, skipped, density) == 0 ||
        t.missing > 0)
        return 0;
    for (int64_t g = 0; g < ndofs; g++) {
        const int64_t j = row_of(rank, g);
        if (j >= 0)
            a->k[a->colptr[j + 1] - 1] += sc[g];
    }
    return 1;
}

} // namespace torvak
