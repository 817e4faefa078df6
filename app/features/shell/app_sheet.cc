/*
 * Opens a sheet as a route on the root navigator, as a dialog or a bottom sheet, and hands back
 * what the route is popped with. The dialog route wraps the content in an AppSheet marker, and the
 * radius, the action row and SheetOnly look that marker up from their own context. SheetMessenger
 * works apart from this: it puts a snack-bar host between two layout boxes that share one measured
 * height, and the inner box must be laid out before the outer one can use it.
 */
#include "features/shell/app_sheet.h"

#include <algorithm>
#include <memory>

#include "core/widgets/desktop_layout.h"
#include "core/widgets/sheet_form.h"
#include "ui/layout.h"
#include "ui/media.h"
#include "ui/navigation/bottom_sheet.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/popup.h"
#include "ui/render_view.h"

namespace bl {

namespace {

constexpr double kDialogMaxWidth = 640;
constexpr double kDialogMargin = 48;

// The dialog frame: the content exactly `width` wide, at most the offered
// height less the margin tall, centred in the space offered.
class RenderSheetDialog : public ui::RenderBox {
 public:
  struct Props {
    std::optional<double> maxWidth;
    bool operator==(const Props&) const = default;
  };
  explicit RenderSheetDialog(const Props& p) : _p(p) {}
  void setProps(const Props& p) {
    if (ui::assignChanged(_p, p)) markNeedsLayout();
  }
  bool paintsOnlyChildren() const override { return true; }

 protected:
  void performLayout() override {
    const ui::Size space = constraints().biggest();
    // The tightest of three limits wins: 1400 offered and a maximum of 420 give 420, a maximum of
    // 1000 still gives 640, and 600 offered gives 552. The outer max keeps the width at zero or
    // more when the space is under the margin.
    const double width = std::max(
        0.0, std::min(std::min(kDialogMaxWidth, _p.maxWidth.value_or(kDialogMaxWidth)), space.width - kDialogMargin));
    const double maxHeight = std::max(0.0, space.height - kDialogMargin);
    setSize(space);
    if (ui::RenderBox* c = child()) {
      // Equal minimum and maximum width force the content to this width, while its height is free
      // up to the limit; its size has to be known before it can be centred.
      c->layout({width, width, 0, maxHeight});
      positionChild(*c, {(space.width - c->size().width) / 2, (space.height - c->size().height) / 2});
    }
  }

 private:
  Props _p;
};

class SheetDialog : public ui::StatelessView {
 public:
  SheetDialog(SheetBuilder builder, std::optional<double> maxWidth)
      : _builder(std::move(builder)), _maxWidth(maxWidth) {}
  ui::Ref build(ui::Context& cx) const override {
    const ui::MediaData* m = ui::MediaQuery::maybeOf(cx);
    const ui::Insets safe = m ? m->padding : ui::Insets{};
    // A fresh context below the marker, so the content's isDialog answers true.
    ui::Ref content = ui::make<AppSheet>(ui::Builder([b = _builder](ui::Context& inner) { return b(inner); }));
    // The safe insets are taken off first, so the dialog is centred in, and its margin measured
    // from, what remains.
    return ui::Padding(ui::Edges::from(safe), ui::make<ui::RenderView<RenderSheetDialog>>(
                                                  RenderSheetDialog::Props{_maxWidth}, ui::Refs{content}));
  }

 private:
  SheetBuilder _builder;
  std::optional<double> _maxWidth;
};

class CompactActions : public ui::InheritedView {
 public:
  using ui::InheritedView::InheritedView;
  bool updateShouldNotify(const ui::InheritedView&) const override { return false; }
};

// The content height at the last layout, shared by the two boxes below.
struct TakenHeight {
  // Empty until the first measure; the outer box then has no limit to apply.
  std::optional<double> height;
};

// The inner box measures the content; the outer one, around the snack-bar host, holds
// the whole no taller than that, so the host's stack cannot stretch the sheet.
class RenderContentHeight : public ui::RenderBox {
 public:
  enum class Role { measure, fit };
  struct Props {
    // Compared by pointer, so a new height written into it does not make the props differ.
    std::shared_ptr<TakenHeight> taken;
    Role role = Role::measure;
    bool operator==(const Props&) const = default;
  };
  explicit RenderContentHeight(const Props& p) : _p(p) {}
  void setProps(const Props& p) {
    if (ui::assignChanged(_p, p)) markNeedsLayout();
  }

