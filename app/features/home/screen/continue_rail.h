#pragma once
// The continue-watching rail of a home: the viewer's entries newest first,
// each resumed through the launch gate; nothing while there are none.

#include <string>

#include "ui/view.h"

namespace bl {

ui::Ref ContinueRail(std::string title, std::string key);

}  // namespace bl
