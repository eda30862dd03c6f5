#include "eigen/eigen.h"
