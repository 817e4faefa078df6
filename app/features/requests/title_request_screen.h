#pragma once
// Asking for a title the catalogue lacks: the screen (the form over the
// viewer's requests) and the panel the search shows in its place.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/alive.h"
#include "base/async/task.h"
#include "features/requests/data/title_requests.h"
#include "features/requests/request_links.h"
#include "ui/view.h"

namespace bl {

class TitleRequestScreen : public ui::StatefulView {
 public:
  TitleRequestScreen(std::string query, std::string link)
      : StatefulView(ui::Key("title-request-screen")), query(std::move(query)), link(std::move(link)) {}
  const std::string query, link;
  std::unique_ptr<ui::StateBase> createState() const override;
};

class TitleRequestScreenState : public ui::State<TitleRequestScreen> {
 public:
  void initState() override;
  ui::Ref build(ui::Context& cx) override;
  base::Task<> reload();
  const std::optional<std::vector<TitleRequest>>& requests() const { return _requests; }

 private:
  ui::Ref yourRequests(ui::Context& cx);

  std::optional<std::vector<TitleRequest>> _requests;
  bool _failed = false;
  int _generation = 0;
  base::AliveFlag _alive;
};

ui::Ref TitleRequestPanel(TitleRequestPanelOptions o);
// Pushes the screen on the shell's navigator; completes when it closes.
base::Task<void> openTitleRequests(ui::Context& cx, TitleRequestsOptions o = {});

}  // namespace bl
