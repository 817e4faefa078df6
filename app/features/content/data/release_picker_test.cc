#include "features/content/data/release_picker.h"

#include <gtest/gtest.h>
