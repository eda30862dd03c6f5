/* The model store with its nodes renumbered in reverse Cuthill–McKee order,
 * for an analysis with a smaller half bandwidth, and the way back to the
 * caller's node order for the modes, K, M and a refused DOF.
 *   r      out: the renumbered arrays and the orders (renumber_model), to be
 *          released with renumbered_free
 *   modes  the mode block of nnode·ndof rows, stride nconv, in the new order;
 *          out: in the caller's order (restore_modes)
 * The element types and parameters do not depend on the node numbers and
 * are taken from the store as they are. */
#include "gateway.h"

#include "band/band.h"
#include "base/base.h"

int32_t renumber_model(renumbered_model *r)
{
    *r = renumbered_model{};
    const int64_t nnode = model.nnode, ndof = model.ndof;
    r->order = static_cast<int32_t *>(zero_alloc(nnode, sizeof(int32_t)));
    r->new_of_old = static_cast<int32_t *>(zero_alloc(nnode, sizeof(int32_t)));
    r->dof_old_of_new = static_cast<int32_t *>(zero_alloc(nnode * ndof, sizeof(int32_t)));
    r->km = static_cast<int32_t *>(
        zero_alloc(static_cast<int64_t>(model.nelem) * model.nenode, sizeof(int32_t)));
    r->codes = static_cast<int32_t *>(zero_alloc(nnode, sizeof(int32_t)));
    r->xy = static_cast<double *>(zero_alloc(nnode * model.ncoor, sizeof(double)));
    r->mk = static_cast<double *>(zero_alloc(nnode * ndof, sizeof(double)));
    r->sc = static_cast<double *>(zero_alloc(nnode * ndof, sizeof(double)));
    if (r->order == nullptr || r->new_of_old == nullptr || r->dof_old_of_new == nullptr ||
        r->km == nullptr || r->codes == nullptr || r->xy == nullptr || r->mk == nullptr ||
        r->sc == nullptr ||
        !rcm_order(model.km, model.eltype, model.nelem, model.nenode, model.nnode, r->order)) {
        renumbered_free(r);
        return 0;
    }
    invert_order(r->order, model.nnode, r->new_of_old);
    renumber_km(model.km, model.nelem, model.nenode, r->new_of_old, model.nnode, r->km);
    permute_node_codes(model.support_codes, model.nnode, r->order, r->codes);
    permute_node_rows(model.xy, model.nnode, model.ncoor, r->order, r->xy);
    permute_node_rows(model.mk, model.nnode, model.ndof, r->order, r->mk);
    permute_node_rows(model.sc, model.nnode, model.ndof, r->order, r->sc);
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

int32_t restore_modes(const renumbered_model *r, double *modes, int32_t nconv)
{
    const int64_t count = static_cast<int64_t>(model.nnode) * model.ndof * nconv;
    double *copy = static_cast<double *>(zero_alloc(count, sizeof(double)));
    if (copy == nullptr)
        return 0;
    restore_mode_order(modes, model.nnode, model.ndof, nconv, r->order, copy);
    for (int64_t p = 0; p < count; p++)
        modes[p] = copy[p];
    zero_free(copy);
    return 1;
}
