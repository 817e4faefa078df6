#pragma once
// What the two code pages share (borrowing a TV and signing one in): the page
// with its card, the code field and its form, and the blocks of a face. A face
// is one centred column, keyed by its name, a live region a reader is told as it appears.
//
//   pairFace("cast-borrow-ready", {pairIcon(cx, CastIcons::tv), pairHeading(cx, tr("Play on this TV?")), ...})

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "core/widgets/app_icon.h"
#include "ui/editing/text_input_filter.h"
#include "ui/navigation/navigator.h"
#include "ui/view.h"

namespace bl {

// The page: a top bar with its title over a card at most 448 wide.
ui::Ref pairPage(std::string title, ui::Ref card);
// A page route named name that shows page.
std::shared_ptr<ui::Route> pairRoute(std::string name, std::string title, std::function<ui::Ref()> page);

ui::Ref pairFace(std::string key, ui::Refs children);
// The usual face: the icon, the heading, then its controls.
ui::Ref pairTitledFace(ui::Context& cx, std::string key, ui::Ref icon, const std::string& title,
                       std::optional<std::string> subtitle, ui::Refs controls);
ui::Ref pairSpinnerFace(std::string key);
ui::Ref pairHeading(ui::Context& cx, const std::string& title, std::optional<std::string> subtitle = std::nullopt);
// 44, stroke 1.5, muted unless color; success faces pass 56.
ui::Ref pairIcon(ui::Context& cx, const IconData& icon, std::optional<ui::Color> color = std::nullopt,
                 double size = 44);
ui::Ref pairRingSpinner(ui::Context& cx);
// A filled full-width button, disabled without an action.
ui::Ref pairAction(std::string label, std::function<void()> action, std::string key = {});
// An underlined text button.
ui::Ref pairQuiet(ui::Context& cx, std::string label, std::function<void()> action, std::string key = {});
ui::Ref pairNote(ui::Context& cx, std::string text, double size = 13);
// The code as it shows, grouped, large and spaced, in ring.
ui::Ref pairCode(ui::Context& cx, const std::string& code, std::string key);

// Pushes the sign-in page on the nearest navigator; completes when it closes.
base::Task<> pairSignIn(ui::Context& cx);
// Closes every page named name from the top.
void pairLeave(ui::Context& cx, const std::string& name);
// "Type the code instead": back to the code page it came from (typed), else empty in its place.
void pairTypeInstead(ui::Context& cx, bool typed, std::shared_ptr<ui::Route> emptyCodePage);
// The signed-in viewer's e-mail, empty when none.
std::string pairViewerEmail();

// The code field's filters: letters and digits, upper case, six at most.
std::vector<ui::TextInputFilter> pairCodeFilters();

// The code page: spinner while the session restores, a sign-in face when signed
// out, else the text, the field, the error line and "Continue".
struct PairCodeFormOptions {
  std::string key;  // "cast-borrow-type": "-error" and "-signed-out" follow it
  bool badLink = false;
  std::string title;
  std::string signedOutText;
  // The description for the signed-in viewer's e-mail (empty when none).
  std::function<std::string(const std::string& email)> signedInText;
  std::string badCodeText;
  // Above the field (a warning) and below "Continue" (a link); either may be absent.
  std::function<ui::Ref(ui::Context&)> above, below;
  // A valid code was confirmed.
  std::function<void(ui::Context&, std::string code)> open;
};
ui::Ref PairCodeForm(PairCodeFormOptions o);

}  // namespace bl
