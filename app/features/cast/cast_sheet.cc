/*
 * Builds the TV chooser and hands the picked row back to whoever opened it. The device list lives
 * in the shared cast controller: the sheet's state listens to it, asks for a refresh on opening
 * and rebuilds the rows from that list whenever the controller reports a change. Picking a TV pops
 * the sheet with a TvChoice, which showCastSheet passes to its awaiting caller. The close button
 * and the add row pop without a value, and the add row then pushes the borrow page. Disconnect
 * acts through the controller at once and leaves the sheet open.
 */
#include "features/cast/cast_sheet.h"

#include "core/i18n/tr.h"
#include "core/service_host.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/tactile.h"
#include "features/cast/cast_borrow_screen.h"
#include "features/cast/data/cast_controller.h"
#include "features/cast/widgets/cast_icons.h"
#include "features/shell/app_sheet.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/navigation/navigator.h"
#include "ui/scroll/scrollable.h"
#include "ui/semantics.h"
#include "ui/text.h"

namespace bl {
namespace {

// Cuts the text to one line with an ellipsis by default. Passing std::nullopt for lines lifts the
// limit, which the longer explanatory texts need in order to wrap.
ui::Ref label(std::string s, double size, ui::Color color, int weight = 400, std::optional<int> lines = 1) {
  return ui::Text(std::move(s), {.style = AppTypography::body(size, {.color = color, .weight = weight}),
                                 .maxLines = lines,
                                 .overflow = ui::TextOverflow::ellipsis});
}

ui::Ref rowButton(ui::Context& cx, const std::string& text, std::function<void()> action, bool filled) {
  const AppColors& p = c(cx);
  return Tactile({.onTap = std::move(action), .scale = 0.96, .semanticLabel = text},
                 ui::Box({.constraints = ui::Constraints{.minHeight = 36},
                          .padding = ui::Insets::symmetric(14, 0),
                          .decoration = {.color = filled ? p.text : ui::Color::transparent,
                                         .radius = 999,
                                         .border = filled ? ui::Border{} : ui::Border::all(p.text.withOpacity(0.2))},
                          .alignment = ui::Alignment::center},
                         label(text, 13, filled ? p.background : p.text, 600)));
}

// Keeps no device list of its own, just whether the opening refresh has completed. build reads the
// devices from the controller again each time, so the two can't drift apart.
class SheetState : public ui::State<CastSheet> {
 public:
  void initState() override {
    _changes = cast().listen([this] {
      if (mounted()) setState();
    });
    // The sheet can be closed while the request is still running, and the coroutine then outlives
    // this state. The guard is captured by value and tested before mounted(), because mounted()
    // reads through this, which may already be destroyed.
    base::spawn(base::launch([this, alive = _alive.guard()]() -> base::Task<> {
      co_await cast().refresh(true);
      if (alive && mounted()) setState([&] { _answered = true; });
    }));
  }
  void dispose() override { _changes.reset(); }

  ui::Ref build(ui::Context& cx) override {
    const AppColors& p = c(cx);
    ui::Refs rows;
    // Keyed by device id, so a row's state, such as a press in progress, follows its TV when the
    // list changes order or loses an entry.
    for (const CastDevice& d : cast().devices()) rows.push_back(ui::Keyed(ui::Key(d.id), _row(cx, d)));
    ui::Refs column = {
        ui::make<SheetOnly>(ui::Center(ui::Box({.width = 44,
                                                .height = 4,
                                                .margin = {.top = 10},
                                                .decoration = {.color = p.text.withOpacity(0.15), .radius = 2}}))),
        ui::Padding(
            {.left = 20, .top = 12, .right = 12, .bottom = 8},
            ui::Row({ui::Expanded(label(tr("Your TVs"), 18, p.text, 600)),
                     Tactile({.onTap = [this] { ui::Navigator::of(context()).pop(); }, .semanticLabel = tr("Close")},
                             ui::Box({.width = 40, .height = 40, .alignment = ui::Alignment::center},
                                     AppIcon(AppIcons::close, {.size = 18, .color = p.mutedText})))}))};
    if (!rows.empty()) {
      // A short list takes just its own height. A long one scrolls within the space left over,
      // which keeps the heading above it and the texts below it in view.
      column.push_back(ui::Flexible(ui::ScrollView({.shrinkWrap = true}, ui::Column(std::move(rows)))));
    } else if (_answered) {
      // Reached once the refresh has completed with no devices. Before that neither branch adds
      // anything, so the sheet doesn't claim there is no TV while the answer is still on its way.
      column.push_back(ui::Padding(
          {.left = 20, .right = 20, .bottom = 12},
          label(tr("No TV yet. Open") + " " + tvSiteHost() + " " + tr("on a TV and sign in to this account."), 14,
                p.mutedText, 400, std::nullopt)));
    }
    if (view().add) column.push_back(_addRow(cx));
    column.push_back(ui::Box({.margin = {.top = 8},
                              .padding = ui::Insets{20, 12, 20, 16},
                              .decoration = {.border = ui::Border{.top = {p.line, 1}}}},
                             label(tr("These are TVs with") + " " + tvSiteHost() + " " +
                                       tr("open: signed in to your account, or connected with a code."),
                                   12.5, p.mutedText, 400, std::nullopt)));
    return ui::Box({.decoration = {.color = p.sheet, .radius = sheetRadius(cx, 18), .border = ui::Border::all(p.line)}},
                   ui::Column({.mainAxisSize = ui::MainAxisSize::min}, std::move(column)));
  }

 private:
  static std::string tvSiteHost() { return std::string(kTvSiteHost); }

