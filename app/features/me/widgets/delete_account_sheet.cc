/*
 * Runs account deletion as a sheet in two steps: a list of what goes, then six cells for an
 * emailed code. _sent picks the step, and _busy bars closing and a second request while one runs.
 * sendCode requests the code and moves on to the second step; there CodeCells reports the sixth
 * digit, which starts confirm without another tap. On success confirm signs out, closes the sheet
 * and goes to the home tab, with a message on the page behind; on failure it empties the cells for
 * another try.
 */
#include "features/me/widgets/delete_account_sheet.h"

#include <memory>
#include <utility>

#include "base/async/alive.h"
#include "core/api/api_exception.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/settings_kit.h"
#include "core/widgets/tactile.h"
#include "features/auth/auth_service.h"
#include "features/me/data/settings_api.h"
#include "features/me/widgets/settings_icons.h"
#include "features/me/widgets/settings_sheet.h"
#include "features/shell/app_sheet.h"
#include "features/shell/app_shell.h"
#include "ui/decoration.h"
#include "ui/editing/text_field.h"
#include "ui/editing/text_input_filter.h"
#include "ui/layout.h"
#include "ui/media.h"
#include "ui/navigation/navigator.h"
#include "ui/progress.h"
#include "ui/scroll/scrollable.h"
#include "ui/semantics.h"
#include "ui/text.h"

namespace bl {

std::string maskEmail(const std::string& email) {
  const std::size_t at = email.find('@');
  // Up to two characters before the @ stay: "maria" turns into "ma•••" and "a" into "a•••", with
  // the domain following in full. Text without an @, or with nothing before it, comes back as it
  // is.
  if (at == std::string::npos || at == 0) return email;
  return email.substr(0, std::min<std::size_t>(at, 2)) + "•••" + email.substr(at);
}

namespace {

// Shared by the number of cells, the field's length limit and the test for a finished code, so
// these change together. The spoken label says six in words and does not follow it.
constexpr int kCodeLength = 6;

ui::Ref cell(const AppColors& c, const std::string& digit, bool highlighted) {
  ui::TextStyle face = AppTypography::head(22, {.color = c.text, .weight = 700});
  face.fontFeatures = std::vector<std::string>{"tnum"};
  return ui::Box({.height = 54,
                  .decoration = {.color = c.muted.withOpacity(0.35),
                                 .radius = 12,
                                 .border = ui::Border::all(highlighted ? c.text : c.line, highlighted ? 1.5 : 1)},
                  .alignment = ui::Alignment::center},
                 ui::Text(digit, {.style = face}));
}

// Six cells over an invisible field that takes the digits.
class CodeCells : public ui::StatefulView {
 public:
  CodeCells(ui::TextEditingController* code, ui::FocusNode* focus, bool readOnly, std::function<void(std::string)> onDone)
      : code(code), focus(focus), readOnly(readOnly), onDone(std::move(onDone)) {}
  // The controller and the focus node are borrowed from DeleteAccountState, which has to keep them
  // alive while this view is shown.
  ui::TextEditingController* const code;
  ui::FocusNode* const focus;
  const bool readOnly;
  const std::function<void(std::string)> onDone;
  std::unique_ptr<ui::StateBase> createState() const override;
};

class CodeCellsState : public ui::State<CodeCells> {
 public:
  void initState() override {
    // The cells are plain boxes filled from the controller in build(), so typing and focus changes
    // have to ask for a rebuild here.
    auto redraw = [this] {
      if (mounted()) setState([] {});
    };
    _text = view().code->textChanges().listen(redraw);
    _focus = view().focus->focusChanges().listen(redraw);
  }
  void dispose() override {
    _text = {};
    _focus = {};
  }

  ui::Ref build(ui::Context& cx) override {
    const AppColors& c = AppColors::of(cx);
    const std::string& typed = view().code->text();
    const bool focused = view().focus->hasFocus();
    // The cell the next digit goes to: 0 with nothing typed, 3 after three digits. A full code
    // would give 6, past the end, so the last cell, 5, stays lit instead.
    const std::size_t at = std::min<std::size_t>(typed.size(), kCodeLength - 1);
    ui::Refs cells;
    for (int i = 0; i < kCodeLength; ++i) {
      if (i) cells.push_back(ui::Gap(8));
      // Taking one byte per cell works because the field's filter lets through nothing but the
      // digits 0 to 9.
      cells.push_back(ui::Expanded(
          cell(c, i < static_cast<int>(typed.size()) ? typed.substr(i, 1) : "", focused && static_cast<int>(at) == i)));
    }
    // The field is hidden by opacity rather than left out, as it is what takes the focus and the
    // typing. onDone runs on a change that leaves six digits, so emptying the cells after a
    // failure makes room for the next attempt.
    ui::Ref field = ui::Opacity(
        0, ui::TextField({.controller = view().code,
                          .focusNode = view().focus,
                          .maxLength = kCodeLength,
                          .filters = {ui::allowOnly([](char32_t ch) { return ch >= '0' && ch <= '9'; })},
                          .autofocus = true,
                          .readOnly = view().readOnly,
                          .caretColor = ui::Color::transparent,
                          .onChanged = [done = view().onDone](const std::string& text) {
                            if (text.size() == kCodeLength && done) done(text);
                          }}));
    return ui::Sized({.height = 54},
                     ui::Stack({ui::Row(std::move(cells)),
                                ui::PositionedFill(ui::Semantics({.label = tr("Six-digit code")},
                                                                 ui::Keyed(ui::Key("delete-account-code"), field)))}));
  }

