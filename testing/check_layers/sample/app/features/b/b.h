#pragma once
#include "core/api.h"
