/* Band matrices: storage, half bandwidth, assembly of K and M, springs,
 * supports and mode-shape expansion.
 *
 * A band matrix of order n and half bandwidth hbw is n rows of hbw doubles,
 * row-major; entry (i, j), i <= j < i + hbw, lies at i·hbw + (j − i), the
 * diagonal in column 0. Positions for columns j >= n hold 0. */
#ifndef TORVAK_BAND_H
#define TORVAK_BAND_H

#include <cstdint>

namespace torvak {

/* Band position of the entry between 0-based DOFs a and b (either order):
 * max(a, b) + min(a, b)·(hbw − 1), in 64 bits. The caller ensures |a − b| < hbw. */
int64_t band_index(int32_t a, int32_t b, int32_t hbw);

/* Half bandwidth ndof·(d + 1), d the largest node-number difference within an
 * element (the node count in field 1 of its eltype record replaces nenode
 * where the type code in field 0 is not 0); stores n = ndof·nnode through n. */
int32_t half_bandwidth(const int32_t *km, const int32_t *eltype, int32_t nelem, int32_t nenode,
                       int32_t ndof, int32_t nnode, int32_t *n);

/* Sets count doubles to 0; count <= 0 leaves the buffer alone. */
void zero_doubles(double *buffer, int64_t count);

/* Elements that took no part in an assembly: those whose type code is
 * unknown or whose routine refused them (a line element of zero length, a
 * triangle without area). count is their number; element and type hold the
 * 1-based number and the type code (0: no type fits the counts) of the first
 * min(count, skips_listed) of them, in element order. */
enum { skips_listed = 3 };
struct assembly_skips {
    int32_t count;
    int32_t element[skips_listed];
    int32_t type[skips_listed];
};

/* Clears K, adds every element's stiffness into K and its mass matrix into M
 * (M keeps the nodal masses it holds). Returns 1, or 0 when the element work
 * buffers cannot be obtained (K and M untouched) or when interrupt_requested
 * said stop (asked every assembly_poll elements). nnode is not read.
 * skipped: NULL, or receives the elements that took no part (cleared first);
 * recording them changes nothing of K and M. density: NULL, or the element
 * masses of a type without its own (density_mass) enter M in place of what
 * the element routine left in me. */
enum { assembly_poll = 1024 };
/* Element masses from a density: element e (1-based) has rho[(e − 1)·stride]
 * (stride 0: one value for all), consistent or lumped (mass_kind). */
struct element_density {
    const double *rho;
    int32_t stride;
    int32_t kind;
};
/* One block of an element pair as assemble_elements hands it on: the entry
 * for DOF u of the lower- and DOF v of the higher-numbered node (0-based
 * global DOFs g_lo + u and g_hi + v) is ke[at0 + u·step_u + v·step_v], and
 * me's there too when add_mass; u and v run below count, v from u on when
 * same_node (both one node). A target adds them with u the outer loop and v
 * the inner one. */
struct element_block {
    const double *ke, *me;
    bool add_mass;
    int32_t g_lo, g_hi;
    int64_t at0, step_u, step_v;
    int32_t count;
    bool same_node;
};
/* Where assemble_elements adds: begin (NULL: nothing) once the element
 * buffers are in hand, add for every block, in element order. */
struct assembly_target {
    void *context;
    void (*begin)(void *context);
    void (*add)(void *context, const element_block &block);
};
/* The element walk of assemble_km over any target; the same returns,
 * skips and densities. */
int32_t assemble_elements(const assembly_target &target, int32_t nelem, int32_t ncoor,
                          int32_t ndof, int32_t nenode, int32_t nepar, const double *xy,
                          const int32_t *km, const int32_t *eltype, const double *ep,
                          assembly_skips *skipped = nullptr,
                          const element_density *density = nullptr);
int32_t assemble_km(double *K, double *M, int32_t n, int32_t hbw, int32_t nelem, int32_t nnode,
                    int32_t ncoor, int32_t ndof, int32_t nenode, int32_t nepar,
                    const double *xy, const int32_t *km, const int32_t *eltype,
                    const double *ep, assembly_skips *skipped = nullptr,
                    const element_density *density = nullptr);

/* K[k·hbw] += sc[k] for every global DOF k. */
void add_springs(double *K, int32_t hbw, const double *sc, int32_t nnode, int32_t ndof);

/* Removes every supported DOF from K and M in place, in one sweep over the
 * rows; returns nred. */
int32_t apply_supports(double *K, double *M, int32_t hbw, const int32_t *support_codes,
                       int32_t nnode, int32_t ndof);

/* Spreads the block of nred rows (stride m) in place over all nnode·ndof
 * rows, with zero rows at the supported DOFs; a digit above ndof is skipped,
 * as apply_supports skips it. hbw is not read. */
void expand_modes(double *modes, int32_t hbw, const int32_t *support_codes, int32_t nnode,
                  int32_t ndof, int32_t nred, int32_t m);

/* 0-based global DOF of row `row` of the reduced system (the free DOFs in
 * ascending order), or −1 when there is no such row. */
int32_t free_dof(const int32_t *support_codes, int32_t nnode, int32_t ndof, int32_t row);
/* rank[g] = the reduced row of global DOF g (its rank among the free
 * DOFs), −1 for a supported one, for all nnode·ndof DOFs; returns the count
 * of free DOFs. */
int64_t free_dof_ranks(const int32_t *support_codes, int32_t nnode, int32_t ndof,
                       int64_t *rank);
/* Number of free DOFs: the order apply_supports leaves. */
int32_t free_dof_count(const int32_t *support_codes, int32_t nnode, int32_t ndof);

/* Entries of the symmetric band matrix, both triangles, that are not zero. */
int64_t band_sparse_count(const double *a, int32_t n, int32_t hbw);
/* The same matrix in compressed columns: jc (n + 1 starts), ir (rows,
 * ascending per column) and pr (values), band_sparse_count entries. */
void band_sparse_fill(const double *a, int32_t n, int32_t hbw, int64_t *jc, int64_t *ir,
                      double *pr);
/* The same with rows and columns renamed: entry (i, j) of the band becomes
 * entry (old_of_new[i], old_of_new[j]) of the sparse matrix (a permutation
 * of 0 … n − 1); rows ascending per column. */
void band_sparse_fill_permuted(const double *a, int32_t n, int32_t hbw,
                               const int32_t *old_of_new, int64_t *jc, int64_t *ir, double *pr);

/* The node graph: nodes joined when they share an element (node count of
 * element e, 0-based, from element_node_count: as half_bandwidth counts,
 * held to nenode). The neighbours of node v are adj[start[v] …
 * start[v + 1] − 1], ascending, without repeats and without v. */
struct node_graph {
    int64_t *start; /* nnode + 1 */
    int32_t *adj;
    int32_t nnode;
};
int32_t element_node_count(const int32_t *eltype, int64_t e, int32_t nenode);
/* Builds g (release with node_graph_free); 0 when out of memory. */
int32_t build_node_graph(const int32_t *km, const int32_t *eltype, int32_t nelem,
                         int32_t nenode, int32_t nnode, node_graph *g);
void node_graph_free(node_graph *g);

/* Reverse Cuthill–McKee order of the node graph (nodes joined when they
 * share an element, with the node count half_bandwidth uses): order[new] =
 * old, 0-based, nnode entries. Components follow one another in the order
 * of their lowest node number, each from a pseudo-peripheral node; ties go
 * to the lower node number. Returns 1, or 0 when the work arrays cannot be
 * obtained (order untouched). */
int32_t rcm_order(const int32_t *km, const int32_t *eltype, int32_t nelem, int32_t nenode,
                  int32_t nnode, int32_t *order);

/* A node permutation order (order[new] = old, 0-based) on the model arrays;
 * out never overlaps the input. */
/* new_of_old[order[j]] = j for j < nnode. */
void invert_order(const int32_t *order, int32_t nnode, int32_t *new_of_old);
/* out = km (nelem rows of nenode) with every node v in 1 … nnode replaced by
 * new_of_old[v − 1] + 1; other values are copied as they are. */
void renumber_km(const int32_t *km, int32_t nelem, int32_t nenode, const int32_t *new_of_old,
                 int32_t nnode, int32_t *out);
/* Row j of out (c values) = row order[j] of a: xy, mk or sc in the new order. */
void permute_node_rows(const double *a, int32_t nnode, int32_t c, const int32_t *order,
                       double *out);
/* out[j] = codes[order[j]]: the support codes in the new order. */
void permute_node_codes(const int32_t *codes, int32_t nnode, const int32_t *order,
                        int32_t *out);
/* The mode block of nnode·ndof rows of m values in the new node order, into
 * out in the caller's: the ndof rows of new node j go to those of order[j]. */
void restore_mode_order(const double *modes, int32_t nnode, int32_t ndof, int32_t m,
                        const int32_t *order, double *out);

} // namespace torvak

#endif
