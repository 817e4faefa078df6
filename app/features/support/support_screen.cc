/*
 * Shows a form for a support report and, once it is sent, a confirmation in its place. The state
 * owns the two text controllers, the attachment list and the flags for a running and a finished
 * send; edits and changes to these rebuild the screen. canSend() is the single test behind both
 * the Send button and the send itself. Sending and picking a file are coroutines that check, after
 * waiting, that the state still exists before they touch it.
 */
#include "features/support/support_screen.h"

#include "core/api/api_exception.h"
#include "core/file_pick.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/utils/pattern.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/form_field.h"
#include "core/widgets/tactile.h"
#include "features/auth/auth_service.h"
#include "features/collection/widgets/back_row.h"
#include "ui/decoration.h"
#include "ui/editing/text_field.h"
#include "ui/layout.h"
#include "ui/navigation/navigator.h"
#include "ui/progress.h"
#include "ui/scroll/scrollable.h"
#include "ui/semantics.h"
#include "ui/text.h"

namespace bl {
namespace {

// A disabled pill gets no tap handler. The text is also passed as the semantic label, so a busy
// pill keeps its name while the spinner replaces the text.
ui::Ref pill(ui::Context& cx, const std::string& text, bool strong, bool enabled, bool busy,
             std::function<void()> onTap, const std::string& key) {
  const AppColors& p = c(cx);
  // During a send the button is disabled but busy, and keeps its full colour; only a strong pill
  // that is neither enabled nor busy fades to 0.35.
  const ui::Color fill = strong ? (enabled || busy ? p.text : p.text.withOpacity(0.35)) : p.secondary;
  const ui::Color ink = strong ? p.background : p.text;
  ui::Ref face = ui::Box(
      {.height = 44,
       .padding = ui::Insets::symmetric(20, 0),
       .decoration = {.color = fill, .radius = 999, .border = strong ? ui::Border{} : ui::Border::all(p.line, 1)},
       .alignment = ui::Alignment::center},
      busy ? ui::CircularProgress({.size = 16, .color = ink, .strokeWidth = 2})
           : ui::Text(text, {.style = AppTypography::body(13.5, {.color = ink, .weight = 600})}));
  return ui::Semantics({.flags = {.enabled = enabled}},
                       Tactile({.onTap = enabled ? std::move(onTap) : nullptr, .scale = 0.95, .semanticLabel = text},
                               face, ui::Key(key)));
}

bool looksLikeEmail(const std::string& text) {
  const auto at = text.find('@');
  return at != std::string::npos && at > 0 && text.find('.', at) != std::string::npos && text.back() != '.';
}

}  // namespace

std::unique_ptr<ui::StateBase> SupportScreen::createState() const { return std::make_unique<SupportScreenState>(); }

void SupportScreenState::initState() {
  const auto& user = AuthService::instance().user();
  _message = std::make_unique<ui::TextEditingController>("");
  // Signed out, or with no address on the account, the field starts empty and Send stays off until
  // one is typed.
  _email = std::make_unique<ui::TextEditingController>(user ? user->email.value_or("") : "");
  // Whether Send is enabled depends on the text, so each edit has to rebuild the form.
  auto redraw = [this] {
    if (mounted()) setState([] {});
  };
  _changes += _message->textChanges().listen(redraw);
  _changes += _email->textChanges().listen(redraw);
}

void SupportScreenState::dispose() {
  // The listeners go before the controllers they listen to.
  _changes.clear();
  _message.reset();
  _email.reset();
}

bool SupportScreenState::canSend() const {
  // Trims as sendReport does, so a message of spaces alone cannot be sent.
  return !_busy && !trimText(_message->text()).empty() && looksLikeEmail(trimText(_email->text()));
}

base::Task<> SupportScreenState::sendReport() {
  // Tested again here because a tap may come before the rebuild that disables the button. _busy is
  // set before the first wait, so a second call stops at this line.
  if (!canSend()) co_return;
  auto alive = _alive.guard();
  setState([&] {
    _busy = true;
    _error.reset();
  });
  // The attachments are copied, not moved, so that a failed send leaves the form's list whole.
  SupportReport report{.message = trimText(_message->text()), .email = trimText(_email->text()),
                       .attachments = _attachments};
  // The failure is only noted in the handlers; success and failure then share one check that the
  // state is still there.
  std::optional<std::string> failure;
  try {
    auto sending = view().send(std::move(report));
    co_await sending;
  } catch (const ApiException& e) {
    failure = e.message();
  } catch (const std::exception& e) {
    // Covers failures that carry no answer from the service, such as an attached file that can no
    // longer be read.
    failure = e.what();
  }
  // The viewer may have left the page during the send. alive is tested first, since mounted()
  // would read a destroyed state.
  if (!alive || !mounted()) co_return;
  setState([&] {
    _busy = false;
    // On failure _sent stays false, so the form remains with its text and files.
    if (failure) {
      _error = trf("Your report was not sent: {0}", {*failure});
    } else {
      _sent = true;
    }
  });
}

base::Task<> SupportScreenState::attach() {
  // While a send runs the list is left as it is, here and in removeAttachment.
  if (_busy) co_return;
  auto alive = _alive.guard();
  auto picking = FilePick::once([] { return platform::filePicker().pickFile({.title = tr("Attach a file")}); });
  // There are two levels: the outer optional comes from FilePick::once, the inner one is empty
  // when the picker returned no file. Both must hold a value before the double dereference.
  const std::optional<std::optional<platform::PickedFile>> picked = co_await picking;
  if (!picked || !*picked || !alive || !mounted()) co_return;
  const platform::PickedFile& file = **picked;
  setState([&] { _attachments.push_back({.path = file.path.string(), .name = file.name}); });
}

void SupportScreenState::removeAttachment(std::size_t index) {
  // The bound matters when a second tap on a row arrives before the rebuild. Later files move down
  // by one: after removing 1 of 0, 1, 2, the old 2 is the new 1.
  if (_busy || index >= _attachments.size()) return;
  setState([&] { _attachments.erase(_attachments.begin() + static_cast<std::ptrdiff_t>(index)); });
}

ui::Ref SupportScreenState::attachmentRow(ui::Context& cx, std::size_t index) {
  const AppColors& p = c(cx);
  const std::string& name = _attachments[index].name;
  // The handler holds an index and not the file, which works because a removal rebuilds the rows
  // with new indexes.
  ui::Ref remove = Tactile({.onTap = [this, index] { removeAttachment(index); },
                            .scale = 0.86,
                            .semanticLabel = trf("Remove {0}", {name})},
                           ui::Box({.width = 32, .height = 32, .alignment = ui::Alignment::center},
                                   AppIcon(AppIcons::close, {.size = 14, .color = p.mutedText})),
                           ui::Key("attachment-remove-" + std::to_string(index)));
  return ui::Padding(
      {.bottom = 8},
      ui::Box({.padding = ui::Insets{.left = 14, .top = 4, .right = 4, .bottom = 4},
               .decoration = {.color = p.card, .radius = 12, .border = ui::Border::all(p.line, 1)}},
              ui::Row({ui::Expanded(ui::Text(name, {.style = AppTypography::body(13, {.color = p.text}),
                                                    .maxLines = 1,
                                                    .overflow = ui::TextOverflow::ellipsis})),
                       remove})));
}

ui::Ref SupportScreenState::form(ui::Context& cx) {
  const AppColors& p = c(cx);
  ui::Refs col = {
      ui::Text(tr("Contact support"), {.style = AppTypography::head(24, {.color = p.text, .weight = 700})}),
      ui::Gap(6),
      ui::Text(tr("Tell us what went wrong. We reply by email within 24 hours."),
               {.style = AppTypography::prose(p.mutedText, 13.5)}),
      ui::Gap(22),
      FormLabel(cx, "Message"),
      FormField(cx, {.controller = _message.get(),
                     .hint = "What happened, and what did you expect?",
                     .lines = 12,
                     .minLines = 5,
                     .key = "support-message"}),
      ui::Gap(18),
      FormLabel(cx, "Email"),
      FormField(cx, {.controller = _email.get(),
                     .hint = "Where we can reply",
                     .action = ui::TextInputAction::next,
                     .key = "support-email"}),
      ui::Gap(18),
      FormLabel(cx, "Files")};
  for (std::size_t i = 0; i < _attachments.size(); ++i) col.push_back(attachmentRow(cx, i));
  col.push_back(ui::Row({pill(cx, tr("Attach a file"), false, !_busy, false, [this] { base::spawn(attach()); },
                              "support-attach")}));
  // The message stays until the next send clears it.
  if (_error) {
    col.push_back(ui::Padding(
        {.top = 14}, ui::Keyed(ui::Key("support-error"),
                               ui::Text(*_error, {.style = AppTypography::body(13, {.color = p.danger})}))));
  }
  col.push_back(ui::Gap(24));
  col.push_back(ui::Row({ui::Spacer(), pill(cx, tr("Send"), true, canSend(), _busy,
                                            [this] { base::spawn(sendReport()); }, "support-send")}));
  return ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch}, std::move(col));
}

