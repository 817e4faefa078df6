// The account card, the sign-in methods card and the first-password dialog.
#include <glib.h>

#include <any>
#include <memory>
#include <utility>

#include "core/api/api_exception.h"
#include "core/i18n/tr.h"
#include "core/service_host.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/desktop_selectable.h"
#include "core/widgets/settings_kit.h"
#include "features/auth/google_mark.h"
#include "features/me/widgets/email_change_sheet.h"
#include "features/me/widgets/me_settings_cards.h"
#include "features/me/widgets/settings_icons.h"
#include "ui/decoration.h"
#include "ui/editing/text_field.h"
#include "ui/layout.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/popup.h"
#include "ui/progress.h"
#include "ui/text.h"

namespace bl {

namespace {

// Builds the account card and the sign-in methods card from options their owner hands in, and runs
// the requests behind their buttons. The methods card does not edit the methods it shows: after a
// change it calls onReload, and it keeps just a busy flag of its own. For a new password,
// askNewPassword pushes the dialog on the root navigator, the checked text comes back as the
// route's result, and the card sends it, turning to a setup by e-mail on a 404. These coroutines
// can outlast the card, so after a wait they test an alive guard before touching members.
constexpr ui::Color kVerifiedGreen{0xFF34D399};

ui::Ref divider(const AppColors& c, double opacity) {
  return ui::Box({.height = 1, .decoration = {.color = c.line.withOpacity(opacity)}});
}

// One ink colours the label and, at 12% opacity, the fill, so a state is a single choice of
// colour. The badge and its gap go in together, which keeps the unverified pill free of an empty
// indent.
ui::Ref verifiedPill(ui::Context& cx, bool verified) {
  const AppColors& c = AppColors::of(cx);
  const ui::Color ink = verified ? kVerifiedGreen : c.ring;
  ui::Refs parts;
  if (verified) {
    parts.push_back(AppIcon(SettingsIcons::checkBadge, {.size = 12, .color = ink}));
    parts.push_back(ui::Gap(4));
  }
  parts.push_back(ui::Text(verified ? tr("Verified") : tr("Unverified"),
                           {.style = AppTypography::body(11, {.color = ink, .weight = 600})}));
  return ui::Box({.padding = {8, 3, 8, 3}, .decoration = {.color = ink.withOpacity(0.12), .radius = 999}},
                 ui::Row({.mainAxisSize = ui::MainAxisSize::min}, std::move(parts)));
}

// The leading mark is centred in a fixed 16 by 16 box, so a logo and an icon take the same width
// and the labels start at the same distance.
ui::Ref providerChip(const AppColors& c, ui::Ref leading, std::string label) {
  return ui::Box({.padding = {10, 6, 12, 6},
                  .decoration = {.color = c.background, .radius = 999, .border = ui::Border::all(c.line, 1)}},
                 ui::Row({.mainAxisSize = ui::MainAxisSize::min},
                         {ui::Sized({.width = 16, .height = 16}, ui::Center(leading)), ui::Gap(8),
                          ui::Text(std::move(label), {.style = AppTypography::body(12, {.color = c.text})})}));
}

// A Google sign-in without a known address reads "Connected" instead of "Google · address". With
// neither method the Wrap is empty and takes no chips.
ui::Ref methodsChips(const AppColors& c, const SignInMethods& m) {
  ui::Refs chips;
  if (m.hasGoogle())
    chips.push_back(providerChip(c, GoogleMark(14), m.email ? trf("Google · {0}", {*m.email}) : tr("Connected")));
  if (m.hasPassword())
    chips.push_back(providerChip(c, AppIcon(AppIcons::lock, {.size = 14, .color = c.mutedText}), tr("Password")));
  return ui::Wrap({.spacing = 10, .runSpacing = 8}, std::move(chips));
}

ui::Ref accountBody(ui::Context& cx, const AccountCardOptions& o) {
  const AppColors& c = AppColors::of(cx);
  const ui::TextStyle address = AppTypography::prose(c.text, 15, {.weight = 700});
  ui::Ref shown = DesktopSelectable({.text = o.email, .style = address, .maxLines = 1});
  // Flexible makes the address the part that gives way: a long one is cut to its one line while
  // the pill keeps its place in the row.
  ui::Refs col{ui::Row({AppIcon(SettingsIcons::mail, {.size = 15, .color = c.mutedText}), ui::Gap(8),
                        ui::Flexible(shown), ui::Gap(8), verifiedPill(cx, o.user.emailVerified)})};
  if (auto since = o.user.memberSinceLabel()) {
    col.push_back(ui::Gap(8));
    col.push_back(ui::Row({AppIcon(SettingsIcons::calendar, {.size = 14, .color = c.mutedText}), ui::Gap(8),
                           ui::Text(trf("Member since {0}", {*since}),
                                    {.style = AppTypography::body(12.5, {.color = c.mutedText})})}));
  }
  col.push_back(ui::Gap(16));
  // The tap comes after this build has returned, so the address and the callback are copied into
  // the closure. The context goes in as a pointer, which holds as long as the button lives no
  // longer than the element that built it.
  col.push_back(SettingsButton(
      {.label = tr("Change email"),
       .onTap = [at = &cx, email = o.email, done = o.onEmailChanged] { base::spawn(showEmailChangeSheet(*at, email, done)); }},
      ui::Key("settings-change-email")));
  // While the methods are still loading, neither value is set and the whole section stays out,
  // divider included. The failure is tested first inside, so the methods are dereferenced only
  // where this condition has proved them present.
  if (o.methods || o.methodsFailed) {
    col.push_back(ui::Gap(16));
    col.push_back(divider(c, 0.6));
    col.push_back(ui::Gap(14));
    if (o.methodsFailed)
      col.push_back(ui::Text(tr("Could not load your sign-in methods."),
                             {.style = AppTypography::body(12.5, {.color = c.mutedText})}));
    else
      col.push_back(methodsChips(c, *o.methods));
  }
  return ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch}, std::move(col));
}

