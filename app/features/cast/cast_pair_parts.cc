/*
 * Builds the shared blocks of the code pages, their navigation steps and the form where a code is
 * typed. Small functions return icons, headings and buttons, which pairFace stacks into one face
 * and pairPage puts on a card. The form's state listens to the account and to its text field, and
 * each change rebuilds it as a spinner, a sign-in face or the code face. A code that passes its
 * checks goes to the caller's open callback, which decides what happens next. The navigation
 * functions act on the navigator nearest to the context they are given.
 */
#include "features/cast/cast_pair_parts.h"

#include "base/async/alive.h"
#include "base/observe/subscription.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/back_title_bar.h"
#include "core/widgets/settings_kit.h"
#include "core/widgets/tactile.h"
#include "features/auth/auth_service.h"
#include "features/auth/login_screen.h"
#include "features/cast/data/cast_borrow.h"
#include "features/cast/widgets/cast_icons.h"
#include "ui/decoration.h"
#include "ui/editing/text_field.h"
#include "ui/layout.h"
#include "ui/progress.h"
#include "ui/scroll/scrollable.h"
#include "ui/semantics.h"
#include "ui/text.h"

namespace bl {

namespace {

// Shared by the field, its hint and the displayed code, so a code looks the same typed or shown.
ui::TextStyle codeStyle(ui::Color color) {
  ui::TextStyle s = AppTypography::body(30, {.color = color, .letterSpacing = 6, .weight = 700});
  // Tabular figures give the digits equal widths, so they keep their places as the code changes.
  s.fontFeatures = std::vector<std::string>{"tnum"};
  return s;
}

}  // namespace

ui::Ref pairPage(std::string title, ui::Ref card) {
  // The builder reads the colours from the context it is built in, so callers need not pass one.
  return ui::Builder([title = std::move(title), card](ui::Context& cx) {
    const AppColors& p = c(cx);
    ui::Ref bar = BackTitleBar(title);
    ui::Ref boxed = ui::Box({.padding = ui::Insets::all(24),
                             .decoration = {.color = p.card, .radius = 20, .border = ui::Border::all(p.line)}},
                            card);
    // The column stretches its children, and Align loosens that again so the 448 limit can take
    // effect. In a 1000 wide window the padding leaves 960 and the card takes 448 in the middle;
    // in a 360 wide one it gets at most 320.
    return ui::ColoredBox(
        p.background,
        ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch},
                   {bar, ui::Expanded(ui::ScrollView(
                             {.padding = {20, 16, 20, 32}},
                             ui::Align({.alignment = ui::Alignment::topCenter},
                                       ui::ConstrainedBox({.maxWidth = 448}, boxed))))}));
  });
}

// The name is what pairLeave compares, so pages meant to close together must share it. The page
// function is called again whenever the route builds.
std::shared_ptr<ui::Route> pairRoute(std::string name, std::string title, std::function<ui::Ref()> page) {
  return ui::pageRoute({.settings = {.name = std::move(name), .title = std::move(title)},
                        .builder = [page = std::move(page)](ui::Context&) { return page(); }});
}

// The minimum height keeps the card from jumping when one short face replaces another; a taller
// face still grows. The key must differ between faces that should count as different ones.
ui::Ref pairFace(std::string key, ui::Refs children) {
  // Each face is a live region: a reader is told it as it takes the last one's place, and told
  // what appears in it later (the code's error line).
  return ui::Keyed(
      ui::Key(key),
      ui::Semantics({.container = true, .live = ui::SemanticsLive::polite},
                    ui::ConstrainedBox({.minHeight = 328},
                                       ui::Column({.mainAxis = ui::MainAxisAlignment::center,
                                                   .crossAxis = ui::CrossAxisAlignment::stretch,
                                                   .mainAxisSize = ui::MainAxisSize::min},
                                                  std::move(children)))));
}

