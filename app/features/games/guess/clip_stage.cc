/*
 * Shows one scene with its play controls and stops playback at the second the user asked for. The
 * engine's signals drive the state: playing switches the button between Play and Pause, and each
 * position moves the progress bar and is put to ClipStop, which says when to pause. A tap goes
 * through _playTo(), which sets the stop and then restarts the scene, so every run begins at zero.
 * Opening runs as a separate task that may outlive the state, and its result picks between the
 * picture and the failed face.
 */
#include "features/games/guess/clip_stage.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "base/async/alive.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/tactile.h"
#include "features/games/games_ui.h"
#include "features/games/guess/clip_engine.h"
#include "platform/images/network_image.h"
#include "ui/decoration.h"
#include "ui/image/image_view.h"
#include "ui/layout.h"
#include "ui/progress.h"
#include "ui/semantics.h"
#include "ui/text.h"

namespace bl {

namespace {

constexpr std::int64_t kSteps[] = {1, 2, 4, 7, 11, 16};
// Also the last step, the most openSeconds() returns and the full width of the progress bar.
constexpr std::int64_t kSceneSeconds = 16;

const IconData kPause = {AppIcons::detail::path("M8 5V19"), AppIcons::detail::path("M16 5V19")};

class StageView : public ui::StatefulView {
 public:
  StageView(ClipStageOptions o, ui::Key key) : StatefulView(std::move(key)), o(std::move(o)) {}
  const ClipStageOptions o;
  std::unique_ptr<ui::StateBase> createState() const override;
};

// _ready and _failed are both false while the scene loads; a finished open sets exactly one of
// them.
class StageState : public ui::State<StageView> {
 public:
  void initState() override {
    _engine = std::make_shared<MpvClipEngine>();
    _subs += _engine->playing().connect([this](bool playing) {
      if (mounted()) setState([&] { _playing = playing; });
    });
    _subs += _engine->position().connect([this](std::int64_t ms) { _onPosition(ms); });
    _open();
  }

  void dispose() override {
    // Cleared before the engine goes, so nothing it signals while disposing reaches a state on its
    // way out.
    _subs.clear();
    _engine->dispose();
  }

  ui::Ref build(ui::Context& cx) override {
    const AppColors& c = AppColors::of(cx);
    return ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch},
                      {ui::ClipRRect(ui::Radius(12), ui::AspectRatio(16.0 / 9.0, stage(c))), ui::Gap(12), controls()});
  }

 private:
  void _open() {
    // The lambda captures nothing and takes its values as parameters: those are copied into the
    // coroutine's frame, while captures would die with the temporary lambda at the first wait.
    base::spawn([](StageState* self, std::shared_ptr<MpvClipEngine> engine, std::string clip,
                   base::AliveGuard alive) -> base::Task<> {
      bool ok = true;
      try {
        co_await engine->open(std::move(clip));
      } catch (const std::exception&) {
        ok = false;
      }
      // The guard is tested first, because self may already be destroyed by the time the download
      // ends, and mounted() would then read freed memory.
      if (!alive || !self->mounted()) co_return;
      self->setState([&] {
        self->_ready = ok;
        self->_failed = !ok;
      });
    }(this, _engine, view().o.clip, _alive.guard()));
  }

  void _retry() {
    // Brings back the loading face at once. The same engine is opened again, so the subscriptions
    // made in initState() still hold.
    setState([&] { _failed = false; });
    _open();
  }

  void _onPosition(std::int64_t ms) {
    if (!mounted()) return;
    // ClipStop answers true once for a run, so later positions that arrive before the pause takes
    // hold send no second command. With a stop at 2 s, 1980 ms plays on, 2010 ms pauses and 2050
    // ms does nothing.
    if (_stop.onPosition(ms)) base::spawn(_engine->pause());
    setState([&] { _positionMs = ms; });
  }

  void _playTo(std::int64_t seconds) {
    if (!_ready) return;
    // The same stop point asked again while it plays pauses.
    if (_playing && _stop.stopSeconds() == seconds) {
      base::spawn(_engine->pause());
      return;
    }
    // Set before the replay, which also clears the running mark. After a pause at 2010 ms, asking
    // for 1 s would otherwise let that old position count as the end of the new run.
    _stop.playTo(seconds);
    base::spawn(_engine->replay());
  }

  std::int64_t openSeconds() const {
    // A finished puzzle opens the whole scene whatever the options say. Otherwise 20 becomes 16
    // and -3 becomes 0, and at 0 neither the play button nor a step can be used.
    return view().o.finished ? kSceneSeconds : std::clamp<std::int64_t>(view().o.openSeconds, 0, kSceneSeconds);
  }