// A null trailing widget is allowed and drops its gap too, so the expanded text column then
// reaches the end of the row.
ui::Ref methodRow(const AppColors& c, ui::Ref leading, std::string title, std::string subtitle, ui::Ref trailing) {
  ui::Refs row{ui::Sized({.width = 26, .height = 26}, ui::Center(leading)), ui::Gap(14),
               ui::Expanded(ui::Column(
                   {.crossAxis = ui::CrossAxisAlignment::start},
                   {ui::Text(std::move(title), {.style = AppTypography::prose(c.text, 14.5, {.weight = 700})}),
                    ui::Gap(2),
                    ui::Text(std::move(subtitle), {.style = AppTypography::body(12.5, {.color = c.mutedText}),
                                                   .maxLines = 2,
                                                   .overflow = ui::TextOverflow::ellipsis})}))};
  if (trailing) {
    row.push_back(ui::Gap(12));
    row.push_back(trailing);
  }
  return ui::Row(std::move(row));
}

// The options are const, and the state reads them through view() at each use instead of keeping a
// copy of its own that could go stale.
class MethodsCardView : public ui::StatefulView {
 public:
  explicit MethodsCardView(SignInMethodsCardOptions o) : StatefulView(ui::Key("settings-methods")), options(std::move(o)) {}
  const SignInMethodsCardOptions options;
  std::unique_ptr<ui::StateBase> createState() const override;
};

// One busy flag serves both buttons because they cannot show together: Unlink needs a password to
// exist, Create password needs it to be missing.
class MethodsCardState : public ui::State<MethodsCardView> {
 public:
  ui::Ref build(ui::Context& cx) override {
    return SettingsCard({.title = tr("Sign-in methods"), .child = body(cx)});
  }

