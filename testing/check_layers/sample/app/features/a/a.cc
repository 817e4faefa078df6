#include "features/b/b.h"
