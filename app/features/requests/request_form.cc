/*
 * Takes a typed name or a pasted link, sends it to the service and shows the answer under the
 * field. An edit passes through the controller's listener, which clears the last answer and
 * rebuilds, so the button follows the text. The Request button and the keyboard's send action both
 * run send(), which sets the busy state, awaits the service and stores an outcome or an error for
 * answer() to draw on the next build. A new request is reported through onRequested, and a Premium
 * refusal also opens the Premium screen.
 */
#include "features/requests/request_form.h"

#include "core/api/api_exception.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/utils/pattern.h"
#include "core/widgets/tactile.h"
#include "features/premium/premium_screen.h"
#include "features/requests/data/imdb_link.h"
#include "ui/decoration.h"
#include "ui/editing/text_field.h"
#include "ui/layout.h"
#include "ui/progress.h"
#include "ui/semantics.h"
#include "ui/text.h"

namespace bl {
namespace {

// While busy, canSend() is false and enabled arrives false, yet the face keeps its full colour and
// shows a spinner; the faded colour is for a button that is neither enabled nor busy. Taps are
// blocked by passing a null onTap, and the label stays the text even when the spinner replaces it.
ui::Ref button(ui::Context& cx, const std::string& text, bool enabled, bool busy, std::function<void()> onTap,
               const std::string& key) {
  const AppColors& p = c(cx);
  ui::Ref face = ui::Box({.height = 44,
                          .padding = ui::Insets::symmetric(20, 0),
                          .decoration = {.color = enabled || busy ? p.text : p.text.withOpacity(0.35), .radius = 999},
                          .alignment = ui::Alignment::center},
                         busy ? ui::CircularProgress({.size = 16, .color = p.background, .strokeWidth = 2})
                              : ui::Text(text, {.style = AppTypography::body(13.5, {.color = p.background, .weight = 600})}));
  return ui::Semantics({.flags = {.enabled = enabled}},
                       Tactile({.onTap = enabled ? std::move(onTap) : nullptr, .scale = 0.95, .semanticLabel = text},
                               face, ui::Key(key)));
}

}  // namespace

std::unique_ptr<ui::StateBase> TitleRequestForm::createState() const {
  return std::make_unique<TitleRequestFormState>();
}

void TitleRequestFormState::initState() {
  // A link wins over a query when both are given. The options are read here once, so a later
  // rebuild with other options does not overwrite what the viewer typed.
  _text = std::make_unique<ui::TextEditingController>(view().o.link.empty() ? view().o.query : view().o.link);
  _changes = _text->textChanges().listen([this] {
    if (!mounted()) return;
    setState([&] {
      _outcome.reset();
      _error.reset();
      _needsPremium = false;
    });
  });
}

// The subscription goes before the controller it listens to.
void TitleRequestFormState::dispose() {
  _changes = {};
  _text.reset();
}

// Text of blanks alone counts as empty, and a running request blocks a second one.
bool TitleRequestFormState::canSend() const { return !_busy && !trimText(_text->text()).empty(); }

base::Task<> TitleRequestFormState::send() {
  // The keyboard's send action does not pass through the button's enabled state, so the check is
  // repeated here.
  if (!canSend()) co_return;
  auto alive = _alive.guard();
  // The text is copied before the wait, so edits made meanwhile do not change what is sent.
  const std::string text = trimText(_text->text());
  setState([&] {
    _busy = true;
    _outcome.reset();
    _error.reset();
    _needsPremium = false;
  });
  // Results gather in locals because this state may be gone by the time the service answers.
  std::optional<RequestOutcome> outcome;
  std::optional<std::string> error;
  bool needsPremium = false;
  try {
    auto asking = submitTitleRequest(text, isImdbLink(text) ? text : "");
    outcome = co_await asking;
  } catch (const ApiException& e) {
    // A Premium refusal sets both needsPremium and error; answer() tests the flag first, so the
    // Premium line shows instead of the service's message.
    needsPremium = e.code() == kRequestsNeedPremium;
    error = e.status() == 401 ? tr("Sign in to request a title.") : e.message();
  } catch (...) {
    error = tr("Couldn't send that request. Try again.");
  }
  // The guard is tested before mounted(), which would itself read this object.
  if (!alive || !mounted()) co_return;
  setState([&] {
    _busy = false;
    _outcome = outcome;
    _error = error;
    _needsPremium = needsPremium;
  });
  if (needsPremium) base::spawn(openPremium(context()));
  // An available or duplicate answer adds nothing to the viewer's list, so the owner is not told.
  if (outcome && outcome->answer == RequestAnswer::requested && view().o.onRequested) view().o.onRequested();
}

// Order decides what shows: the Premium line, then an error, then the outcome. With none of them
// it returns null, and build() then adds neither the line nor its gap.
ui::Ref TitleRequestFormState::answer(ui::Context& cx) {
  const AppColors& p = c(cx);
  auto line = [&](const std::string& text, ui::Color color) {
    return ui::Keyed(ui::Key("request-answer"),
                     ui::Text(text, {.style = AppTypography::body(13.5, {.color = color})}));
  };
  if (_needsPremium) return line(tr("Requests are part of Premium."), p.text);
  if (_error) return line(*_error, p.danger);
  if (!_outcome) return nullptr;
  switch (_outcome->answer) {
    case RequestAnswer::available: {
      const std::int64_t id = *_outcome->contentId;
      // The callback and the id are copied into the tap handler, so it does not depend on
      // _outcome, which the next edit clears.
      auto open = view().o.onOpenTitle;
      return ui::Row({ui::Expanded(line(trf("We already have {0}.", {_outcome->title}), p.text)), ui::Gap(12),
                      button(cx, tr("Open"), true, false, [open, id] { if (open) open(id); }, "request-open-title")});
    }
    case RequestAnswer::duplicate:
      return line(tr("You asked for this one before. We'll let you know when it's here."), p.mutedText);
    case RequestAnswer::requested:
      return line(tr("Requested. We'll let you know when it's here."), p.text);
  }
  return nullptr;
}

ui::Ref TitleRequestFormState::build(ui::Context& cx) {
  const AppColors& p = c(cx);
  auto submit = [this] { base::spawn(send()); };
  ui::Ref field = ui::Box(
      {.padding = ui::Insets::symmetric(14, 12),
       .decoration = {.color = p.secondary.withOpacity(0.4), .radius = 14, .border = ui::Border::all(p.line, 1)}},
      ui::Keyed(ui::Key("request-field"),
                ui::TextField({.controller = _text.get(),
                               .hint = tr("A film or show, or its IMDb link"),
                               .style = AppTypography::body(14, {.color = p.text}),
                               .hintStyle = AppTypography::body(14, {.color = p.mutedText}),
                               .action = ui::TextInputAction::send,
                               .caretColor = p.ring,
                               .onSubmitted = [submit](const std::string&) { submit(); }})));
  ui::Refs col = {field, ui::Gap(12),
                  ui::Row({ui::Spacer(), button(cx, tr("Request"), canSend(), _busy, submit, "request-send")})};
  if (ui::Ref a = answer(cx)) {
    col.push_back(ui::Gap(12));
    col.push_back(a);
  }
  return ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min},
                    std::move(col));
}

}  // namespace bl
