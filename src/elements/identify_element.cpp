/* Element type from the model's counts.
 *   ncoor   coordinates per node
 *   ndof    DOFs per node
 *   nodes   nodes per element
 *   nepar   parameters per element
 * Returns the type code whose counts match all four exactly, or 0. */
#include "elements.h"

int32_t identify_element(int32_t ncoor, int32_t ndof, int32_t nodes, int32_t nepar)
{
    static const int32_t table[11][5] = {
        {1, 2, 2, 2, 10015}, {1, 2, 2, 3, 15},   {1, 2, 2, 4, 17},    {2, 1, 6, 0, 2036},
        {2, 2, 2, 1, 10},    {2, 2, 3, 3, 1036}, {2, 2, 8, 3, 1416},  {2, 3, 2, 3, 10020},
        {2, 3, 2, 4, 20},    {3, 3, 2, 1, 110},  {3, 6, 2, 6, 120},
    };
    for (int32_t r = 0; r < 11; r++) {
        const int32_t *t = table[r];
        if (t[0] == ncoor && t[1] == ndof && t[2] == nodes && t[3] == nepar)
            return t[4];
    }
    return 0;
}
