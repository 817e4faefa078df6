#pragma once
// The title-request form of the panel and the screen: a name or a pasted link,
// sent to the service, and its answer (the title is already here, requested,
// asked before); a request only members may make opens the Premium screen.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/async/alive.h"
#include "base/async/task.h"
#include "base/observe/subscription.h"
#include "features/requests/data/title_requests.h"
#include "ui/editing/text_editing.h"
#include "ui/view.h"

namespace bl {

struct TitleRequestFormOptions {
  std::string link;
  std::string query;
  std::function<void(std::int64_t contentId)> onOpenTitle;
  // A request was made (the screen reloads its list).
  std::function<void()> onRequested;
};

class TitleRequestForm : public ui::StatefulView {
 public:
  explicit TitleRequestForm(TitleRequestFormOptions o, ui::Key key = ui::Key("title-request-form"))
      : StatefulView(std::move(key)), o(std::move(o)) {}
  const TitleRequestFormOptions o;
  std::unique_ptr<ui::StateBase> createState() const override;
};

class TitleRequestFormState : public ui::State<TitleRequestForm> {
 public:
  void initState() override;
  void dispose() override;
  ui::Ref build(ui::Context& cx) override;
  bool canSend() const;
  base::Task<> send();

 private:
  ui::Ref answer(ui::Context& cx);

  std::unique_ptr<ui::TextEditingController> _text;
  bool _busy = false;
  std::optional<RequestOutcome> _outcome;
  std::optional<std::string> _error;
  bool _needsPremium = false;
  base::Subscription _changes;
  base::AliveFlag _alive;
};

}  // namespace bl