  // Closes with no answer; the borrow page takes the sheet's place.
  void _add() {
    // Fetched before the pop, because context() belongs to the sheet that the pop removes. The
    // push below goes through this reference instead.
    ui::NavigatorState& nav = ui::Navigator::of(context());
    nav.pop();
    base::spawn(nav.push(castBorrowRoute(&cast(), std::nullopt)));
  }

  ui::Ref _addRow(ui::Context& cx) {
    const AppColors& p = c(cx);
    ui::Ref disc = ui::Box({.width = 44,
                            .height = 44,
                            .decoration = {.shape = ui::Shape::circle, .border = ui::Border::all(p.text.withOpacity(0.25))},
                            .alignment = ui::Alignment::center},
                           AppIcon(CastIcons::plus, {.size = 20, .color = p.text.withOpacity(0.7)}));
    ui::Ref texts = ui::Column({.crossAxis = ui::CrossAxisAlignment::start},
                               {label(tr("Add a TV"), 15, p.text, 600),
                                label(tr("With the code on its screen"), 13, p.mutedText, 400, 2)});
    return ui::Keyed("cast-sheet-add",
                     Tactile({.onTap = [this] { _add(); }, .scale = 0.99, .semanticLabel = tr("Add a TV")},
                             ui::Padding({.left = 20, .top = 8, .right = 20, .bottom = 8},
                                         ui::Row({disc, ui::Gap(12), ui::Expanded(texts)}))));
  }

  // A std::any gives its value back only as the exact type stored, so this must stay a TvChoice to
  // match the type showCastSheet opens the sheet with.
  void _pick(const CastDevice& d, bool remote) { ui::Navigator::of(context()).pop(std::any(TvChoice{d, remote})); }

  // Gives a row one of three shapes. A TV that is playing or borrowed gets separate buttons and no
  // tap on the row itself; otherwise an offline TV is faded and disabled, and an online one is a
  // single tap target. For example, a borrowed online TV with nothing on shows Disconnect and
  // Play, while an online TV in mid-film and outside a party shows Remote and Play.
  ui::Ref _row(ui::Context& cx, const CastDevice& d) {
    const AppColors& p = c(cx);
    const CastState* s = d.liveState();
    // A title that has ended doesn't count as playing, though its contentId is still set. The TV
    // then gets the plain row, or Disconnect if it is borrowed.
    const bool playing = s && s->contentId && !s->ended;
    const bool remote = !inParty(d);
    ui::Ref disc =
        ui::Box({.width = 44,
                 .height = 44,
                 .decoration = {.color = p.text.withOpacity(d.online ? 0.1 : 0.05), .shape = ui::Shape::circle}},
                ui::Center(AppIcon(CastIcons::tv, {.size = 22, .color = p.text.withOpacity(d.online ? 1 : 0.6)})));
    ui::Refs line = {
        disc, ui::Gap(12),
        ui::Expanded(ui::Column({.crossAxis = ui::CrossAxisAlignment::start},
                                {label(d.name, 15, p.text, 600), label(deviceLine(d), 13, p.mutedText, 400, 2)}))};
    // Runs on a later tap, after this build is over, so it copies the device instead of holding on
    // to the reference d.
    auto play = [this, d] { _pick(d, false); };
    if (playing || d.borrowed) {
      if (playing && remote)
        line.push_back(rowButton(
            cx, tr("Remote"), [this, d] { _pick(d, true); }, false));
      // Not playing here means the TV is borrowed, since the outer condition needs one of the two.
      // Disconnect is therefore offered just for borrowed TVs, and not in the middle of a title.
      if (!playing) {
        // The closure takes the id alone and not this, so the release doesn't depend on the sheet
        // still being there.
        const std::string id = d.id;
        line.push_back(rowButton(
            cx, tr("Disconnect"), [id] { base::spawn(cast().release(id)); }, false));
      }
      // Tested apart from the other buttons: a borrowed TV that is offline can still be given
      // back, but nothing can be started on it.
      if (d.online) line.push_back(ui::Padding({.left = 8}, rowButton(cx, tr("Play"), play, true)));
      return ui::Padding({.left = 20, .top = 8, .right = 20, .bottom = 8}, ui::Row(std::move(line)));
    }
    // Copies line rather than moving it, because the tappable row further down adds to the same
    // list.
    ui::Ref row = ui::Padding({.left = 20, .top = 8, .right = 20, .bottom = 8}, ui::Row(line));
    if (!d.online)
      return ui::Semantics({.label = d.name, .role = ui::SemanticsRole::button, .flags = {.enabled = false}},
                           ui::Opacity(0.45, row));
    // Plain text and not a button: the whole row is the tap target, announced by the TV's name.
    line.push_back(label(tr("Play"), 14, p.ring, 600));
    return Tactile({.onTap = play, .scale = 0.99, .semanticLabel = d.name},
                   ui::Padding({.left = 20, .top = 8, .right = 20, .bottom = 8}, ui::Row(std::move(line))));
  }

  base::Subscription _changes;
  bool _answered = false;
  base::AliveFlag _alive;
};

}  // namespace

std::unique_ptr<ui::StateBase> CastSheet::createState() const { return std::make_unique<SheetState>(); }

// Completes when the sheet is popped: with the choice made in _pick, or with none when it closes
// without a value, as the close button and the add row do.
base::Task<std::optional<TvChoice>> showCastSheet(ui::Context& cx, bool add) {
  auto shown = showAppSheet<TvChoice>([add](ui::Context&) { return ui::make<CastSheet>(add); }, cx,
                                      {.barrierColor = ui::Color::black.withOpacity(0.7), .isScrollControlled = true});
  co_return co_await shown;
}

}  // namespace bl
