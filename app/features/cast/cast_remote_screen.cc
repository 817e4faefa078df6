/*
 * The remote reads everything it shows from the shared cast controller on each build and sends
 * commands back to it, keeping only page state of its own: the open list, a drag in progress, the
 * skip target and whether it has closed. Notifications and a half-second timer both lead to a
 * rebuild, which turns the phase, the last report and the projected view into a picture, words,
 * film controls and ways out. Taps spawn controller commands and do not wait for them. When the
 * controller has no TV left, the page takes itself off the navigator once. The poster and wording
 * rules sit in free functions that depend only on their arguments.
 */
#include "features/cast/cast_remote_screen.h"

#include <algorithm>
#include <cmath>

#include "base/async/clock.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/tactile.h"
#include "features/cast/data/cast_controller.h"
#include "features/cast/widgets/cast_icons.h"
#include "features/cast/widgets/cast_words.h"
#include "features/player/controls/seek_runs.h"
#include "features/player/widgets/skip_overlays.h"
#include "platform/images/network_image.h"
#include "ui/decoration.h"
#include "ui/image/image_view.h"
#include "ui/layout.h"
#include "ui/navigation/navigator.h"
#include "ui/scroll/scrollable.h"
#include "ui/semantics.h"
#include "ui/slider.h"
#include "ui/text.h"

namespace bl {
namespace {

// The page keeps fixed dark colours whatever the theme is; only the accent, the ring colour, comes
// from AppColors.
constexpr ui::Color kPage{0xFF0A0A0B};
constexpr ui::Color kPanel{0xFF141415};
const ui::Color kWhite = ui::Color::white;

// One value for both lists, so they can't be open together.
enum class Menu { none, audio, subs };

std::string clockOf(double seconds) { return formatClock(static_cast<std::int64_t>(std::max(0.0, seconds)) * 1000); }

// Text is cut with an ellipsis after the given number of lines; passing nullopt lifts the limit so
// that it wraps freely.
ui::Ref text(std::string s, double size, ui::Color color, int weight = 400, std::optional<int> lines = 1,
             ui::TextAlign align = ui::TextAlign::center) {
  return ui::Text(std::move(s), {.style = AppTypography::body(size, {.color = color, .weight = weight}),
                                 .maxLines = lines,
                                 .align = align,
                                 .overflow = ui::TextOverflow::ellipsis});
}

// A circular icon button; without an action it is disabled.
ui::Ref round(const IconData& icon, const std::string& label, double box, double iconSize, std::function<void()> action,
              ui::Color fill = ui::Color::transparent, ui::Color ink = kWhite) {
  // Taken before the action is moved into the Tactile below, since both the icon's strength and
  // the choice of wrapper depend on it.
  const bool enabled = bool(action);
  ui::Ref disc = ui::Box({.width = box, .height = box, .decoration = {.color = fill, .shape = ui::Shape::circle}},
                         ui::Center(AppIcon(icon, {.size = iconSize, .color = enabled ? ink : ink.withOpacity(0.3)})));
  // Without an action there is no Tactile, so nothing reacts to a tap, but a screen reader still
  // finds the button by name and hears that it is disabled.
  if (!enabled)
    return ui::Semantics({.label = label, .role = ui::SemanticsRole::button, .flags = {.enabled = false}}, disc);
  return Tactile({.onTap = std::move(action), .scale = 0.92, .semanticLabel = label}, disc);
}

ui::Ref wide(const std::string& label, std::function<void()> action) {
  return Tactile({.onTap = std::move(action), .scale = 0.98, .semanticLabel = label},
                 ui::Box({.height = 48,
                          .decoration = {.color = kWhite.withOpacity(0.12), .radius = 999},
                          .alignment = ui::Alignment::center},
                         text(label, 15, kWhite, 700)));
}

// The label is flexible inside the row, so a long track name is shortened instead of pushing the
// chip past the width it is given.
ui::Ref chip(const IconData& icon, const std::string& label, std::function<void()> action) {
  return Tactile({.onTap = std::move(action), .scale = 0.97, .semanticLabel = label},
                 ui::Box({.height = 44,
                          .padding = ui::Insets::symmetric(14, 0),
                          .decoration = {.color = kWhite.withOpacity(0.08), .radius = 999}},
                         ui::Row({.mainAxis = ui::MainAxisAlignment::center},
                                 {AppIcon(icon, {.size = 18, .color = kWhite}), ui::Gap(8),
                                  ui::Flexible(text(label, 14, kWhite, 600))})));
}

class RemoteState : public ui::State<CastRemoteScreen> {
 public:
  void initState() override {
    _changes = cast().listen([this] { _changed(); });
    // Building again twice a second reads a fresh view from the controller, so the slider and the
    // clock move on even when no change is announced.
    _tick = base::Timer::periodic(500, [this] {
      if (mounted()) setState();
    });
    // If the page opens with no TV, a change may never come to close it. The check waits for a
    // zero timer because _route is still null here, and _close would use up its single chance
    // without removing anything.
    if (!cast().tv()) _late = base::Timer::once(0, [this] { _changed(); });
  }
  void didChangeDependencies() override { _route = ui::ViewRoute::of(context()); }
  void dispose() override {
    _tick.cancel();
    _changes.reset();
  }

