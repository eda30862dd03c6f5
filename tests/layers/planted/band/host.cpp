#include "band.h"
#include "mex.h"
