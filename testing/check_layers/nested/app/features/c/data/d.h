#pragma once
#include "features/p/p.h"
