/*
 * Shows a text field that searches while the user types and lists the titles found above or below
 * it. Typing waits for a short pause, then a search coroutine runs and fills the list; a tap
 * empties both field and list and hands the title to the caller. A generation counter ties these
 * steps together: a reply is used only if the counter still has the value it had when its search
 * began. The search itself, the titles to leave out and the placement come from the caller's
 * options.
 */
#include "features/games/guess_box.h"

#include <algorithm>

#include "base/async/alive.h"
#include "base/async/clock.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/tactile.h"
#include "ui/decoration.h"
#include "ui/editing/text_field.h"
#include "ui/focus/focus.h"
#include "ui/layout.h"
#include "ui/semantics.h"
#include "ui/text.h"

namespace bl {

namespace {

// Strips spaces, tabs and line feeds from both ends: "  dune " has its first letter at 2 and its
// last at 5, so substr(2, 4) is left. A blank string returns early, because npos can't serve as a
// start.
std::string trimmed(const std::string& s) {
  const auto a = s.find_first_not_of(" \t\n");
  if (a == std::string::npos) return {};
  return s.substr(a, s.find_last_not_of(" \t\n") - a + 1);
}

class GuessBoxView : public ui::StatefulView {
 public:
  explicit GuessBoxView(GuessBoxOptions o) : o(std::move(o)) {}
  const GuessBoxOptions o;
  std::unique_ptr<ui::StateBase> createState() const override;
};

class GuessBoxState : public ui::State<GuessBoxView> {
 public:
  // The timer's callback holds a bare this, so it must not fire once the state is gone.
  void dispose() override { _timer.cancel(); }

  ui::Ref build(ui::Context& cx) override {
    const AppColors& c = AppColors::of(cx);
    const auto& o = view().o;
    // The field is keyed because the list can come and go in front of it when below is false; the
    // key lets it be recognised as the same field after its place in the column shifts.
    ui::Ref field = ui::Box(
        {.padding = {14, 12, 14, 12},
         .decoration = {.color = c.card, .radius = 14, .border = ui::Border::all(c.line, 1)}},
        ui::Keyed(ui::Key("guess-box"), ui::TextField({.controller = &_text,
                       .hint = o.hint,
                       .style = AppTypography::body(15, {.color = c.text}),
                       .hintStyle = AppTypography::body(15, {.color = c.mutedText}),
                       .readOnly = o.busy,
                       .onChanged = [this](const std::string& s) { _typed(s); }})));
    ui::Refs column;
    ui::Ref list = suggestions(cx);
    if (list && !o.below) column.push_back(list);
    column.push_back(field);
    if (list && o.below) column.push_back(list);
    // Focus leaving the field hides the suggestions; moving onto one of them does not.
    return ui::Focus({.node = &_box,
                      .canRequestFocus = false,
                      .skipTraversal = true,
                      .onFocusChange = [this](bool inside) {
                        if (!inside) _hide();
                      }},
                     ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .spacing = 6}, std::move(column)));
  }

 private:
  void _typed(const std::string& raw) {
    _timer.cancel();
    const std::string q = trimmed(raw);
    // The limit counts bytes after trimming. Raising the generation voids a search still under
    // way, which would otherwise fill the list again after the text was cleared.
    if (q.size() < 2) {
      ++_generation;
      setState([&] { _found.clear(); });
      return;
    }
    // Every keystroke restarts the 180 ms wait, so fast typing sends one search for the last text
    // and not one per letter.
    _timer = base::Timer::once(180, [this, q] { base::spawn(_search(q)); });
  }

  base::Task<void> _search(std::string q) {
    const int generation = ++_generation;
    auto alive = _alive.guard();
    std::vector<ApiContent> found;
    try {
      // A failed search is treated like one without results: found stays empty and the list
      // closes, with no message.
      found = co_await view().o.search(q, 8);
    } catch (...) {
    }
    // alive must be tested first, since the other two conditions read members of a state that may
    // be gone after the wait.
    if (!alive || generation != _generation || !mounted()) co_return;
    setState([&] { _found = std::move(found); });
  }

  // Stops both sources of a late list, the waiting timer and the search already sent, so that
  // suggestions don't open again after focus has left.
  void _hide() {
    _timer.cancel();
    ++_generation;
    if (!_found.empty()) setState([&] { _found.clear(); });
  }

  // The generation is raised before the list is cleared, so a reply still on its way can't bring
  // the suggestions back.
  void _pick(const ApiContent& t) {
    ++_generation;
    _text.setText("");
    setState([&] { _found.clear(); });
    if (view().o.onPick) view().o.onPick(t);
  }

  // Returns null when there is nothing to list, which build() takes as no list at all. Excluded
  // titles are dropped here, after the search limit: of 8 found with 2 excluded, 6 are shown.
  ui::Ref suggestions(ui::Context& cx) {
    const AppColors& c = AppColors::of(cx);
    const auto& exclude = view().o.exclude;
    ui::Refs rows;
    for (const auto& t : _found) {
      if (std::find(exclude.begin(), exclude.end(), t.contentId) != exclude.end()) continue;
      const int year = t.year();
      const std::string facts = (year > 0 ? std::to_string(year) + " · " : std::string()) + t.typeLabel();
      // The tap keeps its own copy of the title, because _pick empties _found before it passes the
      // title on.
      rows.push_back(Tactile(
          {.onTap = [this, t] { _pick(t); }, .semanticLabel = t.title + ", " + facts},
          ui::Padding({.left = 14, .top = 10, .right = 14, .bottom = 10},
                      ui::Row({.spacing = 8},
                              {ui::Expanded(ui::Text(t.title, {.style = AppTypography::body(14, {.color = c.text}),
                                                               .maxLines = 1,
                                                               .overflow = ui::TextOverflow::ellipsis})),
                               ui::Text(facts, {.style = AppTypography::body(12, {.color = c.mutedText})})}))));
    }
    if (rows.empty()) return nullptr;
    return ui::Semantics(
        {.role = ui::SemanticsRole::list, .container = true},
        ui::Box({.decoration = {.color = c.card, .radius = 14, .border = ui::Border::all(c.line, 1)}},
                ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch}, std::move(rows))));
  }

  ui::FocusNode _box;
  ui::TextEditingController _text;
  std::vector<ApiContent> _found;
  base::Timer _timer;
  // Raised by each new search and by whatever makes the current one pointless.
  int _generation = 0;
  base::AliveFlag _alive;
};

std::unique_ptr<ui::StateBase> GuessBoxView::createState() const { return std::make_unique<GuessBoxState>(); }

}  // namespace

ui::Ref GuessBox(GuessBoxOptions o) { return ui::make<GuessBoxView>(std::move(o)); }

}  // namespace bl
