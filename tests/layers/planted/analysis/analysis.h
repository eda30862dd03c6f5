#  include "band/band.h"
#include "lanczos/lanczos.h"
#include "elements/elements.h"
#include "eigen/eigen.h"
