#pragma once
#include "features/h/screen/page.h"
#include "ui/view.h"
#include "base/json.h"
