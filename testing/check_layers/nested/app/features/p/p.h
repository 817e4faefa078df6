#pragma once
#include "features/c/data/d.h"