 private:
  base::Subscription _text, _focus;
};

std::unique_ptr<ui::StateBase> CodeCells::createState() const { return std::make_unique<CodeCellsState>(); }

class DeleteAccountSheet : public ui::StatefulView {
 public:
  explicit DeleteAccountSheet(std::string email) : email(std::move(email)) {}
  const std::string email;
  std::unique_ptr<ui::StateBase> createState() const override;
};

class DeleteAccountState : public ui::State<DeleteAccountSheet> {
 public:
  void initState() override {
    _code = std::make_unique<ui::TextEditingController>();
    _focus = std::make_unique<ui::FocusNode>();
  }
  void dispose() override {
    _code.reset();
    _focus.reset();
  }

  ui::Ref build(ui::Context& cx) override {
    const AppColors& c = AppColors::of(cx);
    ui::Refs col = {
        SettingsSheetHandle(cx, 38),
        ui::Gap(18),
        ui::Text(tr("Delete your account?"), {.style = AppTypography::head(19, {.color = c.text, .weight = 600})}),
        ui::Gap(6),
        ui::Text(_sent ? trf("Code sent to {0}", {maskEmail(view().email)}) : tr("This can't be undone."),
                 {.style = AppTypography::prose(c.text.withOpacity(0.85), 14, {.weight = 500})}),
        ui::Gap(18)};
    for (ui::Ref& r : _sent ? codeStep(c) : confirmStep(c)) col.push_back(std::move(r));
    // One guard covers both steps: while a request runs, canPop is false, which keeps the sheet up
    // to show the outcome.
    return ui::PopGuardView({.canPop = !_busy}, SettingsSheetFrame(cx, _messenger, std::move(col)));
  }

 private:
  ui::Refs confirmStep(const AppColors& c) {
    ui::Refs out;
    for (const char* line : {"Watch history, lists, likes and reviews", "Messages, follows and Watch Together",
                             "Your profile, sign-ins and devices", "Premium days left, if you have any"}) {
      if (!out.empty()) out.push_back(ui::Gap(10));
      out.push_back(ui::Row(
          {ui::Box({.width = 6, .height = 6, .decoration = {.color = c.danger, .shape = ui::Shape::circle}}),
           ui::Gap(10),
           ui::Expanded(ui::Text(tr(line), {.style = AppTypography::prose(c.text, 14, {.weight = 500})}))}));
    }
    out.push_back(ui::Gap(14));
    out.push_back(ui::Text(tr("Payment records stay, without your name or email."),
                           {.style = AppTypography::prose(c.text.withOpacity(0.7), 13)}));
    out.push_back(ui::Gap(20));
    out.push_back(SettingsButton({.label = tr("Email me a code"),
                                  .onTap = [this] { base::spawn(sendCode()); },
                                  .icon = SettingsIcons::bin,
                                  .kind = SettingsButtonKind::filled,
                                  .busy = _busy,
                                  .fill = c.danger,
                                  .foreground = ui::Color::white,
                                  .expand = true},
                                 ui::Key("delete-account-send")));
    out.push_back(ui::Gap(10));
    std::function<void()> keep;
    if (!_busy) keep = [this] { ui::Navigator::of(context()).maybePop(); };
    out.push_back(SettingsButton({.label = tr("Keep my account"), .onTap = keep, .expand = true},
                                 ui::Key("delete-account-keep")));
    return out;
  }

  ui::Refs codeStep(const AppColors& c) {
    std::function<void()> resend;
    if (!_busy) resend = [this] { base::spawn(sendCode()); };
    ui::Refs row = {ui::Opacity(
        _busy ? 0.5 : 1,
        Tactile({.onTap = resend, .scale = 0.97},
                ui::Text(tr("Resend code"), {.style = [&] {
                           ui::TextStyle s = AppTypography::head(13.5, {.color = c.text, .weight = 600});
                           s.decoration = ui::TextDecoration::underline;
                           return s;
                         }()}),
                ui::Key("delete-account-resend")))};
    row.push_back(ui::Spacer());
    if (_busy) row.push_back(ui::CircularProgress({.size = 16, .color = c.mutedText, .strokeWidth = 2}));
    return {ui::make<CodeCells>(_code.get(), _focus.get(), _busy,
                                [this](std::string code) { base::spawn(confirm(std::move(code))); }),
            ui::Gap(16), ui::Row(std::move(row)), ui::Gap(14),
            ui::Text(tr("Entering the code deletes your account straight away."),
                     {.style = AppTypography::prose(c.text.withOpacity(0.7), 13)})};
  }

