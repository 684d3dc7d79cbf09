#pragma once
// Right: middle directly, base through middle, and a folder that is no layer.
#include "base/base.h"
#include "middle/middle.h"
#include "gtest/gtest.h"
