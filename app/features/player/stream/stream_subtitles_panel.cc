// The stream player screen's subtitle panel: the stream's rows with "Off",
// and an "Appearance & timing" page with the caption look, the delay and the
// dialogue-only switch. The captions move out from under it while it shows.
#include "core/edition.h"
#include "core/i18n/tr.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icons.h"
#include "features/player/data/language_codes.h"
#include "features/player/sheets/panel_rows.h"
#include "features/player/sheets/player_sheets.h"
#include "features/player/stream/stream_player_state.h"
#include "ui/layout.h"
#include "ui/progress.h"
#include "ui/text.h"

namespace bl {

namespace {

// The screen has to be set and has to outlive the panel, since the state dereferences it in every
// build.
struct StreamSubsPanelOptions {
  StreamPlayerScreenState* screen = nullptr;
};

// Rebuilds in place from the screen; the page it shows is its own.
class StreamSubsPanel final : public ui::StatefulView {
 public:
  explicit StreamSubsPanel(StreamSubsPanelOptions o) : options(o) {}
  const StreamSubsPanelOptions options;
  std::unique_ptr<ui::StateBase> createState() const override;
};

// Holds nothing but which page is up. Rows, the chosen row, delay and style are read from the
// screen in each build, so there is no second copy to keep in step.
class StreamSubsPanelState final : public ui::State<StreamSubsPanel> {
 public:
  ui::Ref build(ui::Context& cx) override {
    ui::Ref content = _appearance ? appearancePage() : listPage(cx);
    return PlayerPanel({.title = _appearance ? tr("Appearance & timing") : tr("Subtitles"),
                        .content = ui::Padding({.left = 14, .top = 14, .right = 14, .bottom = 16}, content)});
  }

 private:
  StreamPlayerScreenState& s() const { return *view().options.screen; }

  // A tap on "Off" or on a row changes nothing here: it closes the panel with an answer, and
  // pickStreamSubtitles() applies it.
  ui::Ref listPage(ui::Context& cx) {
    ui::Refs rows;
    rows.push_back(PickerRow(
        {.label = tr("Appearance & timing"),
         .onTap = [this] { setState([&] { _appearance = true; }); },
         .trailing = AppIcon(AppIcons::chevronRight, {.size = 14, .color = ui::Color::white.withOpacity(0.6)})},
        ui::Key("stream-subs-appearance")));
    // The answer is an empty optional of the row type, spelled out so that "Off" differs from a
    // panel closed without any answer.
    rows.push_back(PickerRow({.label = tr("Off"),
                              .selected = !s().subRow(),
                              .onTap = [this, &cx] { closePlayerPanel(cx, std::optional<StreamSubRow>()); }},
                             ui::Key("stream-subs-off")));
    if (s().subRows().empty()) {
      rows.push_back(
          ui::Padding({.all = 12}, ui::Text(tr("No subtitles for this one yet."),
                                            {.style = {.size = 13, .color = ui::Color::white.withOpacity(0.6)}})));
    }
    for (const StreamSubRow& row : s().subRows()) {
      // Compared by id, because the screen's chosen row and the row in the list are separate
      // objects.
      const bool chosen = s().subRow() && s().subRow()->id() == row.id();
      // Stays null, so without a trailing mark, unless this is the chosen row and its cues are
      // still loading.
      ui::Ref ring;
      if (chosen && s().subLoading()) {
        ring = ui::Sized({.width = 14, .height = 14}, ui::CircularProgress({.size = 14, .strokeWidth = 2}));
      }
      // The tap handler keeps its own copy of the row, as the loop's reference must not be relied
      // on once this build is over.
      rows.push_back(PickerRow({.label = row.label,
                                .selected = chosen,
                                .onTap = [row, &cx] { closePlayerPanel(cx, std::optional<StreamSubRow>(row)); },
                                .trailing = ring},
                               ui::Key("stream-subs-" + row.id())));
    }
    return ui::Column({.mainAxisSize = ui::MainAxisSize::min}, std::move(rows));
  }