  ui::Ref build(ui::Context& cx) override {
    CastController& c = cast();
    // A blank page stands in while the close is on its way; everything below needs a TV.
    if (!c.tv()) return ui::Box({.decoration = {.color = kPage}});
    const ConnectedTv tv = *c.tv();
    const RemotePhase phase = c.phase();
    const std::optional<RemoteView> view = c.view();
    // Points into the controller's own state, so it is good for this build only. The callbacks
    // made below copy the values they need and never keep this pointer.
    const CastState* state = c.state() ? &*c.state() : nullptr;
    // The film controls need both a view and a report, and a phase in which commands make sense. A
    // paused, buffering or ended title keeps them.
    const bool film =
        view && state && phase != RemotePhase::starting && phase != RemotePhase::offline && phase != RemotePhase::error;
    // A list left open when the controls go would hold back the page's pop with nothing visible to
    // close, and would reappear when the controls return.
    if (!film) _menu = Menu::none;
    // Set before _picture runs, because that is where it is read. There is no skip offer during a
    // drag, as the thumb is then away from the playing position.
    _skipTo = film && !_drag ? c.skipIntroTo() : std::nullopt;

    ui::Refs body = {_picture(cx, remotePoster(phase, state, c.sent(), c.posters()), phase), ui::Gap(20),
                     _words(phase, tv, state, c.sent())};
    if (film) body.push_back(_film(cx, phase, *view, *state));
    body.push_back(ui::Gap(24));
    body.push_back(_ways(phase, tv));
    body.push_back(ui::Gap(20));

    ui::Refs layers = {ui::Column(
        {_header(cx, tv),
         ui::Expanded(ui::ScrollView({}, ui::Align({.alignment = ui::Alignment::topCenter},
                                                   ui::ConstrainedBox(ui::Constraints{.maxWidth = 448},
                                                                      ui::Padding({.left = 24, .right = 24},
                                                                                  ui::Column(std::move(body)))))))})};
    if (film && _menu != Menu::none) layers.push_back(_choices(cx, *view, *state));
    // While a list is open, going back is refused and closes the list instead; the next attempt
    // leaves the page.
    return ui::PopGuardView(
        {.canPop = _menu == Menu::none,
         .onPopInvoked =
             [this](bool popped, const std::any&) {
               if (!popped) setState([&] { _menu = Menu::none; });
             }},
        ui::Box({.decoration = {.color = kPage}},
                ui::DefaultTextStyle(AppTypography::body(14, {.color = kWhite}), ui::Stack(std::move(layers)))));
  }

 private:
  void _changed() {
    // The zero timer and the controller's listener both arrive here, possibly after the view has
    // left the tree.
    if (!mounted()) return;
    if (!cast().tv()) return _close();
    setState();
  }

  void _close() {
    // The flag is set before the other checks, so repeated notifications can't pop a second time
    // and take the page underneath. A route that is no longer active has already gone and is left
    // alone.
    if (std::exchange(_closed, true) || !_route || !_route->isActive()) return;
    ui::RouteStack* stack = _route->navigator();
    // Popping removes whatever is on top, which is right only when that is this page. With another
    // route above it, the remote is removed by identity and the upper route stays.
    if (_route->isCurrent())
      stack->pop();
    else
      stack->removeRoute(*_route);
  }