 private:
  ui::Ref body(ui::Context& cx) {
    const AppColors& c = AppColors::of(cx);
    const SignInMethodsCardOptions& o = view().options;
    // A failure wins over methods that may still be held. Past this test, missing methods can only
    // mean that the load has not answered yet.
    if (o.failed)
      return ui::Text(tr("Could not load your sign-in methods."), {.style = AppTypography::body(13, {.color = c.mutedText})});
    if (!o.methods) return SettingsLoadingRow();
    const SignInMethods& m = *o.methods;
    // Stays null unless both methods exist, and methodRow then shows no button. Offering Unlink
    // beside a password alone means that removing Google still leaves a way to sign in.
    ui::Ref unlink;
    if (m.hasGoogle() && m.hasPassword())
      unlink = SettingsButton({.label = tr("Unlink"),
                               .onTap = [this] { base::spawn(unlinkGoogle()); },
                               .kind = SettingsButtonKind::danger,
                               .busy = _busy},
                              ui::Key("settings-unlink"));
    ui::Refs col{methodRow(c, GoogleMark(18), "Google",
                           m.hasGoogle() ? m.email.value_or(tr("Connected")) : tr("Not connected"), unlink)};
    if (m.hasGoogle() && !m.hasPassword()) {
      col.push_back(ui::Gap(14));
      col.push_back(SettingsNote(tr("Google is your only way in. Create a password first if you ever want to unlink it.")));
    }
    col.push_back(ui::Gap(16));
    ui::Ref create;
    if (!m.hasPassword())
      create = SettingsButton({.label = tr("Create password"),
                               .onTap = [this] { base::spawn(startPasswordSetup()); },
                               .busy = _busy},
                              ui::Key("settings-create-password"));
    col.push_back(methodRow(c, AppIcon(AppIcons::lock, {.size = 17, .color = c.mutedText}), tr("Password"),
                            m.hasPassword() ? tr("Set — change it at ") + serviceWebHost()
                                            : tr("Not set — you sign in with Google"),
                            create));
    return ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch}, std::move(col));
  }

  // Reading context() needs a mounted element, so a message for a card already off the screen is
  // dropped. The caller must have tested its alive guard first, since mounted() itself reads this
  // object.
  void notify(const std::string& title, AppSnackKind kind, std::optional<std::string> detail = std::nullopt) {
    if (mounted()) showAppSnackBar(context(), title, {.detail = std::move(detail), .kind = kind});
  }

  void setBusy(bool busy) {
    if (mounted()) setState([&] { _busy = busy; });
  }

  // Four endings: success and 409 both reload, as in both the account now has a password; 404 goes
  // on to the setup by e-mail; anything else asks the viewer to try again.
  base::Task<> startPasswordSetup() {
    // Taken before the first wait, while this object surely exists. The guard lives in the
    // coroutine frame, so it can be asked after the state is gone.
    auto alive = _alive.guard();
    auto asking = askNewPassword(context());
    const std::optional<std::string> password = co_await asking;
    // The order matters: alive is tested before mounted(), which would read a destroyed object
    // otherwise. A cancelled dialog ends here, before the button was ever made busy.
    if (!password || !alive || !mounted()) co_return;
    setBusy(true);
    // Stays empty on success. A failure without an HTTP status becomes 0, which matches neither
    // 409 nor 404 and so lands in the general error below.
    std::optional<int> status;
    bool ok = false;
    try {
      auto setting = setInitialPassword(*password);
      co_await setting;
      ok = true;
    } catch (const ApiException& e) {
      status = e.status().value_or(0);
    } catch (const std::exception&) {
      status = 0;
    }
    // The code since the request wrote to locals only, so this is the first point where the object
    // is needed again.
    if (!alive) co_return;
    if (ok) {
      notify(tr("Password set"), AppSnackKind::success, tr("You can now sign in with your email too."));
      view().options.onReload();
    } else if (status == 409) {
      notify(tr("You already have a password"), AppSnackKind::success);
      view().options.onReload();
    } else if (status == 404) {
      // Awaited rather than spawned, so the button stays busy through the second request too. That
      // wait can outlast the card as well, hence the second test of the guard.
      auto asked = requestSetupByEmail();
      co_await asked;
      if (!alive) co_return;
    } else {
      notify(tr("Couldn't set the password"), AppSnackKind::error, tr("Try again in a moment."));
    }
    setBusy(false);
  }

  // Sends the address alone; the password just typed is not passed on, and the viewer finishes on
  // the website. Failures end in a message here instead of being thrown, so the caller goes on to
  // clear the busy flag.
  base::Task<> requestSetupByEmail() {
    auto alive = _alive.guard();
    bool ok = false;
    try {
      auto asking = requestPasswordSetup(view().options.email);
      co_await asking;
      ok = true;
    } catch (const std::exception&) {
    }
    if (!alive) co_return;
    if (ok)
      notify(tr("Code sent"), AppSnackKind::success,
             tr("Finish creating your password at ") + serviceWebHost() + ".");
    else
      notify(tr("Couldn't start password setup"), AppSnackKind::error, tr("Try again in a moment."));
  }

  // Reloads after a success only. On a failure the row keeps showing Google as linked and the
  // button becomes usable again.
  base::Task<> unlinkGoogle() {
    auto alive = _alive.guard();
    setBusy(true);
    bool ok = false;
    try {
      auto unlinking = unlinkAccount();
      co_await unlinking;
      ok = true;
    } catch (const std::exception&) {
    }
    if (!alive) co_return;
    if (ok) {
      notify(tr("Google unlinked"), AppSnackKind::success);
      view().options.onReload();
    } else {
      notify(tr("Failed to unlink Google"), AppSnackKind::error);
    }
    setBusy(false);
  }

  bool _busy = false;
  base::AliveFlag _alive;
};

