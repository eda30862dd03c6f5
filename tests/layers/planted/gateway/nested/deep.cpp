#include "../gateway.h"
  #	include "mex/mex_glue.h"