 protected:
  void performLayout() override {
    ui::RenderBox* c = child();
    if (!c) {
      setSize(constraints().smallest());
      return;
    }
    // The content is free to be shorter than the host's stack would make it.
    ui::Constraints loose = constraints();
    loose.minHeight = 0;
    // For the outer box this call also lays out the host and, inside it, the measuring box, which
    // is what fills taken before the check below.
    c->layout(loose);
    if (_p.role == Role::measure) {
      if (_p.taken) _p.taken->height = c->size().height;
    } else if (_p.taken && _p.taken->height && c->size().height > *_p.taken->height) {
      // Content of 300 in a host that stretched to 800 gets a second layout with a maximum of 300;
      // a host already that short is laid out once.
      ui::Constraints fit = loose;
      fit.maxHeight = *_p.taken->height;
      c->layout(fit);
    }
    setSize(constraints().constrain(c->size()));
    positionChild(*c, {});
  }

 private:
  Props _p;
};

class SheetMessengerState : public ui::State<SheetMessenger> {
 public:
  ui::Ref build(ui::Context&) override {
    using Box = ui::RenderView<RenderContentHeight>;
    using Role = RenderContentHeight::Role;
    ui::Ref content = ui::make<Box>(RenderContentHeight::Props{_taken, Role::measure}, ui::Refs{view().child});
    return ui::make<Box>(RenderContentHeight::Props{_taken, Role::fit},
                         ui::Refs{ui::make<ui::SnackBarMessenger>(content, view().messengerKey)});
  }

 private:
  // Made once with the state, so both boxes keep sharing the same height across rebuilds.
  std::shared_ptr<TakenHeight> _taken = std::make_shared<TakenHeight>();
};

}  // namespace

bool sheetShowsAsDialog(ui::Context& cx) { return desktopLayoutOf(cx); }

base::Task<std::any> showAppSheetAny(SheetBuilder builder, ui::Context& cx, AppSheetOptions o) {
  // The navigator and the form are settled before the first wait, so cx is not read after it and
  // an open sheet keeps its form when the window is resized.
  ui::NavigatorState& root = ui::Navigator::rootOf(cx);
  std::shared_ptr<ui::Route> route;
  if (!sheetShowsAsDialog(cx)) {
    ui::BottomSheetOptions b{.builder = std::move(builder),
                             .barrierDismissible = o.isDismissible,
                             .maxHeightFraction = o.isScrollControlled ? 1.0 : 9.0 / 16.0,
                             .enableDrag = o.enableDrag};
    if (o.barrierColor) b.barrierColor = *o.barrierColor;
    if (o.constraints && o.constraints->hasBoundedWidth()) b.maxWidth = o.constraints->maxWidth;
    route = ui::bottomSheetRoute(std::move(b));
  } else {
    std::optional<double> maxWidth;
    if (o.constraints && o.constraints->hasBoundedWidth()) maxWidth = o.constraints->maxWidth;
    route = ui::dialogRoute({.builder = [builder = std::move(builder),
                                         maxWidth](ui::Context&) { return ui::make<SheetDialog>(builder, maxWidth); },
                             .barrierColor = o.barrierColor.value_or(ui::Color(0x8A000000)),
                             .barrierDismissible = o.isDismissible});
  }
  auto pushed = root.push(std::move(route));
  std::any r = co_await pushed;
  co_return r;
}

bool AppSheet::isDialog(ui::Context& cx) { return cx.dependOn<AppSheet>() != nullptr; }

ui::Radius sheetRadius(ui::Context& cx, double radius) {
  return AppSheet::isDialog(cx) ? ui::Radius(radius) : ui::Radius::top(radius);
}

ui::Ref SheetActions::build(ui::Context& cx) const {
  if (AppSheet::isDialog(cx)) {
    return ui::make<CompactActions>(ui::Row({.mainAxis = ui::MainAxisAlignment::end, .spacing = gap}, actions));
  }
  // Two actions with a gap of 12 in a row of 600 get 294 each.
  ui::Refs shares;
  for (const ui::Ref& a : actions) shares.push_back(ui::Expanded(a));
  return ui::Row({.spacing = gap}, std::move(shares));
}

bool SheetActions::compact(ui::Context& cx) { return cx.dependOn<CompactActions>() != nullptr; }

bool inDialogSheet(ui::Context& cx) { return AppSheet::isDialog(cx); }
bool inCompactSheetActions(ui::Context& cx) { return SheetActions::compact(cx); }

// The dialog gets an empty box in the child's place, so the child is not mounted there at all.
ui::Ref SheetOnly::build(ui::Context& cx) const {
  return AppSheet::isDialog(cx) ? ui::Sized({.width = 0, .height = 0}) : child;
}

std::unique_ptr<ui::StateBase> SheetMessenger::createState() const { return std::make_unique<SheetMessengerState>(); }

}  // namespace bl
