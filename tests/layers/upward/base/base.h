#pragma once
#include <string>

#include "base/unit.h"
