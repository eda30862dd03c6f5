/* Zero-length test of the line elements.
 *   elem_no  1-based element number, for the message
 *   L        element length
 * Returns 1 when L >= min_element_length. Otherwise (NaN included) formats
 * the message into msgbuf, passes it to the text form of notify and
 * returns 0. */
#include <cstdio>

#include "base/base.h"
#include "elements.h"

namespace torvak {

int32_t element_length_ok(int32_t elem_no, double L)
{
    if (L >= min_element_length)
        return 1;
    /* "L\xe4nge": the a-umlaut as its ISO 8859-1 byte */
    std::snprintf(msgbuf, msgbuf_size, "Element%6ld hat die L\xe4nge%12.6g",
                  static_cast<long>(elem_no), L);
    notify("Element wird nicht verwendet!", msgbuf);
    return 0;
}

} // namespace torvak