  ui::Ref stage(const AppColors& c) {
    const auto& o = view().o;
    ui::Refs layers = {ui::ColoredBox(ui::Color(0xFF000000))};
    // Lies under every face, and stays visible around the scene where the fitted picture leaves
    // transparent bars.
    if (o.still && !o.still->empty())
      layers.push_back(ui::PositionedFill(ui::Image(platform::networkImage(*o.still), {.fit = ui::BoxFit::cover})));
    if (_ready) {
      layers.push_back(ui::PositionedFill(_engine->view()));
    } else if (_failed) {
      layers.push_back(ui::Center(ui::Column(
          {.mainAxisSize = ui::MainAxisSize::min},
          {ui::Text(tr("The scene did not load."), {.style = AppTypography::body(14, {.color = ui::Color(0xFFFFFFFF)})}),
           ui::Gap(12),
           GameButton({.label = tr("Try again"), .onTap = [this] { _retry(); }, .key = ui::Key("clip-retry")})})));
    } else {
      layers.push_back(ui::Center(ui::Column(
          {.mainAxisSize = ui::MainAxisSize::min},
          {ui::CircularProgress({.size = 28, .color = ui::Color(0xFFFFFFFF)}), ui::Gap(12),
           ui::Text(tr("Loading the scene"), {.style = AppTypography::body(13, {.color = ui::Color(0xB3FFFFFF)})})})));
    }
    if (!o.finished) {
      // At the right: a scene's own first seconds often carry something at its top left.
      layers.push_back(ui::Positioned(
          {.top = 12, .right = 12},
          ui::Box({.padding = {10, 4, 10, 4}, .decoration = {.color = ui::Color(0x99000000), .radius = 12}},
                  ui::Text(trf("{0} of {1} seconds", {openSeconds(), kSceneSeconds}),
                           {.style = AppTypography::body(12, {.color = ui::Color(0xFFFFFFFF), .weight = 600})}))));
    }
    char played[32];
    std::snprintf(played, sizeof played, "%.1f s", double(_positionMs) / 1000.0);
    // At 2500 ms the text reads 2.5 s and the bar is filled to 2500 / 16000, about 0.16. The clamp
    // keeps a position past 16 s from overfilling it.
    const double fraction = std::clamp(double(_positionMs) / double(kSceneSeconds * 1000), 0.0, 1.0);
    layers.push_back(ui::Positioned(
        {.left = 0, .right = 0, .bottom = 0},
        ui::Semantics({.label = tr("Scene played"), .value = played, .role = ui::SemanticsRole::progress,
                       .current = double(_positionMs) / 1000.0,
                       .minimum = 0,
                       .maximum = double(kSceneSeconds)},
                      ui::LinearProgress({.value = fraction, .color = c.brand, .height = 3}))));
    return ui::Stack({.fit = ui::StackFit::expand}, std::move(layers));
  }

  ui::Ref controls() {
    const std::int64_t open = openSeconds();
    // The main button offers Pause only for a run to the open second. With 4 s open and the 1 s
    // step playing, it still reads Play, and a tap restarts the scene up to 4 s.
    const bool pausing = _playing && _stop.stopSeconds() == open;
    ui::Refs steps;
    for (std::int64_t s : kSteps) {
      // With 4 s open, the steps 1, 2 and 4 can be tapped, while 7, 11 and 16 are faded and
      // announced as disabled buttons.
      const bool usable = _ready && s <= open;
      const std::string label = trf("{0} s", {s});
      ui::Ref chip = ui::Opacity(usable ? 1 : 0.4, GameChip(label, _ready && _stop.stopSeconds() == s && _playing));
      const std::string spoken = trf("Play {0} seconds", {s});
      steps.push_back(usable ? Tactile({.onTap = [this, s] { _playTo(s); }, .semanticLabel = spoken}, chip)
                             : ui::Semantics({.label = spoken, .role = ui::SemanticsRole::button, .flags = {.enabled = false}},
                                             ui::ExcludeSemantics(chip)));
    }
    return ui::Wrap({.spacing = 8, .runSpacing = 8, .crossAxis = ui::CrossAxisAlignment::center},
                    [&] {
                      // An empty onTap is what shows the button disabled, so it stays so until the
                      // scene is ready and at least one second is open.
                      ui::Refs row = {GameButton({.label = pausing ? tr("Pause") : tr("Play"),
                                                  .leading = pausing ? kPause : AppIcons::play,
                                                  .onTap = _ready && open > 0 ? std::function<void()>([this, open] {
                                                    _playTo(open);
                                                  })
                                                                              : nullptr,
                                                  .key = ui::Key("clip-play")})};
                      for (auto& s : steps) row.push_back(std::move(s));
                      return row;
                    }());
  }

  std::shared_ptr<MpvClipEngine> _engine;
  base::Subscriptions _subs;
  bool _ready = false;
  bool _failed = false;
  bool _playing = false;
  std::int64_t _positionMs = 0;
  ClipStop _stop;
  base::AliveFlag _alive;
};

std::unique_ptr<ui::StateBase> StageView::createState() const { return std::make_unique<StageState>(); }

}  // namespace

ui::Ref ClipStage(ClipStageOptions o, ui::Key key) { return ui::make<StageView>(std::move(o), std::move(key)); }

}  // namespace bl
