/* Cutting the rows of a kernel into chunks, between which the caller's
 * thread asks the interrupt poll, and a chunk into parts for the thread
 * team. Both follow from the work of a row alone, never from the team, so
 * that the cut is the same for every thread count; each row's values are
 * computed whole inside one part, in their own term order, so the cut does
 * not change a bit either. Internal to the eigen solver. */
#ifndef TORVAK_EIGEN_ROW_CHUNKS_H
#define TORVAK_EIGEN_ROW_CHUNKS_H

#include <cstdint>

#include "base/base.h"

namespace torvak {

struct row_chunks {
    int64_t row_work; /* multiply-adds of a row */
    int64_t part;     /* rows of a part */
    int64_t chunk;    /* rows of a chunk: `parts` parts */
};

/* Chunks of about chunk_work() multiply-adds (interrupt_work in the
 * module) in parts of a `parts`-th of that: a part at least one row and a
 * multiple of `multiple` rows, a chunk whole parts, more than chunk_work()
 * only when one part is. The finer the parts, the more evenly a team
 * shares a small product, and the more often its threads claim one. */
inline row_chunks chunks_of(int64_t row_work, int64_t multiple, int64_t parts)
{
    int64_t part = items_in_work(row_work, chunk_work() / parts);
    part = (part + multiple - 1) / multiple * multiple;
    const int64_t chunk = items_in_work(row_work, chunk_work()) / part * part;
    return {row_work, part, chunk > part ? chunk : part};
}

/* Calls chunk(first, stop) for the chunks [first, stop) of rows 0 … n − 1
 * in ascending order and, after each, meters its work with
 * interrupt_after(meter, …) when meter is not NULL. Returns 1, or 0 as soon
 * as the poll says stop (the later chunks are not run). */
template <typename Chunk>
int32_t for_each_chunk(int64_t n, const row_chunks &c, int64_t *meter, const Chunk &chunk)
{
    for (int64_t first = 0; first < n; first += c.chunk) {
        const int64_t stop = n - first < c.chunk ? n : first + c.chunk;
        chunk(first, stop);
        if (meter != nullptr && interrupt_after(meter, (stop - first) * c.row_work))
            return 0;
    }
    return 1;
}

/* Parts of part rows that cover the rows first … stop − 1. */
inline int32_t parts_in(int64_t first, int64_t stop, int64_t part)
{
    return static_cast<int32_t>((stop - first + part - 1) / part);
}

} // namespace torvak

#endif
