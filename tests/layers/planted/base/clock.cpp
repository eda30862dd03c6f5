#include "base.h"

#include <ctime>
// #include "gateway/gateway.h" (a comment, not an include)
#include "stray.h"
#include "tools/helper.h"