ui::Ref pairTitledFace(ui::Context& cx, std::string key, ui::Ref icon, const std::string& title,
                       std::optional<std::string> subtitle, ui::Refs controls) {
  ui::Refs rows = {std::move(icon), ui::Gap(16), pairHeading(cx, title, std::move(subtitle))};
  // The gap is added only with controls, so a face without any has no empty space at its end.
  if (!controls.empty()) rows.push_back(ui::Gap(24));
  for (ui::Ref& r : controls) rows.push_back(std::move(r));
  return pairFace(std::move(key), std::move(rows));
}

ui::Ref pairSpinnerFace(std::string key) {
  return ui::Keyed(ui::Key(std::move(key)), ui::Builder([](ui::Context& cx) {
                     // The same 328 as the minimum in pairFace, so the card keeps its height when
                     // the spinner gives way to a short face; change both together. It has no live
                     // region, so the wait is not announced as a face.
                     return ui::Box({.height = 328, .alignment = ui::Alignment::center},
                                    ui::CircularProgress({.size = 28, .color = c(cx).ring}));
                   }));
}

ui::Ref pairHeading(ui::Context& cx, const std::string& title, std::optional<std::string> subtitle) {
  const AppColors& p = c(cx);
  // Only the title carries the heading role; the subtitle stays plain text for a screen reader.
  ui::Refs rows = {ui::Semantics({.role = ui::SemanticsRole::heading},
                                 ui::Text(title, {.style = AppTypography::head(24, {.color = p.text}),
                                                  .align = ui::TextAlign::center}))};
  if (subtitle) {
    rows.push_back(ui::Gap(8));
    rows.push_back(ui::Text(*subtitle, {.style = AppTypography::prose(p.mutedText, 15), .align = ui::TextAlign::center}));
  }
  return ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch}, std::move(rows));
}

ui::Ref pairIcon(ui::Context& cx, const IconData& icon, std::optional<ui::Color> color, double size) {
  return ui::Center(AppIcon(icon, {.size = size, .stroke = 1.5, .color = color.value_or(c(cx).mutedText)}));
}

ui::Ref pairRingSpinner(ui::Context& cx) {
  return ui::Center(ui::CircularProgress({.size = 44, .color = c(cx).ring, .strokeWidth = 3}));
}

// An empty action is passed on as it is, which is how a caller shows the button disabled. An empty
// key string becomes a default key, so several unnamed buttons do not all carry the same empty
// name.
ui::Ref pairAction(std::string label, std::function<void()> action, std::string key) {
  return SettingsButton({.label = std::move(label),
                         .onTap = std::move(action),
                         .kind = SettingsButtonKind::filled,
                         .expand = true},
                        key.empty() ? ui::Key() : ui::Key(key));
}

ui::Ref pairQuiet(ui::Context& cx, std::string label, std::function<void()> action, std::string key) {
  const AppColors& p = c(cx);
  ui::TextStyle style = AppTypography::prose(p.mutedText, 15);
  style.decoration = ui::TextDecoration::underline;
  style.decorationColor = p.mutedText;
  // The label is used twice, for the screen reader and as the visible text, so it is copied here
  // and not moved. The padding lies inside the tappable part and makes the target larger than the
  // words.
  ui::Ref button = Tactile({.onTap = std::move(action), .scale = 0.98, .semanticLabel = label},
                           ui::Padding({.left = 10, .top = 8, .right = 10, .bottom = 8},
                                       ui::Text(label, {.style = style, .align = ui::TextAlign::center})));
  return ui::Center(key.empty() ? button : ui::Keyed(ui::Key(key), button));
}

ui::Ref pairNote(ui::Context& cx, std::string text, double size) {
  return ui::Text(std::move(text),
                  {.style = AppTypography::prose(c(cx).mutedText, size), .align = ui::TextAlign::center});
}

ui::Ref pairCode(ui::Context& cx, const std::string& code, std::string key) {
  // Grouping is applied only for display; callers pass the plain code. One line at most, so a
  // group never wraps below the others.
  return ui::Keyed(ui::Key(std::move(key)),
                   ui::Center(ui::Text(groupPairCode(code), {.style = codeStyle(c(cx).ring), .maxLines = 1})));
}