  void notice(const std::string& title, AppSnackKind kind) {
    // Goes through the sheet's own messenger, found by the key that build() hands to
    // SettingsSheetFrame, not the one of the page behind.
    showAppSnackBar(context(), title, {.kind = kind, .messenger = SheetMessenger::messengerOf(_messenger)});
  }

  static std::string failureText(const std::exception_ptr& failure, const char* fallback) {
    try {
      std::rethrow_exception(failure);
    } catch (const ApiException& e) {
      // The exception's own message is shown for a status below 500, such as 400. A 503, a missing
      // status or another type of exception falls through to the translated fallback. failure must
      // not be null, since rethrowing a null pointer is undefined.
      if (e.status() && *e.status() < 500) return e.message();
    } catch (...) {
    }
    return tr(fallback);
  }

  base::Task<> sendCode() {
    if (_busy) co_return;
    auto alive = _alive.guard();
    const bool again = _sent;
    setState([&] { _busy = true; });
    std::exception_ptr failure;
    try {
      auto starting = AccountDeletion::start();
      co_await starting;
    } catch (...) {
      failure = std::current_exception();
    }
    // alive comes first because mounted() is a call on this state, which may be destroyed by now.
    // The guard was taken before the await for that reason, and no member is touched between the
    // await and this test.
    if (!alive || !mounted()) co_return;
    if (!failure) {
      // Digits typed for an earlier code are dropped, as a new one was just sent. The notice is
      // kept for a resend; the first time, the change of step and its "Code sent to" line already
      // tell.
      _code->setText("");
      setState([&] { _sent = true; });
      if (again) notice(tr("Code sent"), AppSnackKind::info);
    } else {
      notice(failureText(failure, "Couldn't send the code"), AppSnackKind::error);
    }
    setState([&] { _busy = false; });
  }

  base::Task<> confirm(std::string code) {
    if (_busy) co_return;
    auto alive = _alive.guard();
    // Looked up before the await, since the sheet's context may be gone afterwards. page is null
    // when no messenger is found; otherwise pageShown tells later whether it still exists.
    ui::SnackBarMessengerState* page = ui::SnackBarMessenger::maybeOf(context());
    const base::AliveGuard pageShown = page ? page->alive() : base::AliveGuard();
    setState([&] { _busy = true; });
    std::exception_ptr failure;
    try {
      auto confirming = AccountDeletion::confirm(std::move(code));
      co_await confirming;
    } catch (...) {
      failure = std::current_exception();
    }
    if (failure) {
      // A closed sheet ends the work in this branch alone: a failure has nowhere left to be shown,
      // while a success still has to sign out below.
      if (!alive || !mounted()) co_return;
      _code->setText("");
      // Lifts the lock before focus is asked for, as the cells are read-only while _busy is set.
      setState([&] { _busy = false; });
      _focus->requestFocus();
      notice(failureText(failure, "Wrong code"), AppSnackKind::error);
      co_return;
    }
    // The account is gone: sign out and go home even when the sheet has closed.
    auto out = AuthService::instance().signOut();
    co_await out;
    // Asked again because signing out was a second await, during which the sheet may have gone.
    // Past this block no member is used, so the rest can run without the sheet.
    if (alive && mounted()) {
      _busy = false;
      ui::Navigator::of(context()).pop();
    }
    if (AppShell::homeTabHook.filled()) AppShell::homeTabHook();
    // The guard is tested before page is followed, since the page's messenger may have gone during
    // the awaits or the move to the home tab.
    if (pageShown && page)
      showAppSnackBar(page->context(), tr("Your account is deleted"), {.kind = AppSnackKind::success, .messenger = page});
  }

  std::unique_ptr<ui::TextEditingController> _code;
  std::unique_ptr<ui::FocusNode> _focus;
  ui::GlobalKey _messenger;
  // Once true it stays so: a failed resend or a wrong code leaves the second step up.
  bool _sent = false;
  bool _busy = false;
  base::AliveFlag _alive;
};

std::unique_ptr<ui::StateBase> DeleteAccountSheet::createState() const { return std::make_unique<DeleteAccountState>(); }

}  // namespace

// Completes when the sheet's own task does. The email is for display: it goes to maskEmail, and
// neither the start nor the confirm request is given it.
base::Task<> showDeleteAccountSheet(ui::Context& cx, std::string email) {
  auto shown = showAppSheetAny([email](ui::Context&) { return ui::make<DeleteAccountSheet>(email); }, cx,
                               {.barrierColor = ui::Color(0xB3000000), .isScrollControlled = true});
  co_await shown;
}

}  // namespace bl
