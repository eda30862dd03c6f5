#include "mex.h"
#include "octave/quit.h"

#include "base/base.h"
#include "gateway/gateway.h"
#include "mex_glue.h"
