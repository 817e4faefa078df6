// The sessions card: where the account is signed in, ending one or all other
// sessions, and the two account-wide actions below them.
#include <memory>
#include <utility>

#include "base/async/clock.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/desktop_selectable.h"
#include "core/widgets/settings_kit.h"
#include "core/widgets/tactile.h"
#include "features/auth/auth_service.h"
#include "features/connect_tv/connect_tv_screen.h"
#include "features/me/widgets/delete_account_sheet.h"
#include "features/me/widgets/me_settings_cards.h"
#include "features/me/widgets/settings_icons.h"
#include "ui/decoration.h"
#include "ui/editing/text_field.h"
#include "ui/layout.h"
#include "ui/text.h"

namespace bl {

namespace {

// Draws the sessions card around one fetched list. load() fills the list, at the start and again
// whenever tvConnections() announces a change, and body() turns the list and the two failure flags
// into a notice, a loading row or the session rows. A row's cross leads to revokeOne() and the
// button in the header to revokeOthers(); both ask first, call the service, and then trim the list
// held here, with a new fetch only when the current session is not known.
ui::Ref line(const AppColors& c, double opacity) {
  return ui::Box({.height = 1, .decoration = {.color = c.line.withOpacity(opacity)}});
}

ui::Ref thisDevicePill(const AppColors& c) {
  return ui::Box({.padding = {8, 3, 8, 3}, .decoration = {.color = c.ring.withOpacity(0.12), .radius = 999}},
                 ui::Text(tr("This device"), {.style = AppTypography::body(11, {.color = c.ring, .weight = 600})}));
}

// Lays out one session: icon, title, optional detail lines and, if onRevoke is set, the round
// button that ends it. An empty onRevoke is how body() marks a row that must not offer this.
ui::Ref sessionRow(ui::Context& cx, const AuthSession& s, std::function<void()> onRevoke) {
  const AppColors& c = AppColors::of(cx);
  const std::string device = s.device();
  const bool phone = device == "Mobile" || device == "Android";
  // The current session gets a title made from surfaceName(), ending in "on Linux", when its
  // record does not count as an app session. Every other row shows the label from its record.
  const std::string title = s.isCurrent && !s.isApp() ? trf("Brisalune app on {0}", {surfaceName()}) : s.label();
  ui::Refs head{ui::Flexible(ui::Text(title, {.style = AppTypography::prose(c.text, 14, {.weight = 700}),
                                              .maxLines = 1,
                                              .softWrap = false,
                                              .overflow = ui::TextOverflow::ellipsis}))};
  if (s.isCurrent) {
    head.push_back(ui::Gap(8));
    head.push_back(thisDevicePill(c));
  }
  ui::Refs texts{ui::Row(std::move(head))};
  const ui::TextStyle small = AppTypography::body(12, {.color = c.mutedText});
  // The label is worked out against the wall clock at this build, so it ages until the next one.
  // An empty label leaves out both the line and its gap.
  if (std::string active = s.lastActiveLabel(base::clock().wallMs()); !active.empty()) {
    texts.push_back(ui::Gap(2));
    texts.push_back(ui::Text(active, {.style = small, .maxLines = 1, .softWrap = false}));
  }
  if (s.ipAddress) {
    texts.push_back(ui::Gap(2));
    texts.push_back(DesktopSelectable({.text = *s.ipAddress, .style = small, .maxLines = 1}));
  }
  ui::Refs row{AppIcon(phone ? SettingsIcons::phone : SettingsIcons::monitor, {.size = 24, .color = c.text}),
               ui::Gap(12),
               ui::Expanded(ui::Column({.crossAxis = ui::CrossAxisAlignment::start}, std::move(texts)))};
  if (onRevoke) {
    row.push_back(ui::Gap(10));
    // The button is keyed by the session token, because two sessions can carry the same label.
    row.push_back(Tactile(
        {.onTap = std::move(onRevoke), .scale = 0.9, .semanticLabel = trf("Terminate the session on {0}", {s.label()})},
        ui::Box({.width = 32,
                 .height = 32,
                 .decoration = {.shape = ui::Shape::circle, .border = ui::Border::all(c.danger.withOpacity(0.45), 1)},
                 .alignment = ui::Alignment::center},
                AppIcon(SettingsIcons::cross, {.size = 14, .stroke = 2, .color = c.danger})),
        ui::Key("revoke-" + s.token)));
  }
  return ui::Padding({.vertical = 10}, ui::Row(std::move(row)));
}

class SessionsCardView : public ui::StatefulView {
 public:
  explicit SessionsCardView(std::string email) : StatefulView(ui::Key("settings-sessions")), email(std::move(email)) {}
  // Not shown on the card; it is passed to the delete-account sheet.
  const std::string email;
  std::unique_ptr<ui::StateBase> createState() const override;
};

class SessionsCardState : public ui::State<SessionsCardView> {
 public:
  void initState() override {
    base::spawn(load());
    // Connecting a television can change the list, so each announcement fetches it again.
    _tvs = tvConnections().listen([this] { base::spawn(load()); });
  }

