/* What both torvak_s and torvak_eigs take from a result_output: the
 * buffers a call's results are computed into, the scalar fields of info
 * and the fields of the Sturm counts and shifts.
 *   out        where they come from and go back to
 *   n          rows of the mode block
 *   neig       wanted pairs; an order-n problem has at most n, so the
 *              buffers hold min(neig, n) however large neig is
 *   residuals  whether room for the backward errors is wanted
 * They are obtained in the order eigenvalues, mode block, residuals. */
#include "gateway.h"

namespace torvak {

int32_t obtain_buffers(const result_output *out, int64_t n, int32_t neig, bool residuals,
                       result_buffers *b)
{
    *b = result_buffers{};
    const int64_t pairs = neig < n ? neig : n;
    b->lambda = out->alloc_doubles(out->context, pairs);
    /* n·pairs in 64 bits; a product beyond the address space cannot be held. */
    if (b->lambda != nullptr &&
        (pairs == 0 || n <= INT64_MAX / static_cast<int64_t>(sizeof(double)) / pairs))
        b->modes = out->alloc_doubles(out->context, n * pairs);
    if (b->modes != nullptr && residuals)
        b->residual = out->alloc_doubles(out->context, pairs);
    if (b->lambda != nullptr && b->modes != nullptr && (!residuals || b->residual != nullptr))
        return 1;
    release_buffers(out, b);
    return 0;
}

void release_buffers(const result_output *out, result_buffers *b)
{
    double *held[3] = {b->lambda, b->modes, b->residual};
    for (double *p : held)
        if (p != nullptr)
            out->free_doubles(out->context, p);
    *b = result_buffers{};
}

int32_t info_scalar(const result_output *out, int32_t field, double value)
{
    double *p = out->info_matrix(out->context, field, 1, 1);
    if (p == nullptr)
        return 0;
    p[0] = value;
    return 1;
}

int32_t info_sturm_counts(const result_output *out, int32_t field, const analysis_info &info,
                          const analysis_options &opt)
{
    if (opt.windowed == 0)
        return info.sturm < 0 || info_scalar(out, field, info.sturm);
    if (info.window_count[0] < 0 && info.window_count[1] < 0)
        return 1;
    double *p = out->info_matrix(out->context, field, 1, 2);
    if (p == nullptr)
        return 0;
    p[0] = info.window_count[0];
    p[1] = info.window_count[1];
    return 1;
}

int32_t info_rigid_shift(const result_output *out, int32_t rigid_field, int32_t shift_field,
                         const analysis_info &info, const analysis_options &opt)
{
    if (opt.free_modes != 0 && info.rigid >= 0 && !info_scalar(out, rigid_field, info.rigid))
        return 0;
    const int32_t count = info.nshift < max_shifts ? info.nshift : max_shifts;
    if (count <= 0)
        return 1;
    double *p = out->info_matrix(out->context, shift_field, 1, count);
    if (p == nullptr)
        return 0;
    for (int32_t i = 0; i < count; i++)
        p[i] = info.shift[i];
    return 1;
}

} // namespace torvak
