#include "elements.h"
#include "band/band.h"
