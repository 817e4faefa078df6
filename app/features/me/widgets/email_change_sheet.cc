/*
 * Moves the viewer through a fixed run of steps inside one sheet, with a single state object that
 * holds the step, both text controllers and a busy flag. Opening the sheet asks for the first code
 * at once, and each submit then sends the current field to EmailChange and steps forward if no
 * exception comes back. A failed submit keeps the step and says so inside the sheet. The last step
 * hands the address to the caller's callback, closes the sheet and shows the notice on the page
 * below, so that page's messenger is looked up before any waiting starts.
 */
#include "features/me/widgets/email_change_sheet.h"

#include <memory>
#include <utility>

#include "base/async/alive.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/utils/pattern.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/settings_kit.h"
#include "features/me/data/settings_api.h"
#include "features/me/widgets/delete_account_sheet.h"
#include "features/me/widgets/settings_sheet.h"
#include "features/shell/app_sheet.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/media.h"
#include "ui/navigation/navigator.h"
#include "ui/scroll/scrollable.h"
#include "ui/text.h"

namespace bl {

namespace {

enum class Step { verifyCurrent, newEmail, verifyNew };

class EmailChangeSheet : public ui::StatefulView {
 public:
  EmailChangeSheet(std::string email, std::function<void(std::string)> onChanged)
      : email(std::move(email)), onChanged(std::move(onChanged)) {}
  const std::string email;
  const std::function<void(std::string)> onChanged;
  std::unique_ptr<ui::StateBase> createState() const override;
};

// start() and submit() can outlast the sheet, so both take an alive guard before they wait. They
// test it ahead of mounted(), which is itself a call on this object.
class EmailChangeState : public ui::State<EmailChangeSheet> {
 public:
  void initState() override {
    _code = std::make_unique<ui::TextEditingController>();
    _newEmail = std::make_unique<ui::TextEditingController>();
    base::spawn(start());
  }
  // After this both controllers are null, so a coroutine that resumes must pass its alive check
  // before it touches them.
  void dispose() override {
    _code.reset();
    _newEmail.reset();
  }

  ui::Ref build(ui::Context& cx) override {
    const AppColors& c = AppColors::of(cx);
    const char* title = _step == Step::verifyCurrent ? "Confirm it is you"
                        : _step == Step::newEmail    ? "Your new address"
                                                     : "Confirm the new address";
    // In the last step the address comes from the new-address controller, which still holds what
    // was typed there; an address such as anna@host reads "an•••@host".
    std::string text = _step == Step::verifyCurrent ? trf("We sent a code to {0}.", {maskEmail(view().email)})
                       : _step == Step::newEmail
                           ? tr("We will send a code there to make sure it reaches you.")
                           : trf("We sent a code to {0}.", {maskEmail(trimText(_newEmail->text()))});
    ui::Refs col = {SettingsSheetHandle(cx), ui::Gap(20),
                    ui::Text(tr(title), {.style = AppTypography::head(19, {.color = c.text, .weight = 600})}),
                    ui::Gap(6)};
    // With no first code sent there is nothing to type, so the message replaces both the field and
    // the button.
    if (_sendFailed) {
      col.push_back(ui::Text(tr("Couldn't send the code. Close and try again."),
                             {.style = AppTypography::body(13, {.color = c.danger})}));
    } else {
      const bool address = _step == Step::newEmail;
      // Each step has a key of its own, so the field of one step isn't taken for that of the next
      // although they stand in the same place.
      const std::string stepKey = address ? "email-change-address" : _step == Step::verifyCurrent ? "email-change-current" : "email-change-new";
      col.insert(col.end(),
                 {ui::Text(text, {.style = AppTypography::body(13, {.color = c.mutedText})}), ui::Gap(18),
                  SettingsField({.controller = address ? _newEmail.get() : _code.get(),
                                 .hint = address ? "name@example.com" : tr("6-digit code"),
                                 .keyboardType = address ? SettingsKeyboard::email : SettingsKeyboard::number,
                                 .autofocus = true,
                                 .onSubmitted = [this](const std::string&) { base::spawn(submit()); }},
                                ui::Key(stepKey)),
                  ui::Gap(16),
                  ui::make<SheetActions>(ui::Refs{SettingsButton(
                      {.label = tr(_step == Step::verifyNew ? "Change email" : "Continue"),
                       .onTap = [this] { base::spawn(submit()); },
                       .kind = SettingsButtonKind::filled,
                       .busy = _busy,
                       .expand = true},
                      ui::Key("email-change-submit"))})});
    }
    return SettingsSheetFrame(cx, _messenger, std::move(col));
  }

