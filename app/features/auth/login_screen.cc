/*
 * Draws the sign-in form and runs its two ways in: email and password through AuthService, or
 * Google through GoogleSignIn. A tap handler sets _busy and spawns a coroutine, which awaits the
 * outcome and then either closes the screen with true or puts a message in _error. Both fields
 * change inside setState, and build() reads them to choose spinners, colours and the error row.
 * _busy is shared by the two ways, so one cannot start while the other runs. The coroutines can
 * outlast the screen, so after an await they check that it still exists before touching it.
 */
#include "features/auth/login_screen.h"

#include <glib.h>

#include <cmath>
#include <exception>

#include "core/api/api_exception.h"
#include "core/i18n/tr.h"
#include "core/service_host.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/desktop_layout.h"
#include "core/widgets/overlay_circle_button.h"
#include "core/widgets/tactile.h"
#include "features/auth/auth_service.h"
#include "features/auth/google_mark.h"
#include "features/auth/google_sign_in.h"
#include "ui/animation/implicit.h"
#include "ui/canvas.h"
#include "ui/decoration.h"
#include "ui/editing/text_field.h"
#include "ui/layout.h"
#include "ui/navigation/navigator.h"
#include "ui/scroll/scrollable.h"
#include "ui/text.h"

namespace bl {

namespace {

std::string trimmed(const std::string& s) {
  const auto a = s.find_first_not_of(" \t\r\n\f\v");
  if (a == std::string::npos) return "";
  const auto b = s.find_last_not_of(" \t\r\n\f\v");
  return s.substr(a, b - a + 1);
}

std::string siteHostName() {
  std::string root = siteRoot();
  if (auto at = root.find("://"); at != std::string::npos) root = root.substr(at + 3);
  return root.substr(0, root.find_first_of("/:"));
}

ui::Ref label(std::string text, ui::TextStyle style, ui::TextAlign align = ui::TextAlign::start) {
  return ui::Text(std::move(text), {.style = std::move(style), .align = align});
}

// Line icons the shared set lacks, on its 24-unit grid.
const IconData& envelopeIcon() {
  // The static is built on the first call and lives until the program ends, so the returned
  // reference stays valid for callers that keep it. The second path is the flap, running from the
  // upper left down to the middle and up again.
  static const IconData icon = {
      AppIcons::detail::path("M4.5 5.5H19.5C20.3 5.5 21 6.2 21 7V17C21 17.8 20.3 18.5 19.5 18.5"
                             "H4.5C3.7 18.5 3 17.8 3 17V7C3 6.2 3.7 5.5 4.5 5.5Z"),
      AppIcons::detail::path("M3.5 7L12 13L20.5 7")};
  return icon;
}
const IconData& padlockIcon() {
  // The second path is the shackle; both its ends stop at 10.5, the top edge of the body.
  static const IconData icon = {
      AppIcons::detail::path("M6.5 10.5H17.5C18.3 10.5 19 11.2 19 12V19C19 19.8 18.3 20.5 17.5 20.5"
                             "H6.5C5.7 20.5 5 19.8 5 19V12C5 11.2 5.7 10.5 6.5 10.5Z"),
      AppIcons::detail::path("M8 10.5V7.5C8 5.3 9.8 3.5 12 3.5C14.2 3.5 16 5.3 16 7.5V10.5")};
  return icon;
}
const IconData& eyeClosedIcon() {
  // An open eye with a stroke from corner to corner, 4,4 to 20,20, drawn over it.
  static const IconData icon = {AppIcons::detail::path("M2.5 12C4.6 7.8 8 5.5 12 5.5C16 5.5 19.4 7.8 21.5 12"
                                                       "C19.4 16.2 16 18.5 12 18.5C8 18.5 4.6 16.2 2.5 12Z"),
                                AppIcons::detail::circle("12", "12", "3"), AppIcons::detail::path("M4 4L20 20")};
  return icon;
}


// One 52-high field row: icon, the text field, and an optional trailing control.
ui::Ref field(const AppColors& p, const std::string& key, ui::TextFieldOptions o, const std::string& hint,
              const IconData& icon, bool enabled, ui::Ref trailing = nullptr) {
  const ui::Color color = enabled ? p.text : p.text.withOpacity(0.5);
  // The hint is translated here, so callers pass the English text. Hint, style and colours set in
  // the options by a caller are overwritten.
  o.hint = tr(hint);
  o.style = AppTypography::prose(color, 15, {.height = 1.2});
  o.hintStyle = AppTypography::prose(p.mutedText.withOpacity(enabled ? 0.6 : 0.3), 15, {.height = 1.2});
  // While a sign-in runs the field turns read-only and its text fades to half strength, so what
  // was typed stays visible but cannot be changed.
  o.readOnly = !enabled;
  o.caretColor = p.ring;
  o.selectionColor = p.ring.withOpacity(0.35);
  ui::Refs row = {AppIcon(icon, {.size = 18, .color = p.mutedText}), ui::Gap(12),
                  ui::Expanded(ui::TextField(std::move(o)))};
  // A null trailing control is left out of the row altogether, and the expanded text field takes
  // the space.
  if (trailing) row.push_back(std::move(trailing));
  return ui::Keyed(
      ui::Key(key),
      ui::Box({.height = 52,
               .padding = ui::Insets::symmetric(16, 0),
               .decoration = {.color = p.card, .radius = ui::Radius(14), .border = ui::Border::all(p.line, 1)},
               .alignment = ui::Alignment::centerLeft},
              ui::Row({.crossAxis = ui::CrossAxisAlignment::center}, std::move(row))));
}

// A 52-high pill that shrinks when pressed; its fill glides over 160 ms.
ui::Ref pill(const std::string& key, ui::Color fill, std::optional<ui::Color> border, ui::Ref content,
             std::function<void()> onTap) {
  // The radius is half the height of 52, which makes the ends full half circles. Change the two
  // together.
  ui::Decoration d{.color = fill, .radius = ui::Radius(26)};
  if (border) d.border = ui::Border::all(*border, 1);
  return ui::Keyed(ui::Key(key),
                   Tactile({.onTap = std::move(onTap)},
                           ui::AnimatedContainer({.height = 52, .decoration = d, .alignment = ui::Alignment::center},
                                                 {.durationMs = 160}, std::move(content))));
}

ui::Ref divider(const AppColors& p) { return ui::Expanded(ui::Box({.height = 1, .decoration = {.color = p.line}})); }

}  // namespace

std::unique_ptr<ui::StateBase> LoginScreen::createState() const { return std::make_unique<LoginScreenState>(); }

// A sign-in still under way is not disturbed by this, because runSubmit() holds its own copies of
// the address and password.
void LoginScreenState::dispose() {
  // The password does not outlive the screen in memory.
  email.setText({});
  password.setText({});
}

void LoginScreenState::toggleObscure() {
  setState([&] { _obscure = !_obscure; });
}

// Hands the result to whoever opened the screen. When there is no navigator, or no page beneath
// this one to return to, nothing happens and the screen stays.
void LoginScreenState::closeWith(bool result) {
  if (!mounted()) return;
  if (auto* nav = ui::Navigator::maybeOf(context()); nav && nav->canPop()) nav->pop(result);
}

// Leaves without a result, unlike closeWith(true) after a sign-in.
void LoginScreenState::goBack() {
  if (auto* nav = ui::Navigator::maybeOf(context())) nav->maybePop();
}

// Reached from both the button and the Enter key in the password field. The button stays tappable
// during a sign-in, so the _busy test is what stops a second request.
void LoginScreenState::submit() {
  if (_busy) return;
  // Only the address is trimmed. An address of spaces therefore counts as empty, while a password
  // is used exactly as typed, spaces included.
  std::string address = trimmed(email.text());
  if (address.empty() || password.text().empty()) {
    setState([&] { _error = tr("Enter your email and password."); });
    return;
  }
  // _busy is set before the coroutine is spawned, so a quick second tap already finds it true. An
  // old error disappears at the same moment.
  setState([&] {
    _busy = true;
    _error.reset();
  });
  base::spawn(runSubmit(std::move(address), password.text()));
}

// Both strings are taken by value because the coroutine goes on after submit() has returned and
// may outlast the text controllers.
base::Task<void> LoginScreenState::runSubmit(std::string address, std::string secret) {
  // The guard is taken before the first await, while the object certainly exists, and is what
  // later tells whether it still does.
  auto alive = _alive.guard();
  std::optional<std::string> failure;
  bool signedIn = false;
  try {
    auto signing = AuthService::instance().signIn(std::move(address), std::move(secret));
    co_await signing;
    signedIn = true;
  } catch (const ApiException& e) {
    // A 401 gets wording of our own; other service errors show the message they carry. Anything
    // that is not an ApiException falls to the handler below and is reported as the server being
    // out of reach.
    failure = e.status() == 401 ? tr("That email and password do not match.") : e.message();
  } catch (...) {
    failure = tr("Could not reach the server.");
  }
  // The order matters: alive is tested first, so that mounted() is not called on a state that has
  // been destroyed.
  if (!alive || !mounted()) co_return;
  if (signedIn) closeWith(true);
  // Closing may have removed this screen, so the check is repeated before setState. If there was
  // nothing to pop, the code below runs with no failure and simply ends the busy state.
  if (!alive || !mounted()) co_return;
  setState([&] {
    _busy = false;
    if (failure) _error = failure;
  });
}

// The email and password fields play no part here, so they are not checked and may be empty.
void LoginScreenState::google() {
  if (_busy) return;
  setState([&] {
    _error.reset();
    _busy = true;
  });
  base::spawn(runGoogle());
}

base::Task<void> LoginScreenState::runGoogle() {
  auto alive = _alive.guard();
  auto running = GoogleSignIn::run();
  // No try block is needed, since run() reports failure through its result rather than by
  // throwing.
  GoogleSignInResult r = co_await running;
  if (!alive || !mounted()) co_return;
  if (r.ok()) {
    closeWith(true);
    co_return;
  }
  setState([&] {
    _busy = false;
    // A cancelled sign-in was the viewer's own choice, so the form just becomes usable again with
    // no error shown. Other failures show their message through tr, or a general one if they carry
    // none.
    if (r.failure != GoogleSignInFailure::cancelled) {
      _error = r.message ? tr(*r.message) : tr("That didn't work. Try again.");
    }
  });
}

ui::Ref LoginScreenState::build(ui::Context& cx) {
  const AppColors& p = c(cx);
  const bool busy = _busy;
  ui::Refs column;

  // Back stays live during a sign-in, so the screen can go away while a coroutine is waiting; the
  // guards in runSubmit() and runGoogle() cover that case.
  ui::Ref back = ui::Keyed(
      ui::Key("login-back"),
      Tactile(
          {.onTap = [this] { goBack(); }, .scale = 0.9},
          ui::Box({.width = 40,
                   .height = 40,
                   .decoration = {.color = p.card, .shape = ui::Shape::circle, .border = ui::Border::all(p.line, 1)},
                   .alignment = ui::Alignment::center},
                  AppIcon(AppIcons::chevronLeft, {.size = 20, .color = p.text}))));
  column.push_back(ui::Align({.alignment = ui::Alignment::centerLeft}, withDesktopTooltip(cx, tr("Back"), back)));
  column.push_back(ui::Gap(20));
  column.push_back(label(tr("Sign in"), AppTypography::head(28, {.color = p.text, .weight = 600})));
  column.push_back(ui::Gap(8));
  column.push_back(
      label(tr("Use the same account as the website. Your ratings, lists and watch history come with you."),
            AppTypography::prose(p.mutedText, 14)));
  column.push_back(ui::Gap(24));
  // With a keyboard at hand, typing starts in the first field.
  column.push_back(field(p, "login-email",
                         {.controller = &email, .autofocus = desktopLayout(cx), .action = ui::TextInputAction::next},
                         "Email", envelopeIcon(), !busy));
  column.push_back(ui::Gap(12));
  // Icon and label describe what a tap will do, not the present state: a hidden password shows the
  // open eye and "Show password".
  ui::Ref eye = ui::Keyed(ui::Key("login-eye"),
                          Tactile({.onTap = [this] { toggleObscure(); },
                                   .scale = 0.9,
                                   .semanticLabel = _obscure ? tr("Show password") : tr("Hide password")},
                                  ui::Padding({.left = 8}, AppIcon(_obscure ? AppIcons::eye : eyeClosedIcon(),
                                                                   {.size = 18, .color = p.mutedText}))));
  // The submitted text is ignored because submit() reads both controllers itself, so Enter and the
  // button take the same path.
  column.push_back(field(p, "login-password",
                         {.controller = &password,
                          .obscure = _obscure,
                          .action = ui::TextInputAction::go,
                          .onSubmitted = [this](const std::string&) { submit(); }},
                         "Password", padlockIcon(), !busy, eye));
  if (_error) {
    column.push_back(ui::Gap(12));
    // The message may wrap over several lines, so the row aligns to the top, and the icon's
    // padding of 2 sets it level with the first line.
    column.push_back(
        ui::Row({.crossAxis = ui::CrossAxisAlignment::start},
                {ui::Padding({.top = 2}, AppIcon(AppIcons::warning, {.size = 16, .color = p.danger})), ui::Gap(8),
                 ui::Expanded(ui::Keyed(ui::Key("login-error"), label(*_error, AppTypography::prose(p.danger, 13))))}));
  }
  column.push_back(ui::Gap(20));
  ui::Ref submitContent = busy ? Spinner(18, p.background, 2)
                               : label(tr("Sign in"), AppTypography::head(15, {.color = p.background, .weight = 600}));
  // The paler fill only signals the busy state. The tap handler stays attached, and submit()
  // itself turns the tap away.
  column.push_back(
      pill("login-submit", busy ? p.ring.withOpacity(0.6) : p.ring, std::nullopt, submitContent, [this] { submit(); }));
  column.push_back(ui::Gap(16));
  column.push_back(ui::Row(
      {.crossAxis = ui::CrossAxisAlignment::center},
      {divider(p), ui::Gap(12), label(tr("or"), AppTypography::prose(p.mutedText, 13)), ui::Gap(12), divider(p)}));
  column.push_back(ui::Gap(16));
  // The busy look follows the shared flag, so this button also shows "Signing you in…" during an
  // email and password sign-in.
  ui::Ref googleContent =
      busy ? ui::Row({.mainAxis = ui::MainAxisAlignment::center, .crossAxis = ui::CrossAxisAlignment::center},
                     {Spinner(16, p.mutedText, 2), ui::Gap(10),
                      label(tr("Signing you in…"), AppTypography::head(15, {.color = p.mutedText}))})
           : ui::Row({.mainAxis = ui::MainAxisAlignment::center, .crossAxis = ui::CrossAxisAlignment::center},
                     {GoogleMark(), ui::Gap(10),
                      label(tr("Continue with Google"), AppTypography::head(15, {.color = p.text}))});
  column.push_back(pill("login-google", p.card, p.line, googleContent, [this] { google(); }));
  column.push_back(ui::Gap(20));
  // The host name stands between two separately translated pieces. Their spaces are part of the
  // lookup text, so changing them changes what tr is asked for.
  column.push_back(label(tr("No account yet? Sign up on ") + siteHostName() + tr(" — the app uses the same login."),
                         AppTypography::prose(p.mutedText, 12.5), ui::TextAlign::center));

  // The padding lies inside the width limit, so on a wide window the form itself is at most 576 -
  // 2 * 24 = 528 across, centred, and it scrolls when the window is too short.
  return ui::Box(
      {.decoration = {.color = p.background}, .alignment = ui::Alignment::topCenter},
      ui::ScrollView(
          {}, ui::Align(
                  {.alignment = ui::Alignment::topCenter, .heightFactor = 1},
                  ui::ConstrainedBox(ui::Constraints{.maxWidth = 576},
                                     ui::Padding({.all = 24}, ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch},
                                                                         std::move(column)))))));
}

}  // namespace bl