  // The empty 44-wide box at the end matches the button at the start, which keeps the TV's name
  // centred on the page. The TV icon takes the accent while online and turns grey when offline.
  ui::Ref _header(ui::Context& cx, const ConnectedTv& tv) {
    const AppColors& p = c(cx);
    return ui::Padding(
        {.left = 8, .top = 8, .right = 8},
        ui::Row({round(AppIcons::chevronDown, tr("Hide the remote"), 44, 24,
                       [this] { ui::Navigator::of(context()).maybePop(); }),
                 ui::Expanded(ui::Row(
                     {.mainAxis = ui::MainAxisAlignment::center},
                     {AppIcon(CastIcons::tv, {.size = 20, .color = tv.online ? p.ring : kWhite.withOpacity(0.5)}),
                      ui::Gap(8), ui::Flexible(text(tv.name, 15, kWhite, 600, 1, ui::TextAlign::start))})),
                 ui::Sized({.width = 44, .height = 44})}));
  }

  ui::Ref _picture(ui::Context& cx, const std::string& poster, RemotePhase phase) {
    ui::Ref picture;
    // Only a web address is loaded as an image. An empty poster, or one in another form, gets the
    // TV icon.
    if (poster.rfind("http", 0) == 0) {
      picture = ui::ClipRRect(
          16,
          ui::Image(platform::networkImage(poster),
                    {.height = 240, .fit = ui::BoxFit::contain, .opacity = phase == RemotePhase::offline ? 0.4 : 1.0}));
    } else {
      picture = ui::Box({.width = 128, .height = 128, .decoration = {.color = kWhite.withOpacity(0.06), .radius = 24}},
                        ui::Center(AppIcon(CastIcons::tv, {.size = 56, .color = kWhite.withOpacity(0.4)})));
    }
    ui::Refs layers = {ui::Center(picture)};
    if (_skipTo) {
      // Copied so that the button seeks to the target it was drawn with, even if a later build
      // changes or clears _skipTo.
      const double to = *_skipTo;
      layers.push_back(ui::Positioned({.left = 0, .right = 0, .bottom = 28},
                                      ui::Center(SkipIntroButton({.label = tr("Skip Intro"), .onPressed = [to] {
                                                                    base::spawn(cast().send(CastSeek{to}));
                                                                  }}))));
    }
    // The height is the same for a poster and for the smaller icon tile, so the words and controls
    // below don't jump when one replaces the other.
    return ui::Sized({.height = 240}, ui::Stack(std::move(layers)));
  }

  ui::Ref _words(RemotePhase phase, const ConnectedTv& tv, const CastState* state,
                 const std::optional<SentTitle>& sent) {
    const RemoteWords w = remoteWords(phase, tv, state, sent);
    // These two phases explain what to do in whole sentences, which must not be cut; the other
    // statuses stop at two lines.
    const bool wraps = phase == RemotePhase::offline || phase == RemotePhase::idle;
    ui::Refs lines = {text(w.title, 22, kWhite, 700, 2)};
    if (!w.status.empty())
      // A polite live region: a reader hears the status as it changes (paused, loading, finished).
      lines.push_back(ui::Semantics({.container = true, .live = ui::SemanticsLive::polite},
                                    ui::Padding({.top = 6}, text(w.status, 14, kWhite.withOpacity(0.6), 400,
                                                                 wraps ? std::nullopt : std::optional<int>(2)))));
    return ui::Column(std::move(lines));
  }

