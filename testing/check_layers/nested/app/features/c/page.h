#pragma once
#include "features/c/data/d.h"
#include "features/p/p.h"