// Reads the address from _email, so the controllers must outlive the form and are kept until
// dispose.
ui::Ref SupportScreenState::sentFace(ui::Context& cx) {
  const AppColors& p = c(cx);
  return ui::Column(
      {.crossAxis = ui::CrossAxisAlignment::start},
      {AppIcon(AppIcons::check, {.size = 28, .color = p.text}), ui::Gap(12),
       ui::Text(tr("Report sent"), {.style = AppTypography::head(24, {.color = p.text, .weight = 700})}), ui::Gap(6),
       ui::Text(trf("We'll reply to {0}.", {trimText(_email->text())}), {.style = AppTypography::prose(p.mutedText, 13.5)}),
       ui::Gap(22),
       pill(cx, tr("Done"), true, true, false, [this] { ui::Navigator::of(context()).maybePop(); }, "support-done")});
}

ui::Ref SupportScreenState::build(ui::Context& cx) {
  const AppColors& p = c(cx);
  // Of the 560 at most, the side padding of 20 leaves 520 for the content.
  ui::Ref body = ui::Center(ui::ConstrainedBox(ui::Constraints{.maxWidth = 560},
                                               ui::Padding({.horizontal = 20, .vertical = 8},
                                                           _sent ? sentFace(cx) : form(cx))));
  return ui::ColoredBox(p.background,
                        ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch},
                                   {BackRow(), ui::Expanded(ui::ScrollView({}, ui::Align({.alignment = ui::Alignment::topCenter}, body)))}));
}

// Without a navigator this completes at once and shows nothing. cx is used only to find the
// navigator, before the wait, so it need not last while the page is open.
base::Task<void> openSupportScreen(ui::Context& cx) {
  auto* nav = ui::Navigator::maybeOf(cx);
  if (!nav) co_return;
  auto shown = nav->push(ui::pageRoute(
      {.settings = {.name = "support"}, .builder = [](ui::Context&) { return ui::make<SupportScreen>(sendSupportReport); }}));
  co_await shown;
}

}  // namespace bl
