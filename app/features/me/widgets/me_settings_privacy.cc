// The privacy card: who may see four kinds of the viewer's activity. A choice
// shows at once and is saved behind it; a refused save puts back that one
// choice, unless something else has changed it since.
#include <memory>
#include <utility>

#include "base/async/alive.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/settings_kit.h"
#include "features/auth/auth_service.h"
#include "features/me/data/settings_api.h"
#include "features/me/widgets/me_settings_cards.h"
#include "features/me/widgets/settings_choice.h"
#include "ui/layout.h"

namespace bl {

// Draws one choice row for each entry of a small table, taking the values from the user record
// AuthService holds. A choice travels through set(): a changed copy of the record goes to
// AuthService, whose listener rebuilds the card, and then the one field is sent to the server. The
// state itself keeps only the key of the row being saved, so what the rows show is always the
// shared record.
std::string visibilityLabel(const std::string& value) {
  if (value == "everyone") return tr("Everyone");
  if (value == "friends") return tr("Friends only");
  if (value == "only_me") return tr("Only me");
  // A value outside the three is shown as it came, not as a blank.
  return value;
}

namespace {

// The key does several jobs: it selects the member in fieldOf() and withField(), names the field
// sent to the server and makes the row's widget key. These places must agree on its spelling.
struct PrivacyRow {
  const char* key;
  const char* label;
};
constexpr PrivacyRow kRows[] = {{"privacyWatched", "Watch history"},
                                {"privacyReviews", "Reviews in friends' feeds"},
                                {"privacyWatchlist", "Watchlist"},
                                {"privacyLikes", "Likes"}};

// A key without a branch falls through to privacyLikes, here and in withField(), so a new row
// needs a branch in both. The reference points into u and lasts no longer than u does.
const std::string& fieldOf(const AuthUser& u, std::string_view key) {
  if (key == "privacyWatched") return u.privacyWatched;
  if (key == "privacyReviews") return u.privacyReviews;
  if (key == "privacyWatchlist") return u.privacyWatchlist;
  return u.privacyLikes;
}

// Sets a single member of the change and leaves the others untouched, then has copyWith() build a
// new record; u is not modified.
AuthUser withField(const AuthUser& u, std::string_view key, const std::string& value) {
  AuthUser::PrivacyChange change;
  if (key == "privacyWatched") change.privacyWatched = value;
  else if (key == "privacyReviews") change.privacyReviews = value;
  else if (key == "privacyWatchlist") change.privacyWatchlist = value;
  else change.privacyLikes = value;
  return u.copyWith(change);
}

class PrivacyView : public ui::StatefulView {
 public:
  explicit PrivacyView(AuthUser user) : StatefulView(ui::Key("settings-privacy")), user(std::move(user)) {}
  const AuthUser user;
  std::unique_ptr<ui::StateBase> createState() const override;
};

class PrivacyState : public ui::State<PrivacyView> {
 public:
  void initState() override {
    _auth = AuthService::instance().listen([this] {
      if (mounted()) setState([] {});
    });
  }
  void dispose() override { _auth = {}; }

  ui::Ref build(ui::Context& cx) override {
    const AuthUser& u = viewer();
    const std::vector<MenuItem> options = {{"everyone", visibilityLabel("everyone")},
                                           {"friends", visibilityLabel("friends")},
                                           {"only_me", visibilityLabel("only_me")}};
    ui::Refs rows;
    for (const PrivacyRow& row : kRows) {
      // Copied because the handler keeps it as the value to go back to, and the record it came
      // from may be replaced before then.
      const std::string current = fieldOf(u, row.key);
      rows.push_back(SettingsChoiceRow(
          {.label = tr(row.label),
           .value = current,
           .options = options,
           .onChanged = [this, key = std::string(row.key), current](std::string v) { base::spawn(set(key, v, current)); },
           .divider = !rows.empty(),
           .busy = _saving == row.key},
          ui::Key(std::string("privacy-") + row.key)));
    }
    return SettingsCard({.title = tr("What can others see"),
                         .icon = AppIcons::lock,
                         .iconColor = AppColors::of(cx).ring,
                         .child = ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch}, std::move(rows))});
  }

 private:
  // The viewer the service client holds, which follows every save; the tab's
  // copy until one is held.
  const AuthUser& viewer() const {
    const auto& held = AuthService::instance().user();
    return held ? *held : view().user;
  }

  // Takes its strings by value, since the coroutine goes on after the handler that called it has
  // returned.
  base::Task<> set(std::string key, std::string value, std::string current) {
    if (value == current) co_return;
    auto alive = _alive.guard();
    // Remembered before the wait, so that an undo cannot land on an account signed in meanwhile.
    const std::string id = viewer().id;
    AuthService::instance().setUser(std::make_shared<const AuthUser>(withField(viewer(), key, value)));
    if (mounted()) setState([&] { _saving = key; });
    bool failed = false;
    try {
      auto saving = updateUser(base::Json{{key, value}});
      co_await saving;
    } catch (const std::exception&) {
      failed = true;
    }
    if (failed) {
      // Only this row goes back, and only while it still shows what this save set:
      // another row saved meanwhile, or a later choice in this row, stays.
      const auto now = AuthService::instance().user();
      // If likes went from everyone to friends and the save failed, a record still on friends
      // returns to everyone; one that has since moved to only_me is left alone. This runs even
      // when the card is gone, as it touches only the service and locals.
      if (now && now->id == id && fieldOf(*now, key) == value)
        AuthService::instance().setUser(std::make_shared<const AuthUser>(withField(*now, key, current)));
      if (alive && mounted()) showAppSnackBar(context(), tr("Could not save that"), {.kind = AppSnackKind::error});
    }
    if (alive && mounted()) setState([&] { _saving.reset(); });
  }

  // The key of the row shown as busy, empty when none is.
  std::optional<std::string> _saving;
  base::Subscription _auth;
  base::AliveFlag _alive;
};

std::unique_ptr<ui::StateBase> PrivacyView::createState() const { return std::make_unique<PrivacyState>(); }

}  // namespace

ui::Ref PrivacyCard(AuthUser user) { return ui::make<PrivacyView>(std::move(user)); }

}  // namespace bl