 private:
  // Runs once, from initState. Success clears _busy and so opens the first step for submitting;
  // failure leaves _busy set and swaps the form for the message.
  base::Task<> start() {
    auto alive = _alive.guard();
    try {
      auto sending = EmailChange::start();
      co_await sending;
      if (alive && mounted()) setState([&] { _busy = false; });
    } catch (const std::exception&) {
      if (alive && mounted()) setState([&] { _sendFailed = true; });
    }
  }

  // Serves the button and the keyboard's submit action alike. The _busy test drops a second call
  // while one is waiting, and also a call made before the first code has gone out.
  base::Task<> submit() {
    if (_busy) co_return;
    auto alive = _alive.guard();
    setState([&] { _busy = true; });
    // The step and both texts are read before the wait, so what follows works with the values that
    // were submitted.
    const Step step = _step;
    const std::string code = trimText(_code->text());
    const std::string address = trimText(_newEmail->text());
    // After pop() this context no longer leads to the page, so its messenger is fetched now. The
    // guard tells later whether that messenger still exists; with no messenger the pointer is null
    // and the notice is skipped.
    ui::SnackBarMessengerState* page = ui::SnackBarMessenger::maybeOf(context());
    const base::AliveGuard pageShown = page ? page->alive() : base::AliveGuard();
    bool failed = false;
    try {
      if (step == Step::verifyCurrent) {
        auto checking = EmailChange::verifyCurrent(code);
        co_await checking;
      } else if (step == Step::newEmail) {
        auto asking = EmailChange::requestNew(address);
        co_await asking;
      } else {
        auto confirming = EmailChange::confirm(code);
        const std::optional<std::string> held = co_await confirming;
        if (!alive || !mounted()) co_return;
        // The address the service returns wins over the typed one, which stands in when the answer
        // carries none.
        if (view().onChanged) view().onChanged(held.value_or(address));
        ui::Navigator::of(context()).pop();
        if (pageShown && page)
          showAppSnackBar(page->context(), tr("Email updated"), {.kind = AppSnackKind::success, .messenger = page});
        co_return;
      }
    } catch (const std::exception&) {
      failed = true;
    }
    if (!alive || !mounted()) co_return;
    // Both code steps share this controller, so it is emptied for the next code. The typed address
    // has its own controller and stays for another try.
    _code->setText("");
    if (failed) {
      // Goes through the sheet's own messenger, so the message appears on the sheet and not on the
      // page it covers.
      showAppSnackBar(context(), step == Step::newEmail ? tr("Couldn't send the code") : tr("Wrong code"),
                      {.kind = AppSnackKind::error, .messenger = SheetMessenger::messengerOf(_messenger)});
    }
    setState([&] {
      // A successful last step has already returned above, so verifyCurrent leads to newEmail and
      // what remains here is newEmail leading to verifyNew.
      if (!failed) _step = step == Step::verifyCurrent ? Step::newEmail : Step::verifyNew;
      _busy = false;
    });
  }

  std::unique_ptr<ui::TextEditingController> _code, _newEmail;
  Step _step = Step::verifyCurrent;
  // Starts true because start() is already under way when the sheet is first built.
  bool _busy = true;
  bool _sendFailed = false;
  ui::GlobalKey _messenger;
  base::AliveFlag _alive;
};

std::unique_ptr<ui::StateBase> EmailChangeSheet::createState() const { return std::make_unique<EmailChangeState>(); }

}  // namespace

base::Task<> showEmailChangeSheet(ui::Context& cx, std::string email, std::function<void(std::string)> onChanged) {
  // The builder keeps its own copies of the address and the callback, so it doesn't lean on this
  // coroutine's parameters.
  auto shown = showAppSheetAny(
      [email, onChanged](ui::Context&) { return ui::make<EmailChangeSheet>(email, onChanged); }, cx,
      {.barrierColor = ui::Color(0xB3000000), .isScrollControlled = true});
  co_await shown;
}

}  // namespace bl