// Returns nothing about the outcome: closing the page without signing in completes it as well.
// Callers learn of a new account from AuthService, as the form below does through its listener.
base::Task<> pairSignIn(ui::Context& cx) {
  auto route = ui::pageRoute(
      {.settings = {.name = "/login"}, .builder = [](ui::Context&) { return ui::make<LoginScreen>(); }});
  auto shown = ui::Navigator::of(cx).push(route);
  co_await shown;
}

void pairLeave(ui::Context& cx, const std::string& name) {
  ui::NavigatorState& nav = ui::Navigator::of(cx);
  // Stops at the first page with another name, counted from the top. With home, "pair", "pair" on
  // the stack, both pairs close; with a different page on top, nothing closes.
  nav.popUntil([name](const ui::Route& r) { return r.settings().name != name; });
}

void pairTypeInstead(ui::Context& cx, bool typed, std::shared_ptr<ui::Route> emptyCodePage) {
  ui::NavigatorState& nav = ui::Navigator::of(cx);
  // When the code was typed, the code page lies directly below, so closing this page is enough and
  // emptyCodePage goes unused.
  if (typed) {
    nav.pop();
    return;
  }
  // Replaces this page instead of covering it, so going back from the code page does not return
  // here.
  base::spawn(nav.stack().pushReplacement(std::move(emptyCodePage)));
}

// Empty both when signed out and when the account has no e-mail, so it cannot be used to tell
// whether someone is signed in.
std::string pairViewerEmail() {
  const auto& user = AuthService::instance().user();
  return user ? user->email.value_or("") : std::string();
}

std::vector<ui::TextInputFilter> pairCodeFilters() {
  // The order matters: separators go first and the limit comes last. A pasted "abc-234" becomes
  // "ABC234"; cutting to six first would leave "abc-23" and lose the final digit. Only ASCII
  // letters and digits pass, so an accented letter is dropped.
  return {ui::allowOnly([](char32_t ch) {
            return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9');
          }),
          ui::upperCase(), ui::lengthLimit(6)};
}

// ---- the code page

namespace {

class CodeFormView : public ui::StatefulView {
 public:
  explicit CodeFormView(PairCodeFormOptions o) : o(std::move(o)) {}
  // The state reads these through its view instead of keeping copies, so texts and callbacks have
  // one source.
  const PairCodeFormOptions o;
  std::unique_ptr<ui::StateBase> createState() const override;
};

// Keeps the typed text, the focus and the error across rebuilds, while the account is read afresh
// from AuthService in each build.
class CodeFormState : public ui::State<CodeFormView> {
 public:
  void initState() override {
    // Set before the first build, so the page opens with the message already showing. It goes away
    // with the first change to the text.
    if (view().o.badLink) _error = tr("That link has no working code. Scan it again, or type it here.");
    _auth = AuthService::instance().listen([this] {
      if (mounted()) setState();
    });
    // Any edit makes the last error outdated. The rebuild also updates "Continue", which depends
    // on the length of the text.
    _text = _field.textChanges().listen([this] {
      if (mounted()) setState([&] { _error.reset(); });
    });
  }
  // Both listeners hold a plain this pointer, so they are let go before the state is destroyed.
  void dispose() override {
    _auth = {};
    _text = {};
  }

