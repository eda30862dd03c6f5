/* The module's model store: six counts and seven arrays, allocated
 * zero-filled in the order of the fields of fem_model and released in the
 * same order. */
#include "gateway.h"

#include <climits>

#include "base/base.h"

namespace torvak {

fem_model model;

/* Entry counts of the arrays, in allocation order; -1 for every one when a
 * count cannot be held (negative count, or a system order beyond 32 bits). */
static void array_sizes(int64_t sizes[model_arrays])
{
    int64_t nnode = model.nnode, nelem = model.nelem;
    int64_t dofs = nnode * model.ndof;
    bool bad = model.ncoor < 0 || model.ndof < 0 || model.nenode < 0 || model.nepar < 0 ||
               nelem < 0 || nnode < 0 || dofs > INT32_MAX;
    /* xy, km, eltype, ep, mk, support_codes, sc */
    /* laid out by hand as the matrix it holds */
    // clang-format off
    int64_t values[model_arrays] = {nnode * model.ncoor,   nelem * model.nenode,
                                    nelem * eltype_record, nelem * model.nepar,
                                    dofs, nnode, dofs};
    // clang-format on
    for (int32_t i = 0; i < model_arrays; i++)
        sizes[i] = bad ? -1 : values[i];
}

int32_t model_alloc(void)
{
    int64_t sizes[model_arrays];
    array_sizes(sizes);
    if (sizes[0] < 0)
        return 0;
    model.xy = static_cast<double *>(zero_alloc(sizes[0], sizeof(double)));
    if (model.xy == nullptr)
        return 0;
    model.km = static_cast<int32_t *>(zero_alloc(sizes[1], sizeof(int32_t)));
    if (model.km == nullptr)
        return 0;
    model.eltype = static_cast<int32_t *>(zero_alloc(sizes[2], sizeof(int32_t)));
    if (model.eltype == nullptr)
        return 0;
    model.ep = static_cast<double *>(zero_alloc(sizes[3], sizeof(double)));
    if (model.ep == nullptr)
        return 0;
    model.mk = static_cast<double *>(zero_alloc(sizes[4], sizeof(double)));
    if (model.mk == nullptr)
        return 0;
    model.support_codes = static_cast<int32_t *>(zero_alloc(sizes[5], sizeof(int32_t)));
    if (model.support_codes == nullptr)
        return 0;
    model.sc = static_cast<double *>(zero_alloc(sizes[6], sizeof(double)));
    if (model.sc == nullptr)
        return 0;
    return 1;
}

void model_free(void)
{
    zero_free(model.xy);
    zero_free(model.km);
    zero_free(model.eltype);
    zero_free(model.ep);
    zero_free(model.mk);
    zero_free(model.support_codes);
    zero_free(model.sc);
    model.xy = nullptr;
    model.km = nullptr;
    model.eltype = nullptr;
    model.ep = nullptr;
    model.mk = nullptr;
    model.support_codes = nullptr;
    model.sc = nullptr;
}

model_view view_of(const fem_model &m)
{
    return {m.ncoor, m.ndof,   m.nenode, m.nepar, m.nelem,         m.nnode, m.xy,
            m.km,    m.eltype, m.ep,     m.mk,    m.support_codes, m.sc};
}

} // namespace torvak
