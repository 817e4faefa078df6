// The plain view of the stream player screen: black behind the title's
// heading, the opening ring until the first frame, the engine's own caption
// lines, and the connection notice. Esc leaves with "back".
#include "core/i18n/tr.h"
#include "features/player/data/episode_meta.h"
#include "features/player/stream/stream_player_state.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/lifecycle.h"
#include "ui/progress.h"
#include "ui/text.h"

namespace bl {

namespace {

constexpr ui::Color kBlack(0xff000000);
constexpr ui::Color kWhite(0xffffffff);

ui::Ref heading(const StreamPlayerArgs& args, const std::optional<std::string>& episodeName) {
  ui::Refs lines{ui::Text(args.title, {.style = {.size = 18, .weight = 600, .color = kWhite}})};
  if (args.episodeLabel) {
    const std::string label = displayEpisodeLabel(*args.episodeLabel);
    const std::string line = episodeName ? label + " · " + *episodeName : label;
    lines.push_back(ui::Text(line, {.style = {.size = 14, .color = kWhite}}));
  }
  return ui::Padding({.all = 24},
                     ui::Column({.crossAxis = ui::CrossAxisAlignment::start, .mainAxisSize = ui::MainAxisSize::min},
                                std::move(lines)));
}

ui::Ref engineCaptions(const std::vector<std::string>& lines) {
  ui::Refs texts;
  for (const std::string& line : lines) {
    texts.push_back(ui::Text(line, {.style = {.size = 34, .color = kWhite}, .align = ui::TextAlign::center}));
  }
  return ui::Padding({.left = 24, .right = 24, .bottom = 40},
                     ui::Align({.alignment = ui::Alignment::bottomCenter},
                               ui::Column({.mainAxisSize = ui::MainAxisSize::min}, std::move(texts))));
}

}  // namespace

ui::Ref StreamPlayerScreenState::build(ui::Context&) {
  ui::Refs layers{ui::PositionedFill(ui::ColoredBox(kBlack))};
  if (!_started) {
    layers.push_back(ui::Center(ui::CircularProgress({.size = 36, .color = kWhite, .strokeWidth = 3})));
  }
  if (!_engineLines.empty()) layers.push_back(ui::PositionedFill(engineCaptions(_engineLines)));
  if (_conn && (_conn->offline() || _conn->lostNotice())) {
    const char* notice =
        _conn->offline() ? "You're offline. Playback resumes when the connection is back." : "Reconnecting…";
    layers.push_back(
        ui::Align({.alignment = ui::Alignment::topCenter},
                  ui::Padding({.top = 24}, ui::Text(tr(notice), {.style = {.size = 15, .color = kWhite}}))));
  }
  layers.push_back(heading(args(), _episodeName));
  ui::Ref page = ui::Keyed(ui::Key("stream-player-screen"), ui::Stack(std::move(layers)));
  page = ui::LifecycleListener({.onChange = [this](ui::AppLifecycle state) { onLifecycle(state); }}, page);
  return ui::Focus({.node = &_keysFocus,
                    .autofocus = true,
                    .onKey =
                        [this](const ui::KeyEvent& e) {
                          if (!e.down) return ui::KeyResult::ignored;
                          if (e.key == "Escape") {
                            closeFromKey();
                          } else if (e.key == "space" || e.key == "k") {
                            playPauseFromKey();
                          } else if (e.key == "Left" || e.key == "Right") {
                            seekFromKey(e.key == "Left" ? -10 : 10);
                          } else {
                            return ui::KeyResult::ignored;
                          }
                          return ui::KeyResult::handled;
                        }},
                   page);
}

}  // namespace bl