  ui::Ref build(ui::Context& cx) override {
    const PairCodeFormOptions& o = view().o;
    AuthService& auth = AuthService::instance();
    // Waits only while there is no user yet. If a user is already known during a restore, the form
    // stays in place and does not flash to a spinner.
    if (auth.restoring() && !auth.user()) return pairSpinnerFace(o.key);
    const auto& user = auth.user();
    if (!user) {
      // Has its own key, so signing in swaps this face for the code face instead of updating it.
      // The auth listener triggers that swap; the button only opens the sign-in page.
      return pairFace(o.key + "-signed-out",
                      {pairIcon(cx, CastIcons::tv), ui::Gap(16), pairHeading(cx, o.title, o.signedOutText), ui::Gap(24),
                       pairAction(tr("Sign in"), [this] { base::spawn(pairSignIn(context())); })});
    }
    ui::Refs rows = {pairIcon(cx, CastIcons::tv), ui::Gap(16),
                     pairHeading(cx, o.title, o.signedInText(user->email.value_or(""))), ui::Gap(20)};
    if (o.above) {
      rows.push_back(o.above(cx));
      rows.push_back(ui::Gap(16));
    }
    rows.push_back(field(cx));
    if (_error) {
      rows.push_back(ui::Gap(8));
      rows.push_back(ui::Keyed(ui::Key(o.key + "-error"),
                               ui::Text(*_error, {.style = AppTypography::body(13, {.color = c(cx).danger}),
                                                  .align = ui::TextAlign::center})));
    }
    rows.push_back(ui::Gap(20));
    // Stays empty, and the button disabled, until the code is complete: "ABC23" leaves it off,
    // "ABC234" turns it on.
    std::function<void()> go;
    if (ui::TextEditingController::charCount(_field.text()) == 6) go = [this] { review(); };
    rows.push_back(pairAction(tr("Continue"), go, o.key + "-continue"));
    if (o.below) {
      rows.push_back(ui::Gap(12));
      rows.push_back(o.below(cx));
    }
    return pairFace(o.key, std::move(rows));
  }

 private:
  ui::Ref field(ui::Context& cx) {
    const AppColors& p = c(cx);
    // The hint uses the code's own style at half opacity, so it shows the size and spacing of a
    // real code. The filters cap the text at six, so a wrong length can only mean too short.
    return ui::Box(
        {.height = 64,
         .padding = {16, 0, 16, 0},
         .decoration = {.radius = 14, .border = ui::Border::all(_node.hasFocus() ? p.ring : p.line, 1.5)},
         .alignment = ui::Alignment::center},
        ui::Keyed(ui::Key(view().o.key + "-field"),
                  ui::TextField({.controller = &_field,
                                 .focusNode = &_node,
                                 .hint = "ABC234",
                                 .style = codeStyle(p.text),
                                 .hintStyle = codeStyle(p.mutedText.withOpacity(0.5)),
                                 .align = ui::TextAlign::center,
                                 .filters = pairCodeFilters(),
                                 .autofocus = true,
                                 .action = ui::TextInputAction::go,
                                 .caretColor = p.ring,
                                 .selectionColor = p.ring.withOpacity(0.35),
                                 // Enter reviews and keeps the focus here.
                                 .onEditingComplete = [this] { review(); }})));
  }

  void review() {
    const std::string& text = _field.text();
    // Checked again here because Enter reaches this method without passing the button, which is
    // disabled for short codes.
    if (ui::TextEditingController::charCount(text) != 6) return;
    // Six allowed characters are not yet a valid code: this step can still refuse them, and then
    // the caller's text appears under the field and nothing opens.
    const std::optional<std::string> code = normalisePairCode(text);
    if (!code) {
      setState([&] { _error = view().o.badCodeText; });
      return;
    }
    // Hands over the normalised code, not the raw text, so the next page gets one form however it
    // was typed.
    view().o.open(context(), *code);
  }

  // The text field takes the addresses of this controller and the focus node, so they live in the
  // state, which outlasts each build.
  ui::TextEditingController _field;
  ui::FocusNode _node{{.debugLabel = "pair code"}};
  // One slot for both messages, the bad link and the refused code, so at most one error line
  // shows.
  std::optional<std::string> _error;
  base::Subscription _auth, _text;
};

// Defined down here because make_unique needs the complete CodeFormState, which is declared after
// the view.
std::unique_ptr<ui::StateBase> CodeFormView::createState() const { return std::make_unique<CodeFormState>(); }

}  // namespace

ui::Ref PairCodeForm(PairCodeFormOptions o) { return ui::make<CodeFormView>(std::move(o)); }

}  // namespace bl
