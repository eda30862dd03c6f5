/* The node graph of a mesh: two nodes are joined when they lie in one
 * element, counting the nodes of an element as half_bandwidth does (a count
 * above nenode is held to nenode; a node number outside 1 … nnode joins
 * nothing). The neighbours of node v are adj[start[v] … start[v + 1] − 1],
 * 0-based, ascending and without repeats; v itself is not among them.
 *   km      incidences, nelem rows of nenode 1-based node numbers
 *   eltype  nelem records of eltype_record integers: field 0 the type code,
 *           field 1 the node count that counts where the code is not 0
 *   nelem   number of elements
 *   nenode  row stride of km; the node count of an element whose code is 0
 *   nnode   number of nodes
 *   g       out: the graph (release it with node_graph_free)
 * Returns 1, or 0 when its arrays cannot be obtained (g then empty). */
#include "band.h"

#include <algorithm>

#include "base/base.h"
#include "elements/elements.h"

namespace torvak {

int32_t element_node_count(const int32_t *eltype, int64_t e, int32_t nenode)
{
    const int32_t *rec = eltype + e * eltype_record;
    int32_t c = rec[0] != 0 ? rec[1] : nenode;
    return c > nenode ? nenode : c;
}

/* Walks the pairs of distinct nodes within each element: with adj NULL it
 * counts each pair in start[a + 1] and start[b + 1]; otherwise it puts b at
 * adj[start[a]] and a at adj[start[b]], advancing both. */
static void walk_pairs(const int32_t *km, const int32_t *eltype, int32_t nelem, int32_t nenode,
                       int32_t nnode, int64_t *start, int32_t *adj)
{
    for (int64_t e = 0; e < nelem; e++) {
        const int32_t *row = km + e * nenode;
        int32_t c = element_node_count(eltype, e, nenode);
        for (int32_t p = 0; p < c; p++)
            for (int32_t q = p + 1; q < c; q++) {
                int32_t a = row[p] - 1, b = row[q] - 1;
                if (a < 0 || a >= nnode || b < 0 || b >= nnode || a == b)
                    continue;
                if (adj == nullptr) {
                    start[a + 1]++;
                    start[b + 1]++;
                } else {
                    adj[start[a]++] = b;
                    adj[start[b]++] = a;
                }
            }
    }
}

int32_t build_node_graph(const int32_t *km, const int32_t *eltype, int32_t nelem,
                         int32_t nenode, int32_t nnode, node_graph *g)
{
    *g = node_graph{};
    if (nnode < 0)
        nnode = 0;
    int64_t *start = static_cast<int64_t *>(zero_alloc(int64_t(nnode) + 1, sizeof(int64_t)));
    if (start == nullptr)
        return 0;
    walk_pairs(km, eltype, nelem, nenode, nnode, start, nullptr);
    for (int32_t v = 0; v < nnode; v++)
        start[v + 1] += start[v];
    int32_t *adj = static_cast<int32_t *>(zero_alloc(start[nnode], sizeof(int32_t)));
    if (adj == nullptr) {
        zero_free(start);
        return 0;
    }
    /* start[v] serves as the fill position of v's list; afterwards it holds
     * the end of the list, the start of v + 1, and the entries move up. */
    walk_pairs(km, eltype, nelem, nenode, nnode, start, adj);
    for (int32_t v = nnode; v > 0; v--)
        start[v] = start[v - 1];
    start[0] = 0;

    /* Sorts each list and moves it down over the repeats before it. */
    int64_t to = 0;
    for (int32_t v = 0; v < nnode; v++) {
        int64_t from = start[v], end = start[v + 1];
        std::sort(adj + from, adj + end);
        start[v] = to;
        for (int64_t k = from; k < end; k++)
            if (k == from || adj[k] != adj[k - 1])
                adj[to++] = adj[k];
    }
    start[nnode] = to;
    g->start = start;
    g->adj = adj;
    g->nnode = nnode;
    return 1;
}

void node_graph_free(node_graph *g)
{
    zero_free(g->adj);
    zero_free(g->start);
    *g = node_graph{};
}

} // namespace torvak
