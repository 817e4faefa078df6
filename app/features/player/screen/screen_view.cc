// The plain view of the screen: the picture fitted on black, the captions the
// screen draws itself, the "Opening video" ring until a source is open, and
// the error face. The player controls are laid over it elsewhere.
#include "core/i18n/tr.h"
#include "core/widgets/retry_button.h"
#include "features/home/data/continue_watching.h"
#include "features/player/screen/screen_parts.h"
#include "features/player/screen/screen_state.h"
#include "ui/decoration.h"
#include "ui/image/texture_view.h"
#include "ui/layout.h"
#include "ui/lifecycle.h"
#include "ui/progress.h"
#include "ui/text.h"

namespace bl {

namespace {

constexpr ui::Color kBlack(0xff000000);
constexpr ui::Color kWhite(0xffffffff);

}  // namespace

ui::Edges captionPadding(const CaptionStyle& style, std::optional<double> panelCover, bool chromeShown,
                         double safeBottom, double gestureClearance) {
  const double base = chromeShown && !panelCover ? gestureClearance + 116 : 18;
  return {.left = 24, .top = 0, .right = panelCover.value_or(0) + 24, .bottom = safeBottom + base + style.lift};
}

namespace {

ui::Ref openingFace() {
  return ui::Center(ui::Column({.mainAxisSize = ui::MainAxisSize::min},
                               {ui::CircularProgress({.size = 36, .color = kWhite, .strokeWidth = 3}), ui::Gap(14),
                                ui::Text(tr("Opening video"), {.style = {.size = 15, .color = kWhite}})}));
}

ui::Ref errorFace(const std::string& text, bool offline, std::function<base::Task<>()> retry,
                  std::function<void()> close) {
  ui::Refs buttons;
  if (offline) buttons.push_back(RetryButton({.retry = std::move(retry), .label = tr("Retry"), .autofocus = true}));
  if (offline) buttons.push_back(ui::Gap(12));
  buttons.push_back(RetryButton({.onPressed = std::move(close), .label = tr("Close"), .primary = !offline}));
  return ui::Keyed(
      ui::Key("player-error"),
      ui::Center(ui::Padding(
          {.all = 24},
          ui::Column({.mainAxisSize = ui::MainAxisSize::min},
                     {ui::Text(text, {.style = {.size = 16, .color = kWhite}, .align = ui::TextAlign::center}),
                      ui::Gap(18), ui::Row({.mainAxisSize = ui::MainAxisSize::min}, std::move(buttons))}))));
}

ui::Ref captionLayer(const std::string& line, const CaptionStyle& style, ui::Edges padding) {
  if (line.empty()) return ui::Nothing();
  const ui::Color text(style.color);
  const ui::Color back(static_cast<std::uint32_t>(style.backgroundOpacity * 255) << 24);
  return ui::Padding(padding, ui::Align({.alignment = ui::Alignment::bottomCenter},
                                        ui::Keyed(ui::Key("player-caption"),
                                                  ui::Box({.padding = ui::Insets::symmetric(10, 4),
                                                           .decoration = {.color = back, .radius = ui::Radius(4)}},
                                                          ui::Text(line, {.style = {.size = style.size, .color = text},
                                                                          .align = ui::TextAlign::center})))));
}

}  // namespace

void PlayerScreenState::onLifecycle(ui::AppLifecycle state) {
  if (state != ui::AppLifecycle::resumed) {
    recordProgress();
    return;
  }
  base::spawn(base::launch([this, a = alive()]() -> base::Task<> {
    co_await ContinueWatching::instance().flushIfDirty();
    if (a) renewIfLapsing();
  }));
}

ui::Ref PlayerScreenState::build(ui::Context&) {
  ui::Refs layers{ui::PositionedFill(ui::ColoredBox(kBlack))};
  if (_error) {
    layers.push_back(errorFace(
        *_error, _errorOffline, [this] { return retryStart(); }, [this] { closePlayer(); }));
  } else if (!_opened) {
    layers.push_back(openingFace());
  } else {
    layers.push_back(ui::PositionedFill(ui::Keyed(ui::Key("player-picture"), ui::TextureView(_frames))));
    // While a seamless switch runs, the standby player's picture covers the main one reopening behind it.
    if (ui::PixelBufferRef standby = _parts->standbyPicture()) {
      layers.push_back(ui::PositionedFill(ui::Keyed(ui::Key("player-standby"), ui::TextureView(standby))));
    }
    if (_captionsOn) {
      layers.push_back(ui::PositionedFill(captionLayer(_player->state().subtitle, _subStyle,
                                                       captionPadding(_subStyle, _panelCover, _chromeShown, 0, 0))));
    }
  }
  ui::Ref page = ui::Keyed(ui::Key("player-screen"), ui::Stack(std::move(layers)));
  page = ui::LifecycleListener({.onChange = [this](ui::AppLifecycle state) { onLifecycle(state); }}, page);
  return ui::Focus({.node = &_keys,
                    .autofocus = true,
                    .onKey =
                        [this](const ui::KeyEvent& e) {
                          if (!e.down) return ui::KeyResult::ignored;
                          if (e.key == "space" || e.key == "k") {
                            base::spawn(togglePlayPause());
                            return ui::KeyResult::handled;
                          }
                          return ui::KeyResult::ignored;
                        }},
                   page);
}

}  // namespace bl