  ui::Ref _film(ui::Context& cx, RemotePhase phase, const RemoteView& view, const CastState& state) {
    const AppColors& p = c(cx);
    const bool known = view.duration > 0;
    // A finger on the slider wins over the reported position, so rebuilds from the timer don't
    // pull the thumb away mid-drag.
    const double position = _drag.value_or(view.position);
    const bool offersPlay = view.paused || phase == RemotePhase::ended;
    // One neighbour is enough to show both episode buttons. The missing side is drawn disabled,
    // which keeps play in the middle of the row.
    const bool episodes = state.hasPrev || state.hasNext;
    // An unknown duration would make the slider divide by zero, so 1 takes its place as the scale.
    const double top = known ? view.duration : 1;
    // The slider works in fractions: 300 seconds of 1200 puts it at 0.25, and moving it to 0.5
    // sets _drag to 600. Clamping keeps the fraction between 0 and 1 when the position runs past
    // the end.
    const double kept = std::clamp(position, 0.0, top);

    ui::Refs rows;
    if (phase == RemotePhase::playing && state.muted)
      rows.push_back(
          ui::Box({.margin = {.top = 16},
                   .padding = ui::Insets::all(12),
                   .decoration = {.color = kWhite.withOpacity(0.07), .radius = 12}},
                  text(tr("The TV started it without sound. Press OK on the TV’s own remote to turn the sound on."), 13,
                       kWhite, 400, std::nullopt)));
    // Moving the thumb changes only _drag; a single seek goes out on release, so a drag doesn't
    // flood the TV with commands.
    ui::Ref slider = ui::Slider({.value = kept / top,
                                 .activeColor = p.ring,
                                 .inactiveColor = kWhite.withOpacity(0.2),
                                 .onChanged = [this, top](double f) { setState([&] { _drag = f * top; }); },
                                 .onChangeEnd =
                                     [this, top, d = view.duration](double f) {
                                       // The drag ends before the seek is sent, handing the slider
                                       // back to the controller's view.
                                       setState([&] { _drag.reset(); });
                                       base::spawn(cast().send(CastSeek{seekTarget(f * top, d)}));
                                     }});
    // With no known duration a fraction can't be turned into a time, so the slider is dimmed and
    // ignores touches; the semantics below report it as disabled too.
    if (!known) slider = ui::IgnorePointer(ui::Opacity(0.4, slider));
    rows.push_back(ui::Semantics({.label = tr("Position"),
                                  .value = clockOf(std::round(kept)),
                                  .role = ui::SemanticsRole::slider,
                                  .flags = {.enabled = known}},
                                 slider));
    rows.push_back(ui::Row({.mainAxis = ui::MainAxisAlignment::spaceBetween},
                           {text(clockOf(kept), 12, kWhite.withOpacity(0.55)),
                            text(known ? clockOf(view.duration) : "", 12, kWhite.withOpacity(0.55))}));
    ui::Refs transport;
    // Wraps a command into a tap action holding its own copy, as the tap comes after this build's
    // locals are gone.
    auto press = [](CastCommand command) { return [command] { base::spawn(cast().send(command)); }; };
    if (episodes)
      transport.push_back(round(CastIcons::previous, tr("Previous episode"), 48, 26,
                                state.hasPrev ? press(CastPress{"prev"}) : std::function<void()>{}));
    // Skips are sent as relative amounts, so they work even when the duration is unknown.
    transport.push_back(round(CastIcons::back10, tr("Back 10 seconds"), 56, 30, press(CastSkip{-10})));
    // An ended title offers Play as well as a paused one. The icon, the spoken label and the
    // command all follow the same flag, so they can't disagree.
    transport.push_back(round(offersPlay ? AppIcons::play : CastIcons::pause, offersPlay ? tr("Play") : tr("Pause"), 72,
                              40, press(CastPress{offersPlay ? "play" : "pause"}), kWhite, ui::Color::black));
    transport.push_back(round(CastIcons::forward10, tr("Forward 10 seconds"), 56, 30, press(CastSkip{10})));
    if (episodes)
      transport.push_back(round(CastIcons::next, tr("Next episode"), 48, 26,
                                state.hasNext ? press(CastPress{"next"}) : std::function<void()>{}));
    rows.push_back(ui::Padding({.top = 12}, ui::Row({.mainAxis = ui::MainAxisAlignment::spaceEvenly}, transport)));

    ui::Refs chips;
    // A single audio track leaves nothing to choose, so the chip needs at least two.
    if (state.audio.size() >= 2) {
      // The index is checked against the list before use; one outside it falls back to the general
      // label.
      const bool inList = view.audioIndex >= 0 && view.audioIndex < static_cast<std::int64_t>(state.audio.size());
      chips.push_back(ui::Expanded(chip(CastIcons::audio,
                                        inList ? state.audio[static_cast<std::size_t>(view.audioIndex)] : tr("Audio"),
                                        [this] { setState([&] { _menu = Menu::audio; }); })));
    }
    // One subtitle track is enough here, because Off is a choice as well.
    if (!state.subs.empty()) {
      std::string label = tr("Subtitles");
      // A negative index means off, an index inside the list gives the track's name, and one
      // beyond the list keeps the general label. With English and Amharic, -1 reads Subtitles off,
      // 1 reads Amharic and 2 reads Subtitles.
      if (view.subIndex < 0)
        label = tr("Subtitles off");
      else if (view.subIndex < static_cast<std::int64_t>(state.subs.size()))
        label = state.subs[static_cast<std::size_t>(view.subIndex)];
      if (!chips.empty()) chips.push_back(ui::Gap(8));
      chips.push_back(
          ui::Expanded(chip(CastIcons::subtitles, label, [this] { setState([&] { _menu = Menu::subs; }); })));
    }
    if (!chips.empty()) rows.push_back(ui::Padding({.top = 16}, ui::Row(std::move(chips))));
    return ui::Padding({.top = 12}, ui::Column(std::move(rows)));
  }

