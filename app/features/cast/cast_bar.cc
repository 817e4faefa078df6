/*
 * Draws the card that stands for the TV in use, or for a TV on offer, over the shell's body. Each
 * state of the shared controller is first turned into a BarLook, by connectedLook or offeredLook,
 * and drawnBar lays that out without asking the controller anything. CastBarState rebuilds when
 * the controller reports a change; with a TV connected, EveryTick also rebuilds the card each
 * second so that the progress moves between reports. Presses go back to the controller, whose next
 * change redraws the card.
 */
#include "features/cast/cast_bar.h"

#include <algorithm>

#include "base/async/clock.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/tactile.h"
#include "features/cast/cast_remote_screen.h"
#include "features/cast/data/cast_controller.h"
#include "features/cast/widgets/cast_icons.h"
#include "features/cast/widgets/cast_words.h"
#include "ui/animation/ticker_mode.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/media.h"
#include "ui/semantics.h"
#include "ui/text.h"

namespace bl {
namespace {

// Puts the label before the phrase when there is one: "S1 E2 · Paused on Den" with a label,
// "Playing on Loft" without. A null state counts as no label.
std::string doing(const CastState* state, bool paused, const std::string& name) {
  const std::optional<std::string> none;
  return labelled(state ? state->label : none, paused ? trf("Paused on {0}", {name}) : trf("Playing on {0}", {name}));
}

// The round button at the right end. The defaults suit Play and Pause; offeredLook passes smaller,
// fainter values for "Not now".
struct Round {
  std::string label;
  double box = 44;
  std::function<void()> onTap;
  IconData icon;
  double iconSize = 26;
  double inkOpacity = 1;
};

// All that drawnBar needs for one card. An empty pill, round or progress leaves that part out
// altogether, with no room kept for it.
struct BarLook {
  CastBarWords words;
  std::function<void()> onTap;
  bool offline = false;
  std::optional<std::string> pill;
  std::optional<Round> round;
  // The played share of the title, drawn as the strip along the bottom edge.
  std::optional<double> progress;
};

// One line cut with an ellipsis, so a long title can't push the card past its fixed height.
ui::Ref line(const std::string& s, double size, ui::Color color, int weight) {
  return ui::Text(s, {.style = AppTypography::body(size, {.color = color, .weight = weight}),
                      .maxLines = 1,
                      .overflow = ui::TextOverflow::ellipsis});
}

ui::Ref roundButton(const AppColors& c, const Round& r) {
  return Tactile({.onTap = r.onTap, .scale = 0.92, .semanticLabel = r.label},
                 ui::Box({.width = r.box, .height = r.box, .alignment = ui::Alignment::center},
                         AppIcon(r.icon, {.size = r.iconSize, .color = c.text.withOpacity(r.inkOpacity)})));
}

// Builds the card in two layers: the row of icon, words and button, then the progress strip. The
// card clips its content, so the strip follows the rounded corners.
ui::Ref drawnBar(ui::Context& cx, const BarLook& look) {
  const AppColors& c = AppColors::of(cx);
  // Offline swaps the accent for faded text colour on the icon and its disc; the words keep their
  // colours.
  const ui::Color iconInk = look.offline ? c.text.withOpacity(0.5) : c.ring;
  const ui::Color iconFill = look.offline ? c.text.withOpacity(0.1) : c.ring.withOpacity(0.15);
  ui::Refs lead = {
      ui::Box({.width = 36, .height = 36, .decoration = {.color = iconFill, .shape = ui::Shape::circle},
               .alignment = ui::Alignment::center},
              AppIcon(CastIcons::tv, {.size = 19, .color = iconInk})),
      ui::Gap(10),
      ui::Expanded(ui::Column({.mainAxis = ui::MainAxisAlignment::center, .crossAxis = ui::CrossAxisAlignment::start},
                              {line(look.words.title, 13.5, c.text, 600),
                               line(look.words.status, 12, c.text.withOpacity(0.6), 400)}))};
  if (look.pill) {
    lead.push_back(ui::Gap(8));
    lead.push_back(ui::Box({.padding = ui::Insets::symmetric(10, 4), .decoration = {.color = c.text, .radius = 999}},
                           line(*look.pill, 12, c.background, 600)));
  }
  // The press area is read out as one control, so its name joins both lines: "Film, S1 E2 · Paused
  // on Den". Without a status the title stands alone, with no trailing comma.
  const std::string name = look.words.status.empty() ? look.words.title : look.words.title + ", " + look.words.status;
  // Only the icon, words and pill sit inside this press area. The round button is its sibling in
  // the row, so it keeps its own action and its own name.
  ui::Refs row = {ui::Expanded(Tactile(
      {.onTap = look.onTap, .scale = 0.99, .semanticLabel = name},
      ui::Box({.padding = {10, 0, 8, 0}}, ui::Row({.crossAxis = ui::CrossAxisAlignment::center}, std::move(lead)))))};
  if (look.round) row.push_back(roundButton(c, *look.round));
  row.push_back(ui::Gap(5));
  ui::Refs layers = {ui::Row({.crossAxis = ui::CrossAxisAlignment::center}, std::move(row))};
  // Added after the row, so it is painted on top. The clamp keeps the width factor within 0 to 1,
  // which also covers a negative position that connectedLook lets through.
  if (look.progress)
    layers.push_back(ui::Positioned(
        {.left = 0, .right = 0, .bottom = 0},
        ui::FractionallySized({.widthFactor = std::clamp(*look.progress, 0.0, 1.0), .alignment = ui::Alignment::centerLeft},
                              ui::Keyed("cast-bar-progress", ui::Box({.height = 2, .decoration = {.color = c.ring}})))));
  return ui::Keyed("cast-bar",
                   ui::Box({.height = 56,
                            .decoration = {.color = c.card,
                                           .radius = 16,
                                           .border = ui::Border::all(c.text.withOpacity(0.08)),
                                           .shadows = {{.color = ui::Color(0x33000000), .offset = {0, 6}, .blur = 18}}},
                            .clip = true},
                           ui::Stack({.fit = ui::StackFit::expand}, std::move(layers))));
}

// Needs a connected TV, because c.tv() is dereferenced unchecked; CastBarState tests it just
// before the call.
BarLook connectedLook(CastController& c, ui::Context& cx) {
  const ConnectedTv tv = *c.tv();
  const RemotePhase phase = c.phase();
  const std::optional<RemoteView> view = c.view();
  // This pointer into the controller's state is only used to make the words below. The returned
  // look holds its own strings and doesn't keep it.
  const CastState* state = c.state() ? &*c.state() : nullptr;
  BarLook look{.words = castBarWords(phase, tv, state, c.sent()),
               .onTap = [&cx] { base::spawn(openCastRemote(cx)); },
               .offline = phase == RemotePhase::offline};
  // A duration of 0 would divide by zero, so such a view gets no strip. At 300 of 1200 the result
  // is 0.25. While starting there is none either, as the position may still belong to the title
  // before.
  if (view && view->duration > 0 && phase != RemotePhase::starting)
    look.progress = std::min(1.0, view->position / view->duration);
  // Idle, starting, ended, error and offline get no button, as there is nothing to pause or
  // resume.
  if (phase == RemotePhase::playing || phase == RemotePhase::paused || phase == RemotePhase::buffering) {
    // The button follows the view's paused flag, not the phase, and the flag is captured by value:
    // a press sends what the drawn button promised, even if the state has moved on since.
    const bool paused = view && view->paused;
    look.round = Round{.label = paused ? tr("Play") : tr("Pause"),
                       .onTap = [paused] { base::spawn(cast().send(CastPress{paused ? "play" : "pause"})); },
                       .icon = paused ? AppIcons::play : CastIcons::pause};
  }
  return look;
}

// Both actions hold copies, of the device or of its id, so they act on the TV the card showed
// although the controller may have another offer by then.
BarLook offeredLook(const CastDevice& device, ui::Context& cx) {
  return {.words = offeredBarWords(device),
          .onTap =
              [device, &cx] {
                // The TV is taken before the remote is opened, so the remote opens for this TV.
                cast().connect(device);
                base::spawn(openCastRemote(cx));
              },
          .pill = tr("Remote"),
          .round = Round{.label = tr("Not now"),
                         .box = 40,
                         .onTap = [id = device.id] { cast().decline(id); },
                         .icon = AppIcons::close,
                         .iconSize = 17,
                         .inkOpacity = 0.6}};
}

// Rebuilds its part once a second while tickers run at its place.
class EveryTick : public ui::StatefulView {
 public:
  explicit EveryTick(std::function<ui::Ref(ui::Context&)> builder) : builder(std::move(builder)) {}
  std::function<ui::Ref(ui::Context&)> builder;
  std::unique_ptr<ui::StateBase> createState() const override;
};

class EveryTickState : public ui::State<EveryTick> {
 public:
  void initState() override {
    // The timer keeps running while tickers are off and merely skips the rebuild, so nothing has
    // to be restarted when they come back on.
    _timer = base::Timer::periodic(1000, [this] {
      if (mounted() && _enabled) setState();
    });
  }
  void didChangeDependencies() override { _enabled = ui::tickerModeOf(context()); }
  // The callback captures this, so the timer must not outlive the state.
  void dispose() override { _timer.cancel(); }
  ui::Ref build(ui::Context& cx) override { return view().builder(cx); }