  ui::Ref build(ui::Context& cx) override {
    const AppColors& c = AppColors::of(cx);
    ui::Ref all;
    // With fewer than two sessions there is no other one to end, and the header stays without a
    // button.
    if (_sessions && _sessions->size() >= 2)
      all = SettingsButton({.label = "All",
                            .onTap = [this] { base::spawn(revokeOthers()); },
                            .icon = SettingsIcons::cross,
                            .kind = SettingsButtonKind::danger},
                           ui::Key("sessions-all"));
    ui::Refs col{body(cx), ui::Gap(18), line(c, 0.5), ui::Gap(18),
                 SettingsButton({.label = tr("Delete account and all data"),
                                 .onTap = [this] { base::spawn(showDeleteAccountSheet(context(), view().email)); },
                                 .icon = SettingsIcons::bin,
                                 .kind = SettingsButtonKind::danger,
                                 .expand = true},
                                ui::Key("settings-delete-account")),
                 ui::Gap(10),
                 SettingsButton({.label = _loggingOut ? tr("Logging out…") : tr("Log out"),
                                 .onTap = [this] { base::spawn(logOut()); },
                                 .icon = SettingsIcons::logOut,
                                 .kind = SettingsButtonKind::danger,
                                 .busy = _loggingOut,
                                 .expand = true},
                                ui::Key("settings-log-out"))};
    return SettingsCard({.title = tr("Sessions"),
                         .trailing = all,
                         .child = ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch}, std::move(col))});
  }

  const std::optional<std::vector<AuthSession>>& sessions() const { return _sessions; }

