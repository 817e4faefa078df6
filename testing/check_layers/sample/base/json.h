#pragma once
#include "platform/http.h"
