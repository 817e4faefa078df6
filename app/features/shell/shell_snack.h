#pragma once
// The snack-bar host above the root navigator: notices shown on it stay
// visible when a sheet closes.

#include "ui/key.h"

namespace bl {

const ui::GlobalKey& rootMessengerKey();

}  // namespace bl
