#include "elements/elements.h"