 private:
  // Shared by both failure notices; they differ only in their text, and both lead to retry().
  ui::Ref retryNotice(const AppColors& c, const std::string& text) {
    return ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch},
                      {ui::Text(text, {.style = AppTypography::prose(c.mutedText, 13)}), ui::Gap(10),
                       SettingsButton({.label = tr("Retry"), .onTap = [this] { retry(); }}, ui::Key("sessions-retry"))});
  }

  // The order of the tests matters. A failed load leaves an earlier list in place, so the flag has
  // to win over the rows. _reloadFailed goes with an emptied list, which would otherwise look like
  // one still loading.
  ui::Ref body(ui::Context& cx) {
    const AppColors& c = AppColors::of(cx);
    if (_loadFailed) return retryNotice(c, tr("Couldn't load your sessions."));
    if (_reloadFailed)
      return retryNotice(c, tr("Your other devices were signed out. This list couldn't be reloaded to show what's left."));
    if (!_sessions) return SettingsLoadingRow();
    if (_sessions->empty())
      return ui::Text(tr("No active sessions found"), {.style = AppTypography::prose(c.mutedText, 13)});
    // Tells whether the service marked any row as this device. revokeOne() needs to know, because
    // without a mark this device's own row carries a cross like the rest.
    const bool identified = std::any_of(_sessions->begin(), _sessions->end(), [](const AuthSession& s) { return s.isCurrent; });
    ui::Refs rows;
    for (const AuthSession& s : *_sessions) {
      if (!rows.empty()) rows.push_back(line(c, 0.6));
      std::function<void()> revoke;
      // The session is captured as a copy: the list it came from may be replaced or trimmed before
      // the tap comes.
      if (!s.isCurrent) revoke = [this, s, identified] { base::spawn(revokeOne(s, identified)); };
      rows.push_back(sessionRow(cx, s, std::move(revoke)));
    }
    return ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch}, std::move(rows));
  }

  void notify(const std::string& title, AppSnackKind kind, std::optional<std::string> detail = std::nullopt) {
    if (mounted()) showAppSnackBar(context(), title, {.detail = std::move(detail), .kind = kind});
  }

  // Fetches the list and reports whether that worked. Callers that spawn it ignore the result and
  // rely on the flags; revokeOthers() uses it to choose a different notice. Success clears both
  // flags, while failure sets _loadFailed and keeps the old list.
  base::Task<bool> load() {
    auto alive = _alive.guard();
    try {
      auto reading = fetchSessions();
      std::vector<AuthSession> list = co_await reading;
      if (alive && mounted())
        setState([&] {
          _sessions = std::move(list);
          _loadFailed = _reloadFailed = false;
        });
      co_return true;
    } catch (const std::exception&) {
      if (alive && mounted()) setState([&] { _loadFailed = true; });
      co_return false;
    }
  }

  // Empties the list as well as the flags, so that body() shows the loading row while the new
  // fetch runs.
  void retry() {
    setState([&] {
      _sessions.reset();
      _loadFailed = _reloadFailed = false;
    });
    base::spawn(load());
  }

  // Signing out may take this card away, hence the test of the guard before the button is
  // released.
  base::Task<> logOut() {
    auto alive = _alive.guard();
    setState([&] { _loggingOut = true; });
    auto out = AuthService::instance().signOut();
    co_await out;
    if (alive && mounted()) setState([&] { _loggingOut = false; });
  }

  // Ends one session. Both arguments are copies, as the coroutine outlives the handler and the
  // list. If no row was marked current, it first asks for this device's token, so that the viewer
  // does not end the session in use by mistake.
  base::Task<> revokeOne(AuthSession s, bool identified) {
    auto alive = _alive.guard();
    if (!identified) {
      auto reading = fetchCurrentSessionToken();
      const std::optional<std::string> token = co_await reading;
      if (!alive || !mounted()) co_return;
      // The chosen row turns out to be this device: nothing is revoked, and the viewer is pointed
      // to Log out.
      if (token && *token == s.token) {
        notify(tr("That's the device you're on"), AppSnackKind::info, tr("Use Log out below to end this session."));
        co_return;
      }
      // A token that was found and did not match proves that the row is another device, so the
      // plain message is enough. Without a token it remains unknown, and the message warns that
      // this device may be the one signed out.
      identified = token.has_value();
    }
    const std::string message =
        identified ? trf("{0} will be signed out immediately.", {s.label()})
                   : trf("{0} will be signed out immediately. This device could not be identified, so if you're "
                         "reading this on {1}, it will be signed out too.",
                         {s.label(), s.label()});
    auto asking = confirmDestructive(context(), tr("Terminate this session?"), message, tr("Terminate"));
    const bool go = co_await asking;
    if (!go || !alive) co_return;
    try {
      auto revoking = revokeSession(s.token);
      co_await revoking;
    } catch (const std::exception&) {
      notify(tr("Failed to revoke session"), AppSnackKind::error);
      co_return;
    }
    if (!alive || !mounted()) co_return;
    // Removes the row by its token without fetching again. The list may have been emptied by a
    // retry while the question was open, so it is tested first.
    setState([&] {
      if (_sessions) std::erase_if(*_sessions, [&](const AuthSession& x) { return x.token == s.token; });
    });
    notify(tr("Session revoked"), AppSnackKind::success);
  }

  base::Task<> revokeOthers() {
    auto alive = _alive.guard();
    auto asking = confirmDestructive(context(), tr("Terminate all other sessions?"),
                                     tr("Every device except this one will be signed out immediately."),
                                     tr("Terminate all"));
    const bool go = co_await asking;
    if (!go || !alive) co_return;
    try {
      auto revoking = revokeOtherSessions();
      co_await revoking;
    } catch (const std::exception&) {
      notify(tr("Failed to revoke sessions"), AppSnackKind::error);
      co_return;
    }
    if (!alive || !mounted()) co_return;
    // Collects what should remain. Of three sessions with one marked current, that one stays and
    // no fetch is needed. If none is marked, or no list is held, left is empty and the service has
    // to be asked.
    std::vector<AuthSession> left;
    if (_sessions)
      for (const AuthSession& s : *_sessions)
        if (s.isCurrent) left.push_back(s);
    if (!left.empty()) {
      setState([&] { _sessions = std::move(left); });
    } else {
      auto reloading = load();
      const bool ok = co_await reloading;
      // load() has just set _loadFailed, whose notice speaks only of loading. It is exchanged for
      // _reloadFailed, whose notice also says that the other devices were signed out, and the
      // outdated list is dropped.
      if (!ok && alive && mounted())
        setState([&] {
          _sessions.reset();
          _loadFailed = false;
          _reloadFailed = true;
        });
    }
    notify(tr("All other sessions revoked"), AppSnackKind::success);
  }

  // Without a value until the first load succeeds and after a retry; an empty list inside it means
  // that the service reported no sessions.
  std::optional<std::vector<AuthSession>> _sessions;
  bool _loadFailed = false, _reloadFailed = false, _loggingOut = false;
  base::Subscription _tvs;
  base::AliveFlag _alive;
};

std::unique_ptr<ui::StateBase> SessionsCardView::createState() const { return std::make_unique<SessionsCardState>(); }

}  // namespace

// The address travels from here through the view to the delete-account sheet.
ui::Ref SessionsCard(std::string email) { return ui::make<SessionsCardView>(std::move(email)); }

}  // namespace bl
