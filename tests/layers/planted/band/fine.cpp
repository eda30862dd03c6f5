#include "band.h"

#include <vector>

#include <band/band.h>
#include "base/base.h"
#include "elements/elements.h"
