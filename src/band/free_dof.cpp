/* Global DOF of a row of the reduced system: the inverse of apply_supports,
 * which keeps the free DOFs in ascending order.
 *   support_codes  per node the ascending decimal digits of its supported
 *                  1-based DOFs; a digit above ndof is ignored
 *   nnode, ndof    nodes and DOFs per node
 *   row            0-based row of the reduced system
 * Returns the 0-based global DOF (node − 1)·ndof + p, or −1 when the reduced
 * system has no such row. free_dof_count gives the order of the reduced
 * system, the number of free DOFs. */
#include "band.h"

namespace torvak {

/* 1 when DOF p (0-based) is among the digits of code. */
static bool supported(int32_t code, int32_t p)
{
    for (int32_t c = code; c > 0; c = c / 10)
        if (c % 10 == p + 1)
            return true;
    return false;
}

int64_t free_dof_ranks(const int32_t *support_codes, int32_t nnode, int32_t ndof, int64_t *rank)
{
    int64_t count = 0;
    for (int32_t k = 0; k < nnode; k++)
        for (int32_t p = 0; p < ndof; p++)
            rank[static_cast<int64_t>(k) * ndof + p] =
                supported(support_codes[k], p) ? -1 : count++;
    return count;
}

int32_t free_dof(const int32_t *support_codes, int32_t nnode, int32_t ndof, int32_t row)
{
    int32_t seen = 0;
    for (int32_t k = 0; k < nnode; k++)
        for (int32_t p = 0; p < ndof; p++) {
            if (supported(support_codes[k], p))
                continue;
            if (seen == row)
                return k * ndof + p;
            seen = seen + 1;
        }
    return -1;
}

int32_t free_dof_count(const int32_t *support_codes, int32_t nnode, int32_t ndof)
{
    int32_t count = 0;
    for (int32_t k = 0; k < nnode; k++)
        for (int32_t p = 0; p < ndof; p++)
            if (!supported(support_codes[k], p))
                count = count + 1;
    return count;
}

} // namespace torvak
