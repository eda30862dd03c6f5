/* Half bandwidth from the largest node-number difference within an element.
 *   km      incidences, nelem rows of nenode 1-based node numbers
 *   eltype  nelem records of eltype_record integers: field 0 the type code,
 *           field 1 the node count that counts where the code is not 0
 *   nelem   number of elements
 *   nenode  row stride of km; the node count of an element whose code is 0
 *   ndof    DOFs per node
 *   nnode   number of nodes
 *   n       out: the system order ndof·nnode
 * Returns ndof·(d + 1), d the largest difference between two node numbers of
 * one element (0 for a model without elements). */
#include "band.h"

#include "elements/elements.h"

namespace torvak {

int32_t half_bandwidth(const int32_t *km, const int32_t *eltype, int32_t nelem, int32_t nenode,
                       int32_t ndof, int32_t nnode, int32_t *n)
{
    int64_t d = 0;
    for (int64_t e = 0; e < nelem; e++) {
        const int32_t *rec = eltype + e * eltype_record;
        int32_t c = rec[0] != 0 ? rec[1] : nenode;
        const int32_t *row = km + e * nenode;
        for (int32_t p = 0; p < c; p++) {
            for (int32_t q = p + 1; q < c; q++) {
                int64_t diff = static_cast<int64_t>(row[p]) - row[q];
                if (diff < 0)
                    diff = -diff;
                if (diff > d)
                    d = diff;
            }
        }
    }
    *n = ndof * nnode;
    return static_cast<int32_t>(ndof * (d + 1));
}

} // namespace torvak
