/*
 * Builds the sheet offered when a file will not play, along with the frame and pill button it is
 * made of. One pill asks the platform over a method channel to open the file elsewhere, then
 * closes the sheet or shows a snack bar; the other opens a store link for VLC. A channel call that
 * throws comes back as a plain false, so the sheet has one kind of refusal to handle. EndSheetCard
 * and SheetPill hold no state and take their colours from the context at build time.
 */
#include "features/player/widgets/cannot_play_sheet.h"

#include "base/async/alive.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/tactile.h"
#include "platform/launcher/launcher.h"
#include "ui/channels/method_channel.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/media.h"
#include "ui/navigation/navigator.h"
#include "ui/scroll/scrollable.h"
#include "ui/text.h"

namespace bl {

namespace {

constexpr const char* kDownloadsChannel = "brisalune/downloads";
// The market link needs a store app on the phone; the web page is tried when it does not open.
constexpr const char* kVlcStoreLink = "market://details?id=org.videolan.vlc";
constexpr const char* kVlcStorePage = "https://play.google.com/store/apps/details?id=org.videolan.vlc";

ui::Ref grabHandle(const AppColors& c) {
  return ui::Center(ui::Padding(
      {.bottom = 14}, ui::Box({.width = 40, .height = 4, .decoration = {.color = c.line, .radius = ui::Radius(2)}})));
}

class CannotPlaySheetState : public ui::State<CannotPlaySheet> {
 public:
  ui::Ref build(ui::Context& cx) override {
    const AppColors& c = AppColors::of(cx);
    const CannotPlaySheetOptions& o = view().options;
    ui::Refs rows;
    if (!o.dialog) rows.push_back(grabHandle(c));
    rows.push_back(ui::Text(tr("This phone can't play this file in Brisalune"),
                            {.style = AppTypography::head(20, {.color = c.onSheet, .weight = 700})}));
    rows.push_back(ui::Gap(10));
    rows.push_back(ui::Text(
        trf("Neither of the app's players could show {0} here. Another video app may, with its own decoder. If it "
            "won't play there either, delete the download and fetch it again.",
            {o.title.value_or("")}),
        {.style = AppTypography::body(14, {.color = c.mutedText})}));
    rows.push_back(ui::Gap(22));
    rows.push_back(SheetPill({.label = tr("Play in another app"),
                              .onTap = [this] { base::spawn(_openElsewhere()); },
                              .primary = true,
                              .key = "cannot-play-elsewhere"}));
    rows.push_back(ui::Gap(10));
    rows.push_back(
        SheetPill({.label = tr("Get VLC (free)"), .onTap = [] { base::spawn(_getVlc()); }, .key = "cannot-play-vlc"}));
    // With the grab handle on top 12 is enough, since the handle adds its own 4 and a gap of 14
    // beneath. A dialog has no handle and gets 24.
    return EndSheetCard(cx, {.dialog = o.dialog, .side = 22, .top = o.dialog ? 24.0 : 12.0}, std::move(rows));
  }

 private:
  base::Task<> _openElsewhere() {
    auto alive = _alive.guard();
    auto opening = openInAnotherApp(view().options.path, view().options.title);
    const bool opened = co_await opening;
    // The sheet can be closed while the call is pending, and both the pop and the snack bar need a
    // context that is still mounted.
    if (!alive || !mounted()) co_return;
    if (opened) {
      ui::Navigator::of(context()).maybePop();
      co_return;
    }
    showAppSnackBar(context(), tr("No other video app on this phone."),
                    {.detail = tr("Install VLC, then try again."), .kind = AppSnackKind::error});
  }

  // Touches nothing of the sheet, so it needs no alive guard and may finish after the sheet has
  // closed.
  static base::Task<> _getVlc() {
    auto store = platform::launcher().openUrl(kVlcStoreLink);
    if (co_await store) co_return;
    auto page = platform::launcher().openUrl(kVlcStorePage, platform::LaunchMode::externalApplication);
    co_await page;
  }

  base::AliveFlag _alive;
};

}  // namespace

std::unique_ptr<ui::StateBase> CannotPlaySheet::createState() const { return std::make_unique<CannotPlaySheetState>(); }

ui::Ref CannotPlaySheetView(CannotPlaySheetOptions o) { return ui::make<CannotPlaySheet>(std::move(o)); }

base::Task<bool> openInAnotherApp(std::string path, std::optional<std::string> title) {
  try {
    ui::MethodChannel channel(ui::Messenger::instance().logic(), kDownloadsChannel);
    // A missing title is sent as an empty Encodable, so the map carries both keys either way.
    ui::EncodableMap args{{"path", path}, {"title", title ? ui::Encodable(*title) : ui::Encodable()}};
    auto call = channel.invokeMethod("openWith", std::move(args));
    const ui::Encodable answer = co_await call;
    // Only the string "started" counts as opened; another string, or an answer of another type,
    // gives false.
    co_return answer.isString() && answer.asString() == "started";
  } catch (...) {
    co_return false;
  }
}

ui::Ref EndSheetCard(ui::Context& cx, EndSheetFrame f, ui::Refs rows) {
  const AppColors& c = AppColors::of(cx);
  // The screen's bottom inset comes on top of the 22: an inset of 34 gives 56, which keeps the
  // last row clear of it.
  const double bottom = ui::MediaQuery::of(cx).padding.bottom;
  ui::Ref content =
      ui::Padding({.left = f.side, .top = f.top, .right = f.side, .bottom = 22 + bottom},
                  ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min},
                             std::move(rows)));
  // A dialog is round at all four corners, a sheet only at the top. The clip keeps scrolled rows
  // inside that rounding.
  return ui::Box({.decoration = {.color = c.sheet,
                                 .radius = f.dialog ? ui::Radius(24) : ui::Radius::top(24),
                                 .border = ui::Border::all(c.line, 1)},
                  .clip = true},
                 ui::ScrollView({.shrinkWrap = true}, std::move(content)));
}

ui::Ref SheetPill(SheetPillOptions o) {
  // The builder may run more than once, so o stays in the closure and is copied from, not moved.
  return ui::Builder([o = std::move(o)](ui::Context& cx) {
    const AppColors& c = AppColors::of(cx);
    // Half the height gives fully round ends at whatever height is asked for.
    ui::Decoration look{.radius = ui::Radius(o.height / 2)};
    if (o.primary) {
      look.color = c.ring;
    } else {
      look.border = ui::Border::all(c.line, 1);
    }
    ui::Ref pill = ui::Box({.height = o.height,
                            .padding = ui::Insets::symmetric(18, 0),
                            .decoration = look,
                            .alignment = ui::Alignment::center},
                           ui::Text(o.label, {.style = AppTypography::head(
                                                  14, {.color = o.primary ? c.onPrimary : c.onSheet, .weight = 600}),
                                              .maxLines = 1}));
    return ui::Keyed(o.key, Tactile({.onTap = o.onTap, .scale = 0.955}, pill));
  });
}

}  // namespace bl
