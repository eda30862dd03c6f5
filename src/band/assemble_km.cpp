/* Assembles the system stiffness K and adds the element masses into M.
 *   K, M    band matrices of order n, row stride hbw; K is cleared here, M
 *           keeps what it holds (the nodal masses) and receives the element
 *           mass matrices on top
 *   n, hbw  order and half bandwidth
 *   nelem   number of elements, walked in order
 *   nnode   not read
 *   ncoor, ndof, nenode, nepar
 *           model counts: row strides of xy, km, ep; ndof numbers the
 *           global DOFs, (node − 1)·ndof + p
 *   xy, km, eltype, ep
 *           coordinates, incidences (1-based nodes), type records, parameters
 *   skipped NULL, or out: the elements whose type is unknown or whose routine
 *           returned 0; their ke and me are added as for any element (as
 *           cleared, or as the routine left them), so that K and M are the
 *           same with and without the record
 *   density NULL, or the density of each element and the kind of mass: the
 *           types without their own mass get it from density_mass
 * Returns 1, or 0 when the two element work buffers cannot be obtained (K and
 * M are then untouched) or when the interrupt poll, asked before every
 * assembly_poll-th element, said stop (K and M then hold part of the sums).
 *
 * Only the entries on and above the element diagonal are read. Each is added
 * at the band position of its two global DOFs, whichever is the smaller.
 * An element's me is added into M only where it is a mass matrix; the load
 * vectors some types leave there have no place in a mass matrix.
 *
 * The walk over the elements is assemble_elements, which hands each block
 * of an element pair to a target: the band here, compressed columns in the
 * sparse layer, with the same additions in the same order. */
#include "band.h"

#include "base/base.h"
#include "elements/elements.h"

namespace torvak {

/* The band matrices assemble_km adds into. */
struct band_target {
    double *K, *M;
    int64_t size; /* n·hbw */
    int32_t hbw;
};

/* K is cleared once the element buffers are in hand. */
static void band_begin(void *context)
{
    band_target *t = static_cast<band_target *>(context);
    zero_doubles(t->K, t->size);
}

/* Adds one block of an element pair at its band positions; u is the outer
 * loop and v the inner one, so the additions happen in that order. */
static void band_add_block(void *context, const element_block &b)
{
    band_target *t = static_cast<band_target *>(context);
    for (int32_t u = 0; u < b.count; u++) {
        for (int32_t v = b.same_node ? u : 0; v < b.count; v++) {
            int64_t pos = band_index(b.g_lo + u, b.g_hi + v, t->hbw);
            int64_t at = b.at0 + u * b.step_u + v * b.step_v;
            t->K[pos] += b.ke[at];
            if (b.add_mass)
                t->M[pos] += b.me[at];
        }
    }
}

/* Notes element e of type code (0: none) as skipped. */
static void record_skip(assembly_skips *skipped, int32_t e, int32_t code)
{
    if (skipped->count < skips_listed) {
        skipped->element[skipped->count] = e;
        skipped->type[skipped->count] = code;
    }
    skipped->count = skipped->count + 1;
}

int32_t assemble_elements(const assembly_target &target, int32_t nelem, int32_t ncoor,
                          int32_t ndof, int32_t nenode, int32_t nepar, const double *xy,
                          const int32_t *km, const int32_t *eltype, const double *ep,
                          assembly_skips *skipped, const element_density *density)
{
    if (skipped != nullptr)
        *skipped = assembly_skips{};
    int64_t nd_max = static_cast<int64_t>(ndof) * nenode;
    int64_t work = nd_max * nd_max;
    double *ke = static_cast<double *>(zero_alloc(work, sizeof(double)));
    if (ke == nullptr) {
        notify(notify_error, error_element_buffers);
        return 0;
    }
    double *me = static_cast<double *>(zero_alloc(work, sizeof(double)));
    if (me == nullptr) {
        zero_free(ke);
        notify(notify_error, error_element_buffers);
        return 0;
    }

    if (target.begin != nullptr)
        target.begin(target.context);
    notify(notify_assembly_start, 0);
    for (int32_t e = 1; e <= nelem; e++) {
        if (e % assembly_poll == 0 && interrupt_requested()) {
            zero_free(ke);
            zero_free(me);
            return 0;
        }
        zero_doubles(ke, work);
        zero_doubles(me, work);
        int32_t elem_ndof = ndof;
        int32_t elem_nodes = nenode;
        int32_t computed = element_matrices(e, xy, km, eltype, ep, nenode, ncoor, &elem_ndof,
                                            &elem_nodes, nepar, ke, me);
        int32_t code = element_type_code(e, eltype, ncoor, ndof, nenode, nepar);
        bool add_mass = element_me_use(code) == me_mass_matrix;
        if (computed == 0 && skipped != nullptr)
            record_skip(skipped, e, code);
        if (density != nullptr && has_density_mass(code)) {
            /* me held the element's load vector or nothing: its mass from
             * the density takes its place (none for a refused element). */
            zero_doubles(me, work);
            const double rho = density->rho[static_cast<int64_t>(e - 1) * density->stride];
            add_mass = density_mass(code, e, xy, km, ep, nenode, ncoor, nepar, rho,
                                    density->kind, me) != 0;
        }
        int64_t nd = static_cast<int64_t>(elem_ndof) * elem_nodes;
        const int32_t *row = km + static_cast<int64_t>(e - 1) * nenode;

        for (int32_t i = 0; i < elem_nodes; i++) {
            for (int32_t j = i; j < elem_nodes; j++) {
                int32_t A = row[i];
                int32_t B = row[j];
                int32_t gA = (A - 1) * ndof;
                int32_t gB = (B - 1) * ndof;
                int64_t rA = static_cast<int64_t>(i) * elem_ndof;
                int64_t rB = static_cast<int64_t>(j) * elem_ndof;
                /* The entry for DOF p of A and DOF q of B is always read from
                 * row rA + p, column rB + q (on or above the element diagonal);
                 * the loops run over the lower-numbered node's DOFs first. */
                element_block b = {ke,           me, add_mass, gA,        gB,
                                   rA * nd + rB, nd, 1,        elem_ndof, false};
                if (A == B) {
                    b.at0 = rA * nd + rA;
                    b.same_node = true;
                } else if (A > B) {
                    b.g_lo = gB;
                    b.g_hi = gA;
                    b.step_u = 1;
                    b.step_v = nd;
                }
                target.add(target.context, b);
                notify(notify_pair_added, A, B);
            }
        }
    }
    notify(notify_end, 0);
    zero_free(ke);
    zero_free(me);
    return 1;
}

int32_t assemble_km(double *K, double *M, int32_t n, int32_t hbw, int32_t nelem, int32_t nnode,
                    int32_t ncoor, int32_t ndof, int32_t nenode, int32_t nepar,
                    const double *xy, const int32_t *km, const int32_t *eltype,
                    const double *ep, assembly_skips *skipped, const element_density *density)
{
    (void)nnode;
    band_target t = {K, M, static_cast<int64_t>(n) * hbw, hbw};
    return assemble_elements({&t, band_begin, band_add_block}, nelem, ncoor, ndof, nenode,
                             nepar, xy, km, eltype, ep, skipped, density);
}

} // namespace torvak
