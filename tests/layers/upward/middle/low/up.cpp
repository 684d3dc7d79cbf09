// Wrong: middle holds low's folder, but it is above low.
#include "middle/middle.h"
