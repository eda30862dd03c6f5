/* Second half of a call: result buffers, the analysis on the model store,
 * the outputs, and the release of everything.
 *
 *   nlhs        number of requested outputs (at least 2; a third is created
 *               only when more than 2 are requested)
 *   neig        wanted eigenpairs, not negative
 *   out         where the outputs are created and the buffers obtained
 *   error_text  receives the message when the buffers cannot be obtained
 * Output 1 is nconv, output 2 the 1 × nconv circular frequencies, output 3
 * the (nnode·ndof) × nconv mode matrix, column c receiving vector c of the
 * row-major block. */
#include "gateway.h"

#include <cmath>
#include <cstdio>

#include "analysis/analysis.h"
#include "base/base.h"

int32_t build_results(int32_t nlhs, int32_t neig, const result_output *out, char *error_text)
{
    int64_t n = static_cast<int64_t>(model.nnode) * model.ndof;
    double *lambda = out->alloc_doubles(out->context, neig);
    double *modes = nullptr;
    /* n·neig in 64 bits; a product beyond the address space cannot be held. */
    if (lambda != nullptr &&
        (neig == 0 || n <= INT64_MAX / static_cast<int64_t>(sizeof(double)) / neig))
        modes = out->alloc_doubles(out->context, n * neig);
    if (lambda == nullptr || modes == nullptr) {
        model_free();
        if (lambda != nullptr)
            out->free_doubles(out->context, lambda);
        std::snprintf(error_text, error_text_size, "%s", text_no_memory);
        return 0;
    }

    int32_t nconv =
        eigen_analysis(neig, model.ncoor, model.ndof, model.nenode, model.nepar, model.nelem,
                       model.nnode, model.xy, model.km, model.eltype, model.ep,
                       model.support_codes, model.mk, model.sc, lambda, modes);

    double *count = out->create_matrix(out->context, output_nconv, 1, 1);
    double *omega = out->create_matrix(out->context, output_omega, 1, nconv);
    double *shapes = nlhs > output_modes
                         ? out->create_matrix(out->context, output_modes, n, nconv)
                         : nullptr;
    if (count != nullptr)
        count[0] = nconv;
    if (omega != nullptr)
        for (int32_t i = 0; i < nconv; i++)
            omega[i] = std::sqrt(lambda[i]);
    if (shapes != nullptr)
        for (int64_t r = 0; r < n; r++)
            for (int64_t c = 0; c < nconv; c++)
                shapes[c * n + r] = modes[r * nconv + c];

    model_free();
    out->free_doubles(out->context, lambda);
    out->free_doubles(out->context, modes);
    return 1;
}
