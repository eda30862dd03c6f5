#include "eigen.h"

#include "elements/elements.h"
