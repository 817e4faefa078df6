#pragma once
// The Browse tab: two ways into browsing (by filters, by tags) and, below
// them, the home answer's rows that suit browsing, shown with the home's own
// rail sections. Rows come a few at a time: enough to fill the window, then
// one more each time the viewer nears the end.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/widgets/app_icon.h"
#include "features/home/data/home_api.h"
#include "ui/view.h"

namespace bl {

// The rows the hub shows, in the answer's order.
std::vector<ApiHomeRow> browseHubRows(const HomeData& home);

struct DiscoverCardOptions {
  IconData icon;
  std::string title;
  std::string subtitle;
  std::function<void()> onTap;
};
ui::Ref DiscoverCard(DiscoverCardOptions o, ui::Key key = {});

class BrowseHubScreen : public ui::StatefulView {
 public:
  BrowseHubScreen() : StatefulView(ui::Key("browse-hub")) {}
  std::unique_ptr<ui::StateBase> createState() const override;
};

}  // namespace bl
