/*
 * Draws the title page's pill for playing on a TV and carries out its tap. While mounted, the
 * state both listens to the shared cast controller and holds a watch on it, and each build picks
 * out the online TVs again. A tap on a single free TV sends the title straight there; otherwise
 * the chooser sheet decides between playing the title and connecting as a remote. Both ways end by
 * opening the remote page.
 */
#include "features/cast/cast_title_line.h"

#include <algorithm>

#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/tactile.h"
#include "features/cast/cast_host.h"
#include "features/cast/cast_remote_screen.h"
#include "features/cast/cast_sheet.h"
#include "features/cast/widgets/cast_icons.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/text.h"

namespace bl {
namespace {

class LineState : public ui::State<CastTitleLine> {
 public:
  void initState() override {
    _changes = cast().listen([this] {
      if (mounted()) setState();
    });
    // watch() returns the function that ends the watch. dispose has to call it, or the controller
    // would keep a watch for a line that is gone.
    _unwatch = cast().watch();
  }
  void dispose() override {
    if (_unwatch) _unwatch();
    _changes.reset();
  }

  ui::Ref build(ui::Context& cx) override {
    CastController& controller = cast();
    std::vector<CastDevice> online;
    for (const CastDevice& d : controller.devices())
      if (d.online) online.push_back(d);
    if (!controller.available() || online.empty() || controller.tv()) return ui::Nothing();
    const AppColors& p = c(cx);
    const std::string words = online.size() == 1 ? trf("Play on {0}", {online[0].name}) : tr("Play on a TV");
    // The tap carries the list this build showed, so the TV named in the label is the one that
    // plays, even if the controller's list has changed since.
    return Tactile(
        {.onTap = [this, online] { base::spawn(_tap(online)); }, .scale = 0.98, .semanticLabel = words},
        ui::Box(
            {.height = 44,
             .padding = ui::Insets::symmetric(16, 0),
             .decoration = {.color = p.card, .radius = 999, .border = ui::Border::all(p.line)}},
            ui::Row({.mainAxisSize = ui::MainAxisSize::min},
                    {AppIcon(CastIcons::tv, {.size = 18, .color = p.ring}), ui::Gap(10),
                     ui::Flexible(ui::Text(words, {.style = AppTypography::body(14, {.color = p.text, .weight = 600}),
                                                   .maxLines = 1,
                                                   .overflow = ui::TextOverflow::ellipsis}))})));
  }

 private:
  base::Task<> _tap(std::vector<CastDevice> online) {
    auto alive = _alive.guard();
    // With several TVs s stays null and busy false; the size test below is then what sends the tap
    // to the chooser.
    const CastState* s = online.size() == 1 ? online[0].liveState() : nullptr;
    const bool busy = s && s->contentId && !s->ended;
    if (online.size() == 1 && !busy) {
      _play(online[0]);
      co_return;
    }
    std::optional<TvChoice> choice = co_await showCastSheet(context(), true);
    // The page may go away while the sheet is open, so the guard is tested before anything that
    // reads this.
    if (!alive || !mounted() || !choice) co_return;
    if (choice->remote) {
      // Connects before opening the remote, which closes itself when it finds no TV.
      cast().connect(choice->device);
      base::spawn(openCastRemote(context()));
    } else {
      _play(choice->device);
    }
  }

  void _play(const CastDevice& device) {
    const std::int64_t id = view().contentId;
    // The loader captures the id and not this, so it can still run after the line has unmounted.
    cast().castTitle(device, SentTitle{.contentId = id, .title = view().title, .poster = view().poster},
                     [id] { return titleLoad(id); });
    base::spawn(openCastRemote(context()));
  }

  base::Subscription _changes;
  std::function<void()> _unwatch;
  base::AliveFlag _alive;
};

}  // namespace

std::unique_ptr<ui::StateBase> CastTitleLine::createState() const { return std::make_unique<LineState>(); }

}  // namespace bl
