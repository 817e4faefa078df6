#pragma once
// Where a view tells a link that would not open: the snack bars above a view that may
// have gone (nothing is said once it has).
//
//   ViewLinkMessenger m(&context(), _alive.guard());
//   co_await openLinkOrSay(&m, url, tr("the website"));

#include "base/async/alive.h"
#include "core/links.h"
#include "core/widgets/app_snack_bar.h"
#include "ui/view.h"

namespace bl {

class ViewLinkMessenger : public LinkMessenger {
 public:
  ViewLinkMessenger(ui::Context* cx, base::AliveGuard alive, ui::SnackBarMessengerState* messenger = nullptr)
      : _cx(cx), _alive(std::move(alive)), _messenger(messenger) {}
  bool shown() override { return _cx && bool(_alive) && _cx->mounted(); }
  void showError(const std::string& title, const std::string& detail) override {
    if (shown()) showAppSnackBar(*_cx, title, {.detail = detail, .kind = AppSnackKind::error, .messenger = _messenger});
  }

 private:
  ui::Context* _cx;
  base::AliveGuard _alive;
  ui::SnackBarMessengerState* _messenger;
};

}  // namespace bl