std::unique_ptr<ui::StateBase> MethodsCardView::createState() const { return std::make_unique<MethodsCardState>(); }

// The first-password dialog: two obscured fields and their one error line.
class PasswordDialog : public ui::StatefulView {
 public:
  PasswordDialog() : StatefulView(ui::Key("settings-password-dialog")) {}
  std::unique_ptr<ui::StateBase> createState() const override;
};

// Checks the input but sends nothing: a good password closes the dialog as its result, and the
// request is left to whoever opened it.
class PasswordDialogState : public ui::State<PasswordDialog> {
 public:
  ui::Ref build(ui::Context& cx) override {
    const AppColors& c = AppColors::of(cx);
    // The lambda borrows the locals of this build by reference, which is fine because it is called
    // within the build alone. onSubmitted runs later and so captures just this.
    auto field = [&](ui::TextEditingController* text, const std::string& hint, bool first) {
      return ui::Box({.height = 44, .padding = {16, 0, 16, 0},
                      .decoration = {.radius = 999, .border = ui::Border::all(c.line, 1)},
                      .alignment = ui::Alignment::centerLeft},
                     ui::TextField({.controller = text,
                                    .hint = hint,
                                    .style = AppTypography::body(14, {.color = c.text}),
                                    .hintStyle = AppTypography::body(14, {.color = c.mutedText}),
                                    .obscure = true,
                                    .autofocus = first,
                                    .caretColor = c.ring,
                                    .onSubmitted = [this](const std::string&) { submit(); }}));
    };
    ui::Refs col{ui::Text(tr("Create a password"), {.style = AppTypography::head(18, {.color = c.text, .weight = 600})}),
                 ui::Gap(16), ui::Keyed(ui::Key("password-first"), field(&_first, tr("At least 8 characters"), true)),
                 ui::Gap(12), ui::Keyed(ui::Key("password-again"), field(&_again, tr("Same password again"), false))};
    if (_error) {
      col.push_back(ui::Gap(10));
      col.push_back(ui::Text(*_error, {.style = AppTypography::prose(c.danger, 12.5)}));
    }
    col.push_back(ui::Gap(16));
    // Cancel pops without a value, which askNewPassword turns into nullopt. Set password goes
    // through the same submit() as Enter in either field.
    col.push_back(ui::Row({.mainAxis = ui::MainAxisAlignment::end, .spacing = 8},
                          {SettingsButton({.label = tr("Cancel"), .onTap = [&cx] { ui::Navigator::of(cx).pop(); }},
                                          ui::Key("password-cancel")),
                           SettingsButton({.label = tr("Set password"),
                                           .onTap = [this] { submit(); },
                                           .kind = SettingsButtonKind::filled},
                                          ui::Key("password-set"))}));
    return ui::Center(ui::Box({.width = 400, .padding = ui::Insets::all(22),
                               .decoration = {.color = c.card, .radius = 16, .border = ui::Border::all(c.line, 1)}},
                              ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch,
                                          .mainAxisSize = ui::MainAxisSize::min},
                                         std::move(col))));
  }

 private:
  // Length comes before equality, so a short pair is told about its length. "pässwör" is 9 bytes
  // but 7 characters and is refused. Enter in the first field with a long enough password and the
  // second still empty gives the mismatch line. The popped value must stay a std::string, the
  // exact type askNewPassword casts to.
  void submit() {
    const std::string first = _first.text(), again = _again.text();
    // Characters, not bytes.
    if (g_utf8_strlen(first.c_str(), -1) < 8) setState([&] { _error = tr("At least 8 characters."); });
    else if (again != first) setState([&] { _error = tr("Those passwords don't match."); });
    else ui::Navigator::of(context()).pop(first);
  }

  // Held by the state, not made in build(), so the typed text survives the rebuild that shows an
  // error.
  ui::TextEditingController _first, _again;
  // Set by a refused submit and not cleared while typing; the line stays until another submit
  // replaces it or closes the dialog.
  std::optional<std::string> _error;
};

