/* The common pattern of K and M in compressed columns of the upper
 * triangle, and its release.
 *   g     the node graph (neighbour lists ascending)
 *   ndof  DOFs per node; global DOF v·ndof + p for DOF p of node v
 *   rank  NULL (every DOF), or per global DOF its row of the reduced
 *         system, −1 when supported (free_dof_ranks)
 *   a     out: the order (free DOFs), the column starts and rows; k and m
 *         cleared
 * The column of free DOF v·ndof + q holds, for every node u ≤ v that is v
 * or a neighbour of it, in ascending order of u, the rows of its free DOFs
 * u·ndof + p (p ≤ q where u = v): every DOF pair an element of the graph
 * can couple, the diagonal last. Ranks ascend with the global DOFs, so the
 * rows ascend in either numbering. Returns 1, or 0 when out of memory (a
 * empty). */
#include "sparse.h"

#include "base/base.h"

namespace torvak {

namespace {

int64_t row_of(const int64_t *rank, int64_t g) { return rank != nullptr ? rank[g] : g; }

/* Rows of column v·ndof + q into rows (NULL: counted only). */
int64_t column_rows(const node_graph &g, int32_t ndof, const int64_t *rank, int64_t v,
                    int32_t q, int64_t *rows)
{
    int64_t count = 0;
    auto put = [&](int64_t dof) {
        const int64_t r = row_of(rank, dof);
        if (r < 0)
            return;
        if (rows != nullptr)
            rows[count] = r;
        count = count + 1;
    };
    for (int64_t k = g.start[v]; k < g.start[v + 1] && g.adj[k] < v; k++)
        for (int32_t p = 0; p < ndof; p++)
            put(static_cast<int64_t>(g.adj[k]) * ndof + p);
    for (int32_t p = 0; p <= q; p++)
        put(v * ndof + p);
    return count;
}

} // namespace

void sparse_km_free(sparse_km *a)
{
    zero_free(a->colptr);
    zero_free(a->rowidx);
    zero_free(a->k);
    zero_free(a->m);
    zero_free(a->mdiag);
    *a = sparse_km{};
}

int32_t sparse_pattern(const node_graph &g, int32_t ndof, const int64_t *rank, sparse_km *a)
{
    *a = sparse_km{};
    const int64_t nnode = g.nnode;
    int64_t n = 0;
    for (int64_t dof = 0; dof < nnode * ndof; dof++)
        if (row_of(rank, dof) >= 0)
            n = n + 1;
    a->n = n;
    a->colptr = static_cast<int64_t *>(zero_alloc(n + 1, sizeof(int64_t)));
    if (a->colptr == nullptr)
        return 0;
    for (int64_t v = 0; v < nnode; v++)
        for (int32_t q = 0; q < ndof; q++) {
            const int64_t j = row_of(rank, v * ndof + q);
            if (j >= 0)
                a->colptr[j + 1] = column_rows(g, ndof, rank, v, q, nullptr);
        }
    for (int64_t j = 0; j < n; j++)
        a->colptr[j + 1] += a->colptr[j];
    const int64_t nnz = a->colptr[n];
    a->rowidx = static_cast<int64_t *>(zero_alloc(nnz, sizeof(int64_t)));
    a->k = static_cast<double *>(zero_alloc(nnz, sizeof(double)));
    a->m = static_cast<double *>(zero_alloc(nnz, sizeof(double)));
    if (a->rowidx == nullptr || a->k == nullptr || a->m == nullptr) {
        sparse_km_free(a);
        return 0;
    }
    for (int64_t v = 0; v < nnode; v++)
        for (int32_t q = 0; q < ndof; q++) {
            const int64_t j = row_of(rank, v * ndof + q);
            if (j >= 0)
                column_rows(g, ndof, rank, v, q, a->rowidx + a->colptr[j]);
        }
    return 1;
}

} // namespace torvak
