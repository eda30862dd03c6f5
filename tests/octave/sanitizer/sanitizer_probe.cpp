/* Test-only MEX module of the sanitizer tree, never shipped. Loaded into
 * Octave under the settings of the sanitizer run, sanitizer_probe(what)
 * commits one deliberate fault, so that a test can show that the run
 * reports it and fails:
 *   'leak'      drops a block of 4321 bytes obtained in mexFunction itself,
 *               the shallowest place a module allocates (its caller is the
 *               host): the leak check at exit must report it past the
 *               suppressions of the host's own blocks;
 *   'overflow'  reads one element past a heap block (AddressSanitizer);
 *   'signed'    overflows a signed integer (UndefinedBehaviorSanitizer).
 * It returns the value it read or computed. */
#include "mex.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace {
/* Where the blocks pass through: the leaked one, so that its allocation
 * stays, and the overrun one, so that the compiler cannot see its size (the
 * read is then AddressSanitizer's to catch, not an object-size check's). */
void *volatile dropped = nullptr;
int *volatile overrun = nullptr;
volatile int index_past_end = 4;
volatile int largest = INT_MAX;
} // namespace

__attribute__((visibility("default"))) void mexFunction(int, mxArray *plhs[], int nrhs,
                                                        const mxArray *prhs[])
{
    char what[16] = "";
    if (nrhs != 1 || mxGetString(prhs[0], what, sizeof what) != 0)
        mexErrMsgIdAndTxt("sanitizer_probe:usage",
                          "sanitizer_probe('leak' | 'overflow' | 'signed')");
    double value = 0;
    if (std::strcmp(what, "leak") == 0) {
        dropped = std::malloc(4321);
        value = dropped != nullptr ? 1 : 0;
        dropped = nullptr;
    } else if (std::strcmp(what, "overflow") == 0) {
        overrun = static_cast<int *>(std::calloc(4, sizeof(int)));
        int *block = overrun;
        value = block[index_past_end];
        std::free(block);
    } else if (std::strcmp(what, "signed") == 0) {
        value = largest + 1;
    } else {
        mexErrMsgIdAndTxt("sanitizer_probe:usage", "unknown fault %s", what);
    }
    plhs[0] = mxCreateDoubleScalar(value);
}
