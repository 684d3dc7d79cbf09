// Wrong: side is beside middle, not below it.
#include "side/side.h"
#include "middle/middle.h"
