/*
 * Lets the user write a poll and closes with a trimmed draft, or with no draft if it is dismissed.
 * The text lives in the controllers of the question and the options; a change in one of them
 * rebuilds the sheet, so the Post button always reflects _valid. Options are added and removed
 * between the limits kFewest and kMost, and _post gathers the filled ones and pops the navigator
 * with the result.
 */
#include "features/circle/widgets/poll_composer_sheet.h"

#include <memory>

#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/utils/pattern.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/tactile.h"
#include "features/circle/widgets/circle_sheet_kit.h"
#include "features/shell/app_sheet.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/navigation/navigator.h"
#include "ui/text.h"

namespace bl {

namespace {

// Limits on the fields shown, not on those filled in: with six fields open, two filled ones are
// enough to post.
constexpr std::size_t kFewest = 2, kMost = 6;

class PollComposer : public ui::StatefulView {
 public:
  std::unique_ptr<ui::StateBase> createState() const override;
};

class PollComposerState : public ui::State<PollComposer> {
 public:
  void initState() override {
    _subs.push_back(_question.textChanges().listen([this] { setState(); }));
    // Uses _add and not _addOption, because no rebuild is wanted before the first build.
    for (std::size_t i = 0; i < kFewest; ++i) _add();
  }
  // Clearing the options also ends their text subscriptions, which call back into this state.
  void dispose() override {
    _subs.clear();
    _options.clear();
  }

  ui::Ref build(ui::Context& cx) override {
    const AppColors& p = c(cx);
    ui::Refs rows{circleField(
                      {.controller = &_question, .hint = tr("Ask something…"), .autofocus = true, .key = "poll-question"}),
                  ui::Gap(10)};
    for (std::size_t i = 0; i < _options.size(); ++i) {
      const std::string n = std::to_string(i + 1);
      // The hint counts by position but the key uses the serial, so a field keeps its identity
      // when one above it goes. With serials 1, 2, 3, removing the second leaves keys 1 and 3
      // under the hints "Option 1" and "Option 2".
      ui::Refs line{ui::Expanded(circleField({.controller = &_options[i]->controller,
                                              .hint = trf("Option {0}", {n}),
                                              .key = "poll-option-" + std::to_string(_options[i]->serial)}))};
      // At the minimum the remove buttons disappear, so two fields always remain.
      if (_options.size() > kFewest)
        line.push_back(Tactile({.onTap = [this, i] { _removeOption(i); },
                                .scale = 0.9,
                                .semanticLabel = trf("Remove option {0}", {n})},
                               ui::Box({.width = 36, .height = 44, .alignment = ui::Alignment::center},
                                       AppIcon(AppIcons::close, {.size = 14, .color = p.mutedText})),
                               ui::Key("poll-remove-" + n)));
      rows.push_back(ui::Padding({.bottom = 8}, ui::Row({.crossAxis = ui::CrossAxisAlignment::center}, std::move(line))));
    }
    if (_options.size() < kMost)
      rows.push_back(ui::Align(
          {.alignment = ui::Alignment::centerLeft},
          Tactile({.onTap = [this] { _addOption(); }, .scale = 0.96, .semanticLabel = tr("Add option")},
                  ui::Padding({.vertical = 8},
                              ui::Row({.mainAxisSize = ui::MainAxisSize::min},
                                      {AppIcon(AppIcons::plus, {.size = 16, .color = p.ring}), ui::Gap(6),
                                       ui::Text(tr("Add option"), {.style = AppTypography::body(13, {.color = p.ring})})})),
                  ui::Key("poll-add"))));
    rows.push_back(ui::Gap(12));
    rows.push_back(circleWideButton(tr("Post poll"), _valid(), false, [this] { _post(); }, "poll-post"));
    return circleSheet({.title = tr("New poll"),
                        .onClose = [this] { ui::Navigator::of(context()).maybePop(); },
                        .children = std::move(rows),
                        .closeKey = "poll-close"});
  }

 private:
  // The subscription is declared after the controller it listens to, so it is destroyed first.
  struct Option {
    ui::TextEditingController controller;
    base::Subscription typing;
    int serial = 0;
  };

  // Trimmed texts in field order, blanks skipped: "Tea", "  ", " Coffee" gives "Tea" and "Coffee".
  std::vector<std::string> _filled() const {
    std::vector<std::string> out;
    for (const auto& o : _options)
      if (std::string t = trimText(o->controller.text()); !t.empty()) out.push_back(std::move(t));
    return out;
  }
  // Blank fields do not stop a poll from being posted as long as two others hold text. Equal texts
  // count separately.
  bool _valid() const { return !trimText(_question.text()).empty() && _filled().size() >= 2; }
  void _add() {
    auto o = std::make_unique<Option>();
    // Serials start at 1 and are not reused after a removal, so a new field never takes over the
    // key of an old one.
    o->serial = ++_serials;
    o->typing = o->controller.textChanges().listen([this] { setState(); });
    _options.push_back(std::move(o));
  }
  void _addOption() {
    if (_options.size() >= kMost) return;
    setState([&] { _add(); });
  }
  void _removeOption(std::size_t at) {
    // The index was captured when the row was built, so it is checked against the list as it is
    // now, as is the minimum.
    if (_options.size() <= kFewest || at >= _options.size()) return;
    setState([&] { _options.erase(_options.begin() + static_cast<std::ptrdiff_t>(at)); });
  }
  void _post() {
    // Checked here as well as on the button, so an invalid draft cannot leave the sheet.
    if (!_valid()) return;
    PollDraft draft{.options = _filled(), .question = trimText(_question.text())};
    ui::Navigator::of(context()).pop(draft);
  }

  ui::TextEditingController _question;
  // Held by pointer because the fields keep the address of their controller, which must not move
  // when the vector grows or closes a gap.
  std::vector<std::unique_ptr<Option>> _options;
  std::vector<base::Subscription> _subs;
  int _serials = 0;
};

std::unique_ptr<ui::StateBase> PollComposer::createState() const { return std::make_unique<PollComposerState>(); }

}  // namespace

base::Task<std::optional<PollDraft>> showPollComposer(ui::Context& cx) {
  // The type given here matches what _post pops, which is how the draft reaches the caller.
  auto shown = showAppSheet<PollDraft>([](ui::Context&) { return ui::make<PollComposer>(); }, cx,
                                       {.barrierColor = ui::Color(0xB3000000), .isScrollControlled = true});
  co_return co_await shown;
}

}  // namespace bl
