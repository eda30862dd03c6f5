/* What an analysis reports before it runs, the same for a model's
 * (eigen_analysis) and for a caller's K and M (matrix_analysis).
 *   info       the in fields (keep, keep_context, keep_sparse, residual)
 *              stay; every out field is set
 *   nred       the order of the reduced system
 *   tolerance  the solver's, whose residual_bound is residual_limit */
#include "analysis.h"

namespace torvak {

void start_info(analysis_info *info, int32_t nred, double tolerance)
{
    info->status = status_converged;
    info->nred = nred;
    info->hbw = 0;
    info->passes = 0;
    info->assembly_seconds = 0.0;
    info->supports_seconds = 0.0;
    info->solve_seconds = 0.0;
    info->refused_row = -1;
    info->pivot = 0.0;
    info->sturm = -1;
    info->sturm_shift = 0.0;
    info->skipped = assembly_skips{};
    info->nmass = 0;
    info->rejected = 0;
    info->repeats = 0;
    info->threads = 0;
    info->residual_limit = residual_bound(tolerance);
    info->storage = 0;
    info->factor_entries = 0.0;
    info->rigid = -1;
    info->window_count[0] = info->window_count[1] = -1;
    info->window_modes = -1;
    info->capped = 0;
    info->nshift = 0;
}

} // namespace torvak