 private:
  base::Timer _timer;
  bool _enabled = true;
};

std::unique_ptr<ui::StateBase> EveryTick::createState() const { return std::make_unique<EveryTickState>(); }

class CastBarState : public ui::State<CastBar> {
 public:
  void initState() override { _changes = cast().listen([this] { _changed(); }); }
  void dispose() override { _changes.reset(); }
  // A connected TV wins over an offer. The offered card shows no progress, so it needs no tick and
  // is rebuilt on controller changes alone.
  ui::Ref build(ui::Context&) override {
    if (cast().tv())
      return ui::make<EveryTick>([](ui::Context& cx) {
        CastController& c = cast();
        // Checked again because a tick can run this builder on its own, after the TV has gone but
        // before the outer build has run.
        return c.tv() ? drawnBar(cx, connectedLook(c, cx)) : ui::Nothing();
      });
    if (const std::optional<CastDevice> offer = cast().offer())
      return ui::Builder([offer = *offer](ui::Context& cx) { return drawnBar(cx, offeredLook(offer, cx)); });
    return ui::Nothing();
  }

 private:
  void _changed() {
    if (mounted()) setState();
  }
  base::Subscription _changes;
};

}  // namespace

std::unique_ptr<ui::StateBase> CastBar::createState() const { return std::make_unique<CastBarState>(); }

// The bar lies over the body and doesn't shrink it. With a bottom inset of 20 and a gap of 24 it
// floats 44 up; in a width of 1000 the sides leave 976, of which it takes 448.
ui::Ref CastBarOver(ui::Ref body, double gap) {
  return ui::Builder([body, gap](ui::Context& cx) {
    const double bottom = ui::MediaQuery::of(cx).padding.bottom + gap;
    return ui::Stack({.fit = ui::StackFit::expand},
                     {body, ui::Positioned({.left = 12, .right = 12, .bottom = bottom},
                                           ui::Center(ui::ConstrainedBox({.maxWidth = 448}, ui::make<CastBar>())))});
  });
}

CastBarWords castBarWords(RemotePhase phase, const ConnectedTv& tv, const CastState* state,
                          const std::optional<SentTitle>& sent) {
  // A named empty value, as firstText takes pointers and needs something that lives through the
  // whole call to point at.
  const std::optional<std::string> none;
  const std::optional<std::string> name = tv.name;
  const auto& sentTitle = sent ? sent->title : none;
  const auto& stateTitle = state ? state->title : none;
  const auto& label = state ? state->label : none;
  // The TV's own report comes first, then the title sent from here, then the TV's name, so the
  // line has text even when nothing is known about the title.
  const std::string shown = firstText({&stateTitle, &sentTitle, &name});
  switch (phase) {
    case RemotePhase::offline:
      return {trf("{0} is offline", {tv.name}), tr("Open the remote")};
    case RemotePhase::idle:
      return {trf("Connected to {0}", {tv.name}), tr("Press Stream and it plays there")};
    case RemotePhase::starting:
      // Here the sent title goes first: with "Film" reported and "Sent film" sent, starting shows
      // "Sent film" while playing shows "Film".
      return {firstText({&sentTitle, &stateTitle, &sentTitle, &name}), trf("Starting on {0}…", {tv.name})};
    case RemotePhase::error:
      // Without an error text the status is empty, which drawnBar allows for in the spoken name.
      return {shown, state && state->error ? *state->error : ""};
    case RemotePhase::ended:
      return {shown, labelled(label, tr("Finished"))};
    case RemotePhase::paused:
      return {shown, doing(state, true, tv.name)};
    case RemotePhase::buffering:
    case RemotePhase::playing:
      return {shown, doing(state, false, tv.name)};
  }
  // Reached only by a value outside the enum; the switch has no default.
  return {};
}

// Like the playing and paused words, but with no sent title to fall back on. A device without a
// state is named as playing.
CastBarWords offeredBarWords(const CastDevice& device) {
  const CastState* state = device.state ? &*device.state : nullptr;
  const std::optional<std::string> none;
  const std::optional<std::string> name = device.name;
  return {firstText({state ? &state->title : &none, &name}), doing(state, state && state->paused, device.name)};
}

}  // namespace bl
