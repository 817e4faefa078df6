/*
 * Draws a title's translation state as a corner tag, a text label or a panel, and credits a card
 * tap to the row it sits in. The three drawings hand a title id and a draw callback to one shared
 * stateful view, which reads the state from the catalogue and rebuilds when the catalogue changes.
 * Wording and colour come from plain switches on the state. Row credit is separate: a scope looked
 * up through the context supplies the row's name, and the tap goes on to the statistics.
 */
#include "features/amharic/widgets/am_views.h"

#include <functional>

#include "base/observe/subscription.h"
#include "core/edition.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "features/amharic/data/am_stats.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/semantics.h"
#include "ui/text.h"

namespace bl {

// Only the full state reads differently for a series; the other states ignore the flag. The none
// state gives an empty string.
std::string amStateText(AmState state, bool isSeries) {
  switch (state) {
    case AmState::full:
      return isSeries ? "ሁሉም ክፍሎች በአማርኛ" : "በአማርኛ ተተርጉሟል";
    case AmState::season:
      return "ምዕራፎች በአማርኛ";
    case AmState::partial:
      return "በከፊል በአማርኛ";
    case AmState::soon:
      return "በቅርቡ በአማርኛ";
    case AmState::none:
      break;
  }
  return {};
}

std::string amStateShort(AmState state) {
  switch (state) {
    case AmState::full:
      return "አማርኛ";
    case AmState::season:
      return "ምዕራፍ";
    case AmState::partial:
      return "ከፊል";
    case AmState::soon:
      return "በቅርቡ";
    case AmState::none:
      break;
  }
  return {};
}

// The soon state shares its grey with none. The colours are opaque, and callers thin them where
// they need to.
ui::Color amStateColor(AmState state) {
  switch (state) {
    case AmState::full:
      return ui::Color(0xFF16A34A);
    case AmState::season:
      return ui::Color(0xFF0D9488);
    case AmState::partial:
      return ui::Color(0xFFD97706);
    case AmState::soon:
    case AmState::none:
      break;
  }
  return ui::Color(0xFF71717A);
}

namespace {

// A view of one title's state, rebuilt whenever the edition's catalogue changes.
class AmStateView : public ui::StatefulView {
 public:
  // The callback runs inside build, on every rebuild, and never with the none state, so it needs
  // no case for a title without one.
  AmStateView(std::int64_t id, std::function<ui::Ref(ui::Context&, AmState)> draw)
      : id(id), draw(std::move(draw)) {}
  const std::int64_t id;
  const std::function<ui::Ref(ui::Context&, AmState)> draw;
  std::unique_ptr<ui::StateBase> createState() const override;
};

class AmStateViewState : public ui::State<AmStateView> {
 public:
  void initState() override {
    // The empty setState only asks for a rebuild: no state is stored here, as build reads the
    // catalogue afresh. The listener holds a bare this, so the subscription must not outlive the
    // object, and dispose drops it.
    _sub = AmCatalog::instance().changes().listen([this] { setState([] {}); });
  }
  void dispose() override { _sub = {}; }
  ui::Ref build(ui::Context& cx) override {
    // The edition switch is read at build time, and flipping it does not by itself cause a rebuild
    // here.
    const AmState s = AppEdition::amharic ? AmCatalog::instance().stateOf(view().id) : AmState::none;
    if (s == AmState::none) return ui::Nothing();
    return view().draw(cx, s);
  }

 private:
  base::Subscription _sub;
};

std::unique_ptr<ui::StateBase> AmStateView::createState() const { return std::make_unique<AmStateViewState>(); }

ui::Ref pill(AmState s, const std::string& text, double size, ui::Edges padding) {
  return ui::DecoratedBox(
      {.color = amStateColor(s).withOpacity(0.9), .radius = 6},
      ui::Padding(padding, ui::Text(text, {.style = AppTypography::body(size, {.color = ui::Color(0xFFFFFFFF), .weight = 600}),
                                           .maxLines = 1})));
}

// The stateful views behind the two classes' createState.
class AmTagState : public ui::State<AmCornerTag> {
 public:
  ui::Ref build(ui::Context&) override {
    return ui::make<AmStateView>(view().contentId, [](ui::Context&, AmState s) {
      // The pill's short word is hidden from the screen reader, which gets the longer wording as
      // the label instead of both.
      return ui::Semantics({.label = amStateText(s)},
                           ui::ExcludeSemantics(pill(s, amStateShort(s), 10, ui::Edges{.horizontal = 6, .vertical = 3})));
    });
  }
};

class AmPanelState : public ui::State<AmTitlePanel> {
 public:
  ui::Ref build(ui::Context&) override {
    // Copied out because the callback is kept by the inner view and runs again on catalogue
    // changes, after this build has returned.
    const bool series = view().isSeries;
    return ui::make<AmStateView>(view().contentId, [series](ui::Context& cx, AmState s) {
      const std::string line = panelLine(s, series);
      return ui::Padding(
          {.top = 24},
          ui::DecoratedBox(
              {.color = c(cx).card, .radius = 14, .border = ui::Border::all(amStateColor(s).withOpacity(0.5), 1)},
              ui::Padding({.all = 16},
                          ui::Column({.crossAxis = ui::CrossAxisAlignment::start, .mainAxisSize = ui::MainAxisSize::min},
                                     {pill(s, amStateText(s, series), 12, ui::Edges{.horizontal = 8, .vertical = 4}), ui::Gap(10),
                                      ui::Text(line, {.style = AppTypography::prose(c(cx).text, 14)})}))));
    });
  }

 private:
  static std::string panelLine(AmState s, bool series) {
    switch (s) {
      case AmState::full:
        return series ? "ሁሉም ክፍሎች በአማርኛ ድምፅ ወይም ጽሑፍ ይገኛሉ።" : "ፊልሙ በአማርኛ ድምፅ ወይም ጽሑፍ ይገኛል።";
      case AmState::season:
        return "አንዳንድ ምዕራፎች በአማርኛ ተተርጉመዋል፤ ሌሎቹ በሂደት ላይ ናቸው።";
      case AmState::partial:
        return "ከፊሉ በአማርኛ ተተርጉሟል፤ ቀሪው በቅርቡ ይደርሳል።";
      case AmState::soon:
      case AmState::none:
        break;
    }
    // Reached by the soon state; none shares the line but is stopped earlier by the inner view.
    return "የአማርኛ ትርጉሙ በዝግጅት ላይ ነው።";
  }
};

}  // namespace

ui::Ref AmLabel::of(std::int64_t contentId) {
  return ui::make<AmStateView>(contentId, [](ui::Context&, AmState s) {
    return ui::Text(amStateText(s),
                    {.style = AppTypography::body(12, {.color = amStateColor(s), .weight = 600}), .maxLines = 1});
  });
}

std::unique_ptr<ui::StateBase> AmCornerTag::createState() const { return std::make_unique<AmTagState>(); }
std::unique_ptr<ui::StateBase> AmTitlePanel::createState() const { return std::make_unique<AmPanelState>(); }

std::optional<std::string> AmRowScope::rowOf(ui::Context& cx) {
  const AmRowScope* scope = cx.find<AmRowScope>();
  return scope ? std::optional(scope->row) : std::nullopt;
}

// Outside a row scope the tap is dropped uncounted. Inside row am-new, a tap on title 3 is passed
// on as that row with id 3.
void AmRowScope::noteTap(ui::Context& cx, std::int64_t contentId) {
  if (const auto row = rowOf(cx)) AmStats::rowTap(*row, contentId);
}

}  // namespace bl
