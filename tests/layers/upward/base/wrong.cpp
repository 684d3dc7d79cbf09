// Wrong: base is below top.
#include "top/top.h"
