#include "lanczos.h"
#include "solver/solver.h"
#include "missing.h"
#include "eigen/absent.h"