  ui::Ref _ways(RemotePhase phase, const ConnectedTv& tv) {
    // In these phases there is no playback to stop or leave running from here, so one button ends
    // the connection.
    if (phase == RemotePhase::offline || phase == RemotePhase::idle) {
      // Copied out because the tap comes after tv, a local of build, is gone.
      const std::string id = tv.id;
      const bool borrowed = tv.borrowed;
      return wide(tr("Disconnect"), [id, borrowed] {
        // A borrowed TV is given back by its id in a spawned task; for other TVs the controller
        // disconnects directly.
        if (borrowed)
          base::spawn(cast().release(id));
        else
          cast().disconnect();
      });
    }
    // The two ways out differ in what happens to the film: the first stops it, the second lets go
    // of the TV and leaves the film running.
    return ui::Column(
        {wide(tr("Stop casting"), [] { base::spawn(cast().stop()); }), ui::Gap(4),
         Tactile({.onTap = [] { cast().leave(); }, .semanticLabel = tr("Leave it playing and disconnect")},
                 ui::Padding({.all = 8}, text(tr("Leave it playing and disconnect"), 13, kWhite.withOpacity(0.55))))});
  }

  ui::Ref _choices(ui::Context& cx, const RemoteView& view, const CastState& state) {
    const AppColors& p = c(cx);
    const bool subs = _menu == Menu::subs;
    // Each row carries the index its command sends, which is not its place in the list: subtitles
    // English and Amharic become Off at -1, English at 0 and Amharic at 1. Audio has no Off row,
    // so there the two match.
    std::vector<std::pair<std::int64_t, std::string>> rows;
    if (subs) rows.emplace_back(-1, tr("Off"));
    const auto& labels = subs ? state.subs : state.audio;
    for (std::size_t i = 0; i < labels.size(); ++i) rows.emplace_back(static_cast<std::int64_t>(i), labels[i]);
    const std::int64_t selected = subs ? view.subIndex : view.audioIndex;
    auto close = [this] { setState([&] { _menu = Menu::none; }); };

    ui::Refs items;
    for (const auto& [index, label] : rows) {
      const bool on = index == selected;
      const std::int64_t i = index;
      items.push_back(
          Tactile({.onTap =
                       [this, on, i, subs] {
                         setState([&] { _menu = Menu::none; });
                         // Tapping the current choice just closes the list; no command is sent for
                         // something already in effect.
                         if (on) return;
                         if (subs)
                           base::spawn(cast().send(CastSubs{i}));
                         else
                           base::spawn(cast().send(CastAudio{i}));
                       },
                   .scale = 0.99,
                   .semanticLabel = label,
                   .selected = on},
                  ui::Box({.constraints = ui::Constraints{.minHeight = 48},
                           .padding = ui::Insets::symmetric(20, 0),
                           .alignment = ui::Alignment::centerLeft},
                          ui::Row({ui::Expanded(text(label, 15, on ? kWhite : kWhite.withOpacity(0.75), on ? 600 : 400,
                                                     1, ui::TextAlign::start)),
                                   on ? AppIcon(CastIcons::check, {.size = 18, .color = p.ring}) : ui::Nothing()}))));
    }
    // The heading keeps its height while the rows scroll in what is left, so the close button
    // stays in reach in a long list.
    ui::Ref panel = ui::Box(
        {.decoration = {.color = kPanel,
                        .radius = ui::Radius::top(16),
                        .border = ui::Border{.top = {kWhite.withOpacity(0.08), 1}}}},
        ui::Column({.mainAxisSize = ui::MainAxisSize::min},
                   {ui::Padding({.left = 20, .top = 8, .right = 8},
                                ui::Row({ui::Expanded(text(subs ? tr("Subtitles") : tr("Audio"), 17, kWhite, 700, 1,
                                                           ui::TextAlign::start)),
                                         round(AppIcons::close, tr("Close"), 40, 19, close)})),
                    ui::Flexible(ui::ScrollView({.shrinkWrap = true}, ui::Column(std::move(items)))), ui::Gap(12)}));
    // The dark layer fills the whole page, so a tap outside the panel closes the list and can't
    // reach the controls behind it.
    return ui::PositionedFill(
        ui::Stack({ui::PositionedFill(Tactile({.onTap = close, .scale = 1, .semanticLabel = tr("Close")},
                                              ui::Box({.decoration = {.color = ui::Color::black.withOpacity(0.6)}}))),
                   ui::Align({.alignment = ui::Alignment::bottomCenter},
                             ui::LayoutBuilder([panel](ui::Context&, const ui::Constraints& box) {
                               // The limits are loose, so a short list stays short. A long one
                               // stops at 70 percent of the height, 602 of 860, and scrolls
                               // inside.
                               return ui::ConstrainedBox(ui::Constraints::loose({448, box.maxHeight * 0.7}), panel);
                             }))}));
  }

