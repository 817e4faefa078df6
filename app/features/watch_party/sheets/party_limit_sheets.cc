/*
 * Shows a small sheet with two actions and turns the one chosen into an answer, and builds the
 * text and addresses of an invite. The public sheet functions fill a LimitSheetLook and pass it to
 * _show, some by way of _premium; LimitSheet draws it and pops a Choice. A dismissed sheet gives
 * an empty choice, which callers treat as neither action. Where an action leads to Premium,
 * openPremiumFrom runs after the sheet has closed and checks the asking view again. The invite
 * functions at the end are plain string building and share no state with the sheets.
 */
#include "features/watch_party/sheets/party_limit_sheets.h"

#include <glib.h>

#include <memory>

#include "core/i18n/tr.h"
#include "core/service_host.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/tactile.h"
#include "features/shell/app_sheet.h"
#include "features/watch_party/widgets/party_icons.h"
#include "features/watch_party/widgets/party_pill.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/navigation/navigator.h"
#include "ui/scroll/scrollable.h"
#include "ui/text.h"

namespace bl::party {
namespace {

// What the sheet pops. Closing it without an action has no value here and reaches the caller as an
// empty optional.
enum class Choice { primary, secondary };

// Everything that differs between the sheets. Without a body its text and the gap above it are
// left out; secondaryIsButton draws the second action as a plain pill in place of an underlined
// link.
struct LimitSheetLook {
  IconData icon;
  std::string title;
  std::optional<std::string> body;
  std::string primary;
  std::string secondary;
  bool secondaryIsButton = false;
};

class LimitSheet : public ui::StatelessView {
 public:
  explicit LimitSheet(LimitSheetLook s) : s(std::move(s)) {}
  const LimitSheetLook s;

