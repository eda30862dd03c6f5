/* Reverse Cuthill–McKee order of the nodes, for a smaller half bandwidth.
 *   km      incidences, nelem rows of nenode 1-based node numbers
 *   eltype  nelem records of eltype_record integers: field 0 the type code,
 *           field 1 the node count that counts where the code is not 0
 *   nelem   number of elements
 *   nenode  row stride of km; the node count of an element whose code is 0
 *   nnode   number of nodes
 *   order   out: nnode entries, order[new] = old, both 0-based
 * Returns 1, or 0 when the work arrays cannot be obtained (order untouched).
 *
 * Two nodes are joined when they lie in one element, counting the nodes of
 * an element as half_bandwidth does (a count above nenode is held to nenode;
 * a node number outside 1 … nnode joins nothing). The components are
 * numbered one after the other, in the order of their lowest node number; a
 * node that no element joins is a component of its own. Each
 * component starts at a pseudo-peripheral node (repeated breadth-first
 * search: from the lowest node, then from the node of least degree in the
 * last level, while the number of levels grows), is numbered breadth first
 * with the new neighbours of a node by ascending degree, and its stretch of
 * order is reversed. Every tie goes to the lower node number. */
#include "band.h"

#include "base/base.h"
#include "elements/elements.h"

namespace torvak {

namespace {

/* 1 when node a comes before node b: lower key first (when key is not
 * NULL), then the lower number. */
bool before(int32_t a, int32_t b, const int64_t *key)
{
    if (key != nullptr && key[a] != key[b])
        return key[a] < key[b];
    return a < b;
}

/* Moves list[i] down the heap list[0 … count − 1] to its place. */
void sift_down(int32_t *list, int64_t i, int64_t count, const int64_t *key)
{
    for (;;) {
        int64_t child = 2 * i + 1;
        if (child >= count)
            return;
        if (child + 1 < count && before(list[child], list[child + 1], key))
            child = child + 1;
        if (!before(list[i], list[child], key))
            return;
        int32_t t = list[i];
        list[i] = list[child];
        list[child] = t;
        i = child;
    }
}

/* Sorts count node numbers by before(), in place: a heap sort, since a node
 * that many elements share has a long list. */
void sort_nodes(int32_t *list, int64_t count, const int64_t *key)
{
    for (int64_t i = count / 2 - 1; i >= 0; i--)
        sift_down(list, i, count, key);
    for (int64_t last = count - 1; last > 0; last--) {
        int32_t t = list[0];
        list[0] = list[last];
        list[last] = t;
        sift_down(list, 0, last, key);
    }
}

/* Breadth-first levels from root over the unnumbered nodes (mark 0): the
 * nodes go to queue[0 … *count − 1] level by level, the last level begins at
 * *last. Returns the number of levels; the marks are 0 again on return. */
int32_t level_structure(const node_graph &g, int32_t root, int32_t *mark, int32_t *queue,
                        int32_t *count, int32_t *last)
{
    int32_t tail = 0, head = 0, levels = 0, begin = 0;
    queue[tail++] = root;
    mark[root] = 1;
    while (head < tail) {
        begin = head;
        int32_t end = tail;
        levels = levels + 1;
        for (; head < end; head++) {
            int32_t v = queue[head];
            for (int64_t k = g.start[v]; k < g.start[v + 1]; k++) {
                int32_t w = g.adj[k];
                if (mark[w] == 0) {
                    mark[w] = 1;
                    queue[tail++] = w;
                }
            }
        }
    }
    for (int32_t i = 0; i < tail; i++)
        mark[queue[i]] = 0;
    *count = tail;
    *last = begin;
    return levels;
}

/* Pseudo-peripheral node of the component of node r. */
int32_t peripheral_node(const node_graph &g, const int64_t *degree, int32_t r, int32_t *mark,
                        int32_t *queue)
{
    int32_t count = 0, last = 0;
    int32_t levels = level_structure(g, r, mark, queue, &count, &last);
    int32_t root = r;
    while (levels > 1 && levels < count) {
        int32_t x = queue[last];
        for (int32_t i = last + 1; i < count; i++)
            if (before(queue[i], x, degree))
                x = queue[i];
        root = x;
        int32_t grown = level_structure(g, root, mark, queue, &count, &last);
        if (grown <= levels)
            break;
        levels = grown;
    }
    return root;
}

} // namespace

int32_t rcm_order(const int32_t *km, const int32_t *eltype, int32_t nelem, int32_t nenode,
                  int32_t nnode, int32_t *order)
{
    if (nnode < 0)
        nnode = 0;
    node_graph g = {};
    if (build_node_graph(km, eltype, nelem, nenode, nnode, &g) == 0)
        return 0;
    int64_t *degree = static_cast<int64_t *>(zero_alloc(nnode, sizeof(int64_t)));
    int32_t *mark = static_cast<int32_t *>(zero_alloc(nnode, sizeof(int32_t)));
    int32_t *queue = static_cast<int32_t *>(zero_alloc(nnode, sizeof(int32_t)));
    int32_t ok = degree != nullptr && mark != nullptr && queue != nullptr;

    if (ok) {
        for (int32_t v = 0; v < nnode; v++)
            degree[v] = g.start[v + 1] - g.start[v];
        /* mark is 2 for a numbered node, so the level structures see only
         * the component being numbered. */
        int32_t tail = 0;
        for (int32_t r = 0; r < nnode; r++) {
            if (mark[r] != 0)
                continue;
            int32_t first = tail, head = tail;
            int32_t root = peripheral_node(g, degree, r, mark, queue);
            order[tail++] = root;
            mark[root] = 2;
            while (head < tail) {
                int32_t v = order[head++];
                int32_t from = tail;
                for (int64_t k = g.start[v]; k < g.start[v + 1]; k++) {
                    int32_t w = g.adj[k];
                    if (mark[w] == 0) {
                        mark[w] = 2;
                        order[tail++] = w;
                    }
                }
                sort_nodes(order + from, tail - from, degree);
            }
            for (int32_t i = first, j = tail - 1; i < j; i++, j--) {
                int32_t t = order[i];
                order[i] = order[j];
                order[j] = t;
            }
        }
    }
    zero_free(queue);
    zero_free(mark);
    zero_free(degree);
    node_graph_free(&g);
    return ok;
}

} // namespace torvak