std::unique_ptr<ui::StateBase> PasswordDialog::createState() const { return std::make_unique<PasswordDialogState>(); }

}  // namespace

std::string serviceWebHost() {
  std::string root = siteRoot();
  if (const auto at = root.find("://"); at != std::string::npos) root = root.substr(at + 3);
  return root;
}

// The Builder supplies a context of its own, so callers can place this row without having one and
// the colours are looked up where it is shown.
ui::Ref SettingsLoadingRow() {
  return ui::Builder([](ui::Context& cx) {
    const AppColors& c = AppColors::of(cx);
    return ui::Row({ui::CircularProgress({.size = 14, .color = c.ring, .strokeWidth = 2}), ui::Gap(10),
                    ui::Text(tr("Loading…"), {.style = AppTypography::body(13, {.color = c.mutedText})})});
  });
}

// The builder owns the options, as it can run again long after this call returned; accountBody
// borrows them for one build.
ui::Ref AccountCard(AccountCardOptions o) {
  return ui::Builder([o = std::move(o)](ui::Context& cx) { return SettingsCard({.child = accountBody(cx, o)}); });
}

ui::Ref SignInMethodsCard(SignInMethodsCardOptions o) { return ui::make<MethodsCardView>(std::move(o)); }

// cx is used before the wait only, so the element that asked may go away while the dialog is open.
base::Task<std::optional<std::string>> askNewPassword(ui::Context& cx) {
  ui::ModalRouteOptions o{.settings = {.title = tr("Create a password")},
                          .builder = [](ui::Context&) { return ui::make<PasswordDialog>(); }};
  auto route = ui::dialogRoute(std::move(o));
  auto shown = ui::Navigator::rootOf(cx).push(std::move(route));
  const std::any picked = co_await shown;
  // The pointer form of any_cast gives null instead of throwing when the route closed with no
  // value or another type, so a dismissal reads as nullopt.
  if (const std::string* p = std::any_cast<std::string>(&picked)) co_return *p;
  co_return std::nullopt;
}

}  // namespace bl