  // Unlike a pick from the list, a change here goes to the screen at once and the panel stays
  // open, so the viewer sees the captions change beside it.
  ui::Ref appearancePage() {
    StreamPlayerScreenState& screen = s();
    ui::Ref back =
        PickerRow({.label = tr("Subtitles"),
                   .onTap = [this] { setState([&] { _appearance = false; }); },
                   .leadingSlot = true,
                   .leading = AppIcon(AppIcons::chevronLeft, {.size = 14, .color = ui::Color::white.withOpacity(0.6)})},
                  ui::Key("stream-subs-back"));
    ui::Ref look = CaptionAppearance({.style = screen.captionStyle(),
                                      .onStyle =
                                          [this](const SubtitleStyle& style) {
                                            // The screen first, then the panel's rebuild: the
                                            // control's value is read back from the screen, so
                                            // without setState() it would go on showing the old
                                            // one.
                                            s().setCaptionStyle(style);
                                            setState();
                                          },
                                      .delay = screen.subDelay(),
                                      .onDelay =
                                          [this](double seconds) {
                                            s().setDelay(seconds);
                                            setState();
                                          },
                                      .dialogueOnly = screen.dialogueOnly(),
                                      .onDialogueOnly =
                                          [this](bool on) {
                                            s().setDialogueOnly(on);
                                            setState();
                                          }});
    return ui::Column({.mainAxisSize = ui::MainAxisSize::min}, {back, look});
  }

  // Starts false, so each opening begins with the list.
  bool _appearance = false;
};

std::unique_ptr<ui::StateBase> StreamSubsPanel::createState() const { return std::make_unique<StreamSubsPanelState>(); }

}  // namespace

// Runs the panel from opening to applied pick. The captions' cover is set before the panel shows
// and taken away once it has answered, whatever the answer.
base::Task<> StreamPlayerScreenState::pickStreamSubtitles() {
  // Taken before the wait, so that afterwards it can tell whether the screen's state still exists
  // before a member is touched.
  auto a = _alive.guard();
  // One width for both the cover and the panel, so the space the captions avoid is the space the
  // panel takes.
  const double width = TracksPanelMetrics::maxWidthOf(context());
  setState([&] { _panelCover = playerPanelCover(context(), width); });
  auto showing = panel([this](ui::Context&) { return ui::make<StreamSubsPanel>(StreamSubsPanelOptions{this}); }, width);
  std::any answer = co_await showing;
  if (!a) co_return;
  if (mounted()) setState([&] { _panelCover.reset(); });
  if (!mounted() || _leaving) co_return;
  // The pointer form gives null when the answer holds no such optional, so a dismissed panel
  // leaves the subtitles alone. An empty optional inside the answer is "Off" and is passed on as
  // such.
  if (auto* row = std::any_cast<std::optional<StreamSubRow>>(&answer)) {
    auto using_ = useSubtitle(*row);
    co_await using_;
  }
}

// Brings the chosen row in line with the list of rows, staying in its language. With subtitles off
// there is nothing to follow, so it never turns them on.
void StreamPlayerScreenState::followSubtitleRow() {
  if (!_subRow) return;
  if (AppEdition::amharic && _subAuto && hearingAmharic()) {
    base::spawn(useSubtitle(std::nullopt, false));
    return;
  }
  const std::optional<std::string> language = canonicalLanguage(_subRow->language);
  const StreamSubRow* found = nullptr;
  bool listed = false;
  // One pass finds two things: the first row in the chosen row's language, and whether the chosen
  // row itself is still listed.
  for (const StreamSubRow& r : _subRows) {
    if (!found && canonicalLanguage(r.language) == language) found = &r;
    listed = listed || r.id() == _subRow->id();
  }
  if (!found || found->id() == _subRow->id()) return;
  // A row that is still listed gives way only to an earlier one with audio set. With the second
  // French row chosen and the first without audio, the choice stays; if the second is gone from
  // the list, the first takes over.
  if (!listed || found->audio) base::spawn(useSubtitle(*found, false));
}

}  // namespace bl
