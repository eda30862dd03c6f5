/* Half bandwidth from the largest node-number difference within an element. */
#include "band.h"

#include "elements/elements.h"

int32_t half_bandwidth(const int32_t *km, const int32_t *eltype, int32_t nelem,
                       int32_t nenode, int32_t ndof, int32_t nnode, int32_t *n)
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
