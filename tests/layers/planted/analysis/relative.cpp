#include "analysis.h"
#include <gateway/gateway.h>
#include "../gateway/gateway.h"
#include "../../check_includes.sh"
