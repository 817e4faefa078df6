#pragma once
#include "features/h/data/store.h"
#include "ui/view.h"
