/* The model store with its nodes renumbered in reverse Cuthill–McKee order,
 * for an analysis with a smaller half bandwidth, and the way back to the
 * caller's node order for the modes, K, M and a refused DOF.
 *   m      the model in the caller's numbering
 *   r      out: the renumbered arrays and the orders (renumber_model), to be
 *          released with renumbered_free
 *   modes  the mode block of nnode·ndof rows, stride nconv, in the new order;
 *          out: in the caller's order (restore_modes)
 * The element types and parameters do not depend on the node numbers and
 * are taken from the store as they are. */
#include "gateway.h"

#include "band/band.h"
#include "base/base.h"

namespace torvak {

int32_t renumber_model(const model_view &m, renumbered_model *r)
{
    *r = renumbered_model{};
    const int64_t nnode = m.nnode, ndof = m.ndof;
    r->order = static_cast<int32_t *>(zero_alloc(nnode, sizeof(int32_t)));
    r->new_of_old = static_cast<int32_t *>(zero_alloc(nnode, sizeof(int32_t)));
    r->dof_old_of_new = static_cast<int32_t *>(zero_alloc(nnode * ndof, sizeof(int32_t)));
    r->km = static_cast<int32_t *>(
        zero_alloc(static_cast<int64_t>(m.nelem) * m.nenode, sizeof(int32_t)));
    r->codes = static_cast<int32_t *>(zero_alloc(nnode, sizeof(int32_t)));
    r->xy = static_cast<double *>(zero_alloc(nnode * m.ncoor, sizeof(double)));
    r->mk = static_cast<double *>(zero_alloc(nnode * ndof, sizeof(double)));
    r->sc = static_cast<double *>(zero_alloc(nnode * ndof, sizeof(double)));
    if (r->order == nullptr || r->new_of_old == nullptr || r->dof_old_of_new == nullptr ||
        r->km == nullptr || r->codes == nullptr || r->xy == nullptr || r->mk == nullptr ||
        r->sc == nullptr || !rcm_order(m.km, m.eltype, m.nelem, m.nenode, m.nnode, r->order)) {
        renumbered_free(r);
        return 0;
    }
    invert_order(r->order, m.nnode, r->new_of_old);
    renumber_km(m.km, m.nelem, m.nenode, r->new_of_old, m.nnode, r->km);
    permute_node_codes(m.support_codes, m.nnode, r->order, r->codes);
    permute_node_rows(m.xy, m.nnode, m.ncoor, r->order, r->xy);
    permute_node_rows(m.mk, m.nnode, m.ndof, r->order, r->mk);
    permute_node_rows(m.sc, m.nnode, m.ndof, r->order, r->sc);
    for (int64_t j = 0; j < nnode; j++)
        for (int64_t p = 0; p < ndof; p++)
            r->dof_old_of_new[j * ndof + p] = static_cast<int32_t>(r->order[j] * ndof + p);
    return 1;
}

void renumbered_free(renumbered_model *r)
{
    zero_free(r->order);
    zero_free(r->new_of_old);
    zero_free(r->dof_old_of_new);
    zero_free(r->km);
    zero_free(r->codes);
    zero_free(r->xy);
    zero_free(r->mk);
    zero_free(r->sc);
    *r = renumbered_model{};
}

model_view renumbered_view(const model_view &m, const renumbered_model &r)
{
    model_view v = m;
    v.xy = r.xy;
    v.km = r.km;
    v.support_codes = r.codes;
    v.mk = r.mk;
    v.sc = r.sc;
    return v;
}

int32_t restore_modes(const renumbered_model *r, int32_t nnode, int32_t ndof, double *modes,
                      int32_t nconv)
{
    const int64_t count = static_cast<int64_t>(nnode) * ndof * nconv;
    double *copy = static_cast<double *>(zero_alloc(count, sizeof(double)));
    if (copy == nullptr)
        return 0;
    restore_mode_order(modes, nnode, ndof, nconv, r->order, copy);
    for (int64_t p = 0; p < count; p++)
        modes[p] = copy[p];
    zero_free(copy);
    return 1;
}

} // namespace torvak
