#pragma once
// Right: base is below low.
#include "base/base.h"