  ui::Ref build(ui::Context& cx) const override {
    const AppColors& p = c(cx);
    // The value is wrapped as exactly a Choice, the type _show names to showAppSheet; popping
    // another type, such as a bool, would break that match.
    auto close = [&cx](Choice choice) { ui::Navigator::of(cx).pop(std::any(choice)); };
    ui::Refs column = {
        AppIcon(s.icon, {.size = 44, .stroke = 1.5, .color = p.ring}), ui::Gap(18),
        ui::Text(s.title, {.style = AppTypography::head(22, {.color = p.text}), .align = ui::TextAlign::center})};
    if (s.body)
      column.insert(column.end(), {ui::Gap(10), ui::Text(*s.body, {.style = AppTypography::prose(p.mutedText, 15),
                                                                   .align = ui::TextAlign::center})});
    column.insert(column.end(), {ui::Gap(24),
                                 PartyPill({.label = s.primary,
                                            .onTap = [close] { close(Choice::primary); },
                                            .fullWidth = true,
                                            .key = ui::Key("limit-primary")}),
                                 ui::Gap(10)});
    // Both forms carry the same key and pop the same choice, so the look of the second action does
    // not change the answer.
    if (s.secondaryIsButton) {
      column.push_back(PartyPill({.label = s.secondary,
                                  .onTap = [close] { close(Choice::secondary); },
                                  .kind = PartyPillKind::plain,
                                  .fullWidth = true,
                                  .key = ui::Key("limit-secondary")}));
    } else {
      ui::TextStyle link = AppTypography::body(15, {.color = p.mutedText});
      link.decoration = ui::TextDecoration::underline;
      // The padding lies inside the Tactile, so the 8 around the link's text can be tapped too.
      column.push_back(Tactile({.onTap = [close] { close(Choice::secondary); }, .semanticLabel = s.secondary},
                               ui::Padding({.all = 8}, ui::Text(s.secondary, {.style = link})),
                               ui::Key("limit-secondary")));
    }
    // The shrink-wrapped scroll view and the minimal column make the sheet as tall as its content,
    // and the content scrolls when the window is too low for it.
    return ui::Box({.decoration = {.color = p.sheet, .radius = sheetRadius(cx, 18), .border = ui::Border::all(p.line)}},
                   ui::ScrollView({.shrinkWrap = true},
                                  ui::Padding({.left = 24, .top = 28, .right = 24, .bottom = 16},
                                              ui::Column({.mainAxisSize = ui::MainAxisSize::min}, std::move(column)))));
  }
};

// Gives the chosen action, or nothing when the sheet was dismissed or the view had no context to
// show it on; callers cannot tell the two apart. The look is captured by value because the builder
// can run after this function's own copy has been left behind.
base::Task<std::optional<Choice>> _show(LaunchView view, LimitSheetLook look) {
  ui::Context* cx = view.context();
  if (!cx) co_return std::nullopt;
  auto shown = showAppSheet<Choice>([look](ui::Context&) { return ui::make<LimitSheet>(look); }, *cx,
                                    {.barrierColor = ui::Color::black.withOpacity(0.6), .isScrollControlled = true});
  co_return co_await shown;
}

// The view is checked again here because it may have gone while the sheet was open; then nothing
// opens. The task ends when the Premium opening ends.
base::Task<> openPremiumFrom(LaunchView view) {
  if (!view.mounted()) co_return;
  auto opening = LaunchHooks::openPremium(view, PremiumUnlock{});
  co_await opening;
}

// The shared form of the sheets whose first action is Premium. An empty choice does not equal
// Choice::primary, so a dismissal does the same as "Not now": nothing.
base::Task<> _premium(LaunchView view, IconData icon, std::string title, std::optional<std::string> body = {}) {
  LimitSheetLook look{.icon = std::move(icon),
                      .title = std::move(title),
                      .body = std::move(body),
                      .primary = tr("Get Premium"),
                      .secondary = tr("Not now")};
  auto shown = _show(view, std::move(look));
  const std::optional<Choice> choice = co_await shown;
  if (choice == Choice::primary) co_await openPremiumFrom(view);
}

// Percent-encodes everything except letters, digits and "-", ".", "_", "~", byte by byte, so "Hi &
// bye" becomes "Hi%20%26%20bye". GLib allocates the result, which is why g_free is the deleter;
// the string returned is a copy made before that runs.
std::string uriComponent(const std::string& s) {
  std::unique_ptr<char, decltype(&g_free)> e(g_uri_escape_string(s.c_str(), nullptr, FALSE), g_free);
  return e.get();
}

}  // namespace

base::Task<> showPartyStreamOnlySheet(LaunchView view) {
  co_await _premium(view, PartyIcons::crown, tr("This one needs Premium here"),
                    tr("In this party, members without Premium watch titles that stream, and this one only comes as "
                       "a download file. Ask the host to pick one that streams, or get Premium to watch along."));
}

// The roles are turned round here: the first action picks another title and the second is Premium,
// so _premium does not fit. Choosing Premium opens it before the task ends and still answers
// false, as a dismissal does.
base::Task<bool> showPartyPickAnotherSheet(LaunchView view) {
  LimitSheetLook look{.icon = PartyIcons::crown,
                      .title = tr("This one needs Premium to watch together"),
                      .body = tr("Without Premium, Watch Together plays titles that stream on Brisalune. This one only "
                                 "comes as a download file. Pick another title, or get Premium to watch anything "
                                 "together."),
                      .primary = tr("Pick another title"),
                      .secondary = tr("Get Premium"),
                      .secondaryIsButton = true};
  auto shown = _show(view, std::move(look));
  const std::optional<Choice> choice = co_await shown;
  if (choice == Choice::secondary) co_await openPremiumFrom(view);
  co_return choice == Choice::primary;
}

// The host's name is joined in between two separately translated pieces, so a translation of
// either has to read on from or into it.
base::Task<> showPartyNotHereSheet(LaunchView view) {
  co_await _premium(view, PartyIcons::phone, tr("Watch together on your phone or the website"),
                    tr("Without Premium, Watch Together plays the streaming version, which this app can't play on "
                       "this computer yet. Join from your phone or ") +
                        std::string(kServiceHost) + tr(", or get Premium."));
}

// The title is shown as the caller words it, and with no body the sheet goes straight from title
// to buttons.
base::Task<> showPartyDailyCapSheet(LaunchView view, std::string title) {
  co_await _premium(view, PartyIcons::calendar, std::move(title));
}

base::Task<bool> showOfferSheet(LaunchView view, std::string body, std::string primary, std::string secondary,
                                std::string title) {
  LimitSheetLook look{.icon = PartyIcons::people,
                      .title = std::move(title),
                      .body = std::move(body),
                      .primary = std::move(primary),
                      .secondary = std::move(secondary)};
  auto shown = _show(view, std::move(look));
  // co_await binds tighter than ==, so it is the answer that is compared; an empty one gives
  // false.
  co_return co_await shown == Choice::primary;
}

// Nothing is encoded at this point. The share addresses below encode the whole link once, when it
// becomes a parameter.
std::string partyInviteLink(const std::string& code) { return siteRoot() + "/party/" + code; }

std::string partyInviteMessage(const PartyItem& item) {
  // A title "Letters" with the label "S1 E0" reads "Letters S1 E0"; without a label the title
  // stands alone.
  const std::string shown = item.label ? item.title + " " + *item.label : item.title;
  // This asks whether there is an episode number, not whether it is above zero, so episode 0 still
  // gets the episode wording.
  if (!item.episode)
    return trf("Watch {0} with me on Brisalune. It's free, and the film starts when you join.", {shown});
  return trf("Watch {0} with me on Brisalune. It's free, and the episode starts when you join.", {shown});
}

// Link and message are encoded separately, so an "&" in the message cannot end the text parameter
// early.
std::string telegramShareUrl(const std::string& link, const std::string& message) {
  return std::string(kTelegramShareOrigin) + "/share/url?url=" + uriComponent(link) + "&text=" + uriComponent(message);
}

// This address has a single text parameter, so the link follows the message after a space and both
// are encoded together.
std::string whatsAppShareUrl(const std::string& link, const std::string& message) {
  return std::string(kWhatsAppShareOrigin) + "/?text=" + uriComponent(message + " " + link);
}

}  // namespace bl::party
