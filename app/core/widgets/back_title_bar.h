#pragma once
// The top bar of a page pushed over the shell: a round back button and the page's title as a
// heading. A press goes back through the nearest navigator.
//
//   ui::Column({bl::BackTitleBar(tr("Connect a TV")), ui::Expanded(body)})

#include <string>

#include "ui/view.h"

namespace bl {

ui::Ref BackTitleBar(std::string title);

}  // namespace bl
