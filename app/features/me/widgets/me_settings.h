#pragma once
// The Me screen's settings tab: every account and application setting as
// cards, in one column below the desktop width and by category in two panes
// on it. It loads the sign-in methods once for the account cards.
//
//   ui::make<MeSettingsTab>(user)
//
// Also the doors of linking the viewer's Telegram account, as the download
// sheets use them. Until the account settings fill them, linking counts as not
// available, so the download sheets never suggest it.
//
//   if (TelegramConnect::available()) co_await TelegramConnect::open(cx);

#include <memory>
#include <optional>
#include <string>

#include "base/async/alive.h"
#include "base/async/task.h"
#include "base/observe/slot.h"
#include "features/auth/auth_user.h"
#include "features/me/data/settings_api.h"
#include "features/me/widgets/settings_panes.h"
#include "ui/view.h"

namespace ui {
class Context;
}

namespace bl {

class TelegramConnect {
 public:
  // Learns once whether the service links Telegram accounts, and hands the
  // viewer's link to the membership.
  static inline base::Slot<base::Task<>()> prime{"TelegramConnect.prime"};
  // Whether linking is known to be available; not yet learnt answers false.
  static inline base::Slot<bool()> available{"TelegramConnect.available"};
  // Shows the linking sheet, one at a time.
  static inline base::Slot<base::Task<>(ui::Context&)> open{"TelegramConnect.open"};
};

class MeSettingsTab : public ui::StatefulView {
 public:
  explicit MeSettingsTab(AuthUser user) : StatefulView(ui::Key("me-settings")), user(std::move(user)) {}
  const AuthUser user;
  std::unique_ptr<ui::StateBase> createState() const override;
};

class MeSettingsTabState : public ui::State<MeSettingsTab> {
 public:
  void initState() override;
  // Warms the other panes' type once, in idle turns.
  void didChangeDependencies() override;
  ui::Ref build(ui::Context& cx) override;

  SettingsCategory category() const { return _category; }
  const std::optional<SignInMethods>& methods() const { return _methods; }
  bool methodsFailed() const { return _methodsFailed; }
  // The override after an e-mail change, else the viewer's address, else "".
  std::string email() const;
  base::Task<> loadMethods();

 private:
  struct Entry {
    SettingsCategory category;
    ui::Ref child;
    bool ownsGap = false;
  };
  std::vector<Entry> entries();
  static ui::Refs stacked(const std::vector<Entry>& entries);
  void select(SettingsCategory c);
  void showComing(int at);
  void revealNextCard(int at);
  ui::Ref desktopPanes(std::vector<Entry> all);

  std::optional<SignInMethods> _methods;
  bool _methodsFailed = false;
  std::optional<std::string> _emailOverride;
  SettingsCategory _category = SettingsCategory::account;
  // A switch builds the chosen pane's first card out of sight while the pane shown stays (the
  // frame of the switch), shows it in the next frame and one more card in each frame after, so
  // no one frame builds, lays out and paints a whole pane. Each switch counts, so a later one
  // ends an earlier one's and cards of a category left are never built.
  SettingsCategory _shown = SettingsCategory::account;
  int _shownAt = 0;  // the switch that brought the shown pane
  ui::Ref _shownColumn, _comingColumn;
  bool _keepShown = false;  // the shown column came in as it was laid out: not built again
  std::size_t _cardsShown = SIZE_MAX;
  int _switches = 0;
  bool _warmed = false;
  base::AliveFlag _alive;
};

}  // namespace bl
