#pragma once
// Google's "G", painted in its four colours, for the sign-in buttons and the
// account's sign-in methods.

#include "ui/view.h"

namespace bl {

ui::Ref GoogleMark(double size = 18);

}  // namespace bl
