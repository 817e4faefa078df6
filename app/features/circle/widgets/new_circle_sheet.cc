/*
 * Shows a sheet with one name field and a Create button, and closes it with the id of the circle
 * that was made. Typing rebuilds the sheet so the button follows the field, and both the button
 * and the keyboard's submit run _create. That sets _creating, awaits the request, then either pops
 * the navigator with the id or shows an error and lets the user try again.
 */
#include "features/circle/widgets/new_circle_sheet.h"

#include "base/async/alive.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/utils/pattern.h"
#include "features/circle/data/circle_api.h"
#include "features/circle/widgets/circle_sheet_kit.h"
#include "features/shell/app_sheet.h"
#include "ui/layout.h"
#include "ui/navigation/navigator.h"
#include "ui/text.h"

namespace bl {

namespace {

class NewCircleSheet : public ui::StatefulView {
 public:
  std::unique_ptr<ui::StateBase> createState() const override;
};

class NewCircleSheetState : public ui::State<NewCircleSheet> {
 public:
  void initState() override {
    // The rebuild is needed because _canSave reads the text straight from the controller, which
    // would not refresh the button by itself.
    _typing = _controller.textChanges().listen([this] { setState(); });
  }
  void dispose() override { _typing = {}; }

  ui::Ref build(ui::Context& cx) override {
    // Submitting from the keyboard bypasses the button's enabled state, so _create checks _canSave
    // again.
    ui::Refs rows{circleField({.controller = &_controller,
                               .hint = tr("Name it — \"Movie night\", \"The gang\"…"),
                               .autofocus = true,
                               .onSubmitted = [this] { base::spawn(_create()); },
                               .key = "new-circle-name"})};
    if (_error)
      rows.push_back(ui::Padding(
          {.top = 8}, ui::Text(*_error, {.style = AppTypography::body(13, {.color = c(cx).danger})})));
    rows.push_back(ui::Gap(16));
    rows.push_back(ui::make<SheetActions>(
        ui::Refs{ui::Expanded(circleWideButton(tr("Create"), _canSave(), _creating,
                                               [this] { base::spawn(_create()); }, "new-circle-create"))},
        12));
    return circleSheet({.title = tr("New circle"),
                        .onClose = [this] { ui::Navigator::of(context()).maybePop(); },
                        .children = std::move(rows),
                        .closeKey = "new-circle-close"});
  }

 private:
  // A name of spaces alone does not count, and a request under way blocks a second one.
  bool _canSave() const { return !trimText(_controller.text()).empty() && !_creating; }

  base::Task<> _create() {
    if (!_canSave()) co_return;
    // Taken before the await, while this object surely exists; afterwards it tells whether the
    // state is still there.
    auto alive = _alive.guard();
    setState([&] {
      _creating = true;
      _error.reset();
    });
    try {
      auto creating = CircleApi::create(_controller.text());
      std::optional<std::int64_t> id = co_await creating;
      // The sheet may have been closed during the request. The guard is tested first, since
      // mounted() itself needs a living object.
      if (!alive || !mounted()) co_return;
      if (auto* nav = ui::Navigator::maybeOf(context())) {
        // A request that succeeds without an id still closes the sheet, but with no result.
        if (id) nav->pop(*id);
        else nav->pop();
      }
    } catch (...) {
      if (!alive || !mounted()) co_return;
      // Only failure clears _creating; on success the sheet is closing, so the button stays
      // blocked. The typed name is kept for another try.
      setState([&] {
        _creating = false;
        _error = tr("Couldn't make that circle.");
      });
    }
  }

  ui::TextEditingController _controller;
  bool _creating = false;
  std::optional<std::string> _error;
  base::Subscription _typing;
  base::AliveFlag _alive;
};

std::unique_ptr<ui::StateBase> NewCircleSheet::createState() const { return std::make_unique<NewCircleSheetState>(); }

}  // namespace

base::Task<std::optional<std::int64_t>> showNewCircleSheet(ui::Context& cx) {
  auto shown = showAppSheet<std::int64_t>([](ui::Context&) { return ui::make<NewCircleSheet>(); }, cx,
                                          {.barrierColor = ui::Color(0xB3000000), .isScrollControlled = true});
  co_return co_await shown;
}

}  // namespace bl
