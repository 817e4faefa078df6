#pragma once
// Where the search panel hands over to title requests. Until that subsystem
// lands, the panel is a plain one with its way back and the requests screen a
// titled page.

#include <cstdint>
#include <functional>
#include <string>

#include "base/observe/slot.h"
#include "ui/view.h"

namespace bl {

struct TitleRequestPanelOptions {
  std::string link;   // empty when opened from "Request it"
  std::string query;  // empty when opened from a link
  std::function<void()> onBack;
  std::function<void()> onYourRequests;
  std::function<void(std::int64_t contentId)> onOpenTitle;
};

struct TitleRequestsOptions {
  std::string link;
  std::string query;
};

class RequestLinks {
 public:
  static base::Slot<ui::Ref(TitleRequestPanelOptions)> titleRequestPanel;
  // Pushes the requests screen on the shell's navigator.
  static base::Slot<void(ui::Context&, TitleRequestsOptions)> openTitleRequests;
};

}  // namespace bl