  base::Subscription _changes;
  base::Timer _tick, _late;
  Menu _menu = Menu::none;
  // Seconds, not a fraction; empty unless a drag is under way.
  std::optional<double> _drag;
  std::optional<double> _skipTo;
  bool _closed = false;
  // Looked up from the context and not owned; null until didChangeDependencies first runs.
  ui::ViewRoute* _route = nullptr;
};

}  // namespace

std::unique_ptr<ui::StateBase> CastRemoteScreen::createState() const { return std::make_unique<RemoteState>(); }

base::Task<> openCastRemote(ui::Context& cx) {
  auto route = ui::pageRoute({.settings = {.name = "/cast-remote", .title = tr("TV remote")},
                              .builder = [](ui::Context&) { return ui::make<CastRemoteScreen>(); }});
  co_await ui::Navigator::rootOf(cx).push(route);
}

std::string remotePoster(RemotePhase phase, const CastState* state, const std::optional<SentTitle>& sent,
                         const std::map<std::int64_t, std::string>& posters) {
  // The TV's own title decides only when it differs from the one sent from here. While starting,
  // the report may still describe the earlier title, so the sent poster is used. With 42 sent and
  // the TV playing 7, the result is the poster stored under 7.
  if (phase != RemotePhase::starting && state && state->contentId && (!sent || sent->contentId != *state->contentId)) {
    auto it = posters.find(*state->contentId);
    // A poster not yet known gives an empty string, not the sent title's poster, which would show
    // the wrong film.
    return it == posters.end() ? "" : it->second;
  }
  return sent && sent->poster ? *sent->poster : "";
}

RemoteWords remoteWords(RemotePhase phase, const ConnectedTv& tv, const CastState* state,
                        const std::optional<SentTitle>& sent) {
  // Gives the references below something lasting to bind to when there is no report or nothing was
  // sent.
  static const std::optional<std::string> none;
  const auto& sentTitle = sent ? sent->title : none;
  const auto& stateTitle = state ? state->title : none;
  const auto& label = state ? state->label : none;
  // The TV's title is listed before the sent one, as it describes what is really on the screen.
  const std::string shown = firstText({&stateTitle, &sentTitle});
  switch (phase) {
    case RemotePhase::offline:
      return {trf("{0} is offline", {tv.name}),
              tr("Check it is on, with Brisalune open on it. The remote picks up again by itself.")};
    case RemotePhase::idle:
      return {trf("Ready on {0}", {tv.name}),
              tv.borrowed ? tr("Find something on this device and press Stream. It plays on the TV, on your "
                               "Premium, until you disconnect.")
                          : tr("Find something on this device and press Stream. It plays on the TV.")};
    case RemotePhase::starting:
      // The order is turned round here: a report that arrives while starting may still name the
      // previous title.
      return {firstText({&sentTitle, &stateTitle, &sentTitle}), trf("Starting on {0}…", {tv.name})};
    case RemotePhase::error:
      // An error without a message yields an empty status, and _words then leaves the line out.
      return {shown, state && state->error ? *state->error : ""};
    case RemotePhase::buffering:
      // The episode label goes before the status, as in "S1 E2 · Loading on the TV…".
      return {shown, labelled(label, tr("Loading on the TV…"))};
    case RemotePhase::ended:
      return {shown, labelled(label, tr("Finished"))};
    case RemotePhase::paused:
      return {shown, labelled(label, trf("Paused on {0}", {tv.name}))};
    case RemotePhase::playing:
      return {shown, labelled(label, trf("Playing on {0}", {tv.name}))};
  }
  // Reached only by a phase value that no case lists; both lines are then empty.
  return {};
}

}  // namespace bl
