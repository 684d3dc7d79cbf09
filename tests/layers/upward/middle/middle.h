#pragma once
// Right: low's folder is inside middle's, and low is below middle.
#include "base/base.h"
#include "middle/low/low.h"
