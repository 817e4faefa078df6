/*
 * Samples the player every 250 ms while it waits and draws the readout from the latest snapshot.
 * The buffering signal and the connecting option both lead to waiting(), which starts or stops the
 * timer. sample() shows the card, ends the wait once playback moves on, and about once a second
 * spawns a speed read. Ending a wait raises _generation, so an answer belonging to an earlier wait
 * is not shown.
 */
#include "features/player/widgets/buffer_hud.h"

#include <cmath>

#include "base/async/alive.h"
#include "base/async/clock.h"
#include "base/async/event.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/progress.h"
#include "ui/text.h"

namespace bl {

namespace {

constexpr std::int64_t kSampleMs = 250;
constexpr std::int64_t kSpeedWaitMs = 1000;

std::string oneDecimal(double v) {
  char out[32];
  std::snprintf(out, sizeof out, "%.1f", v);
  return out;
}

// Owns copies of all it needs, so it can go on after the state is gone. settled is set on failure
// too, with answer left empty, so the waiter does not have to sit out its time limit.
base::Task<> readSpeed(std::function<base::Task<std::optional<double>>()> read,
                       std::shared_ptr<std::optional<double>> answer, std::shared_ptr<base::Event> settled) {
  try {
    auto reading = read();
    std::optional<double> v = co_await reading;
    if (!settled->isSet()) *answer = v;
  } catch (...) {
  }
  settled->set();
}

class BufferHudState final : public ui::State<BufferHud> {
 public:
  void initState() override {
    _last = snapshot();
    listen();
    waiting(o().connecting || o().bufferingNow);
  }
  void didUpdateView(const BufferHud& old) override {
    if (old.options.buffering != o().buffering) listen();
    if (old.options.connecting != o().connecting) waiting(o().connecting || o().bufferingNow);
  }
  void dispose() override {
    ++_generation;
    _sub = {};
    _timer.cancel();
  }
  ui::Ref build(ui::Context& cx) override;

 private:
  const BufferHudOptions& o() const { return view().options; }
  BufferSnapshot snapshot() const { return o().snapshot ? o().snapshot() : BufferSnapshot{}; }
  void listen() {
    // Drops the old subscription first, so a null signal leaves none behind. In the handler
    // connecting outranks b: a false from the signal does not end the wait while the player is
    // still connecting.
    _sub = {};
    if (o().buffering) _sub = o().buffering->connect([this](bool b) { waiting(o().connecting || b); });
  }
  void waiting(bool on) {
    if (!mounted()) return;
    if (!on) {
      ++_generation;
      _timer.cancel();
      // A stall shorter than one sample has put nothing on screen, so it needs no rebuild.
      if (_shown || _speed)
        setState([&] {
          _shown = false;
          _speed.reset();
        });
      return;
    }
    // A repeated true keeps the running timer; restarting it would push the first sample back each
    // time.
    if (_timer.active()) return;
    _last = snapshot();
    _samples = 0;
    _timer = base::Timer::periodic(kSampleMs, [this] { sample(); });
  }
  void sample() {
    const BufferSnapshot now = snapshot();
    // _last is the previous sample, not the start of the wait. A seek while paused therefore does
    // not end the wait; its position just becomes the new base.
    if (!o().connecting && now.playing && now.position > _last.position) {
      waiting(false);
      return;
    }
    setState([&] {
      _last = now;
      _shown = true;
    });
    // Asks on samples 0, 4, 8 and so on: 250 ms into the wait, then at 1250 ms and 2250 ms. A turn
    // that falls while a read is in flight is skipped, not made up.
    if (_samples++ % 4 == 0 && !_speedInFlight && !o().connecting && o().speed) base::spawn(sampleSpeed());
  }
  base::Task<> sampleSpeed() {
    const int generation = _generation;
    auto alive = _alive.guard();
    _speedInFlight = true;
    // The read or its time limit, whichever comes first; a late answer is dropped.
    auto answer = std::make_shared<std::optional<double>>();
    auto settled = std::make_shared<base::Event>();
    base::spawn(readSpeed(o().speed, answer, settled));
    base::Timer limit = base::Timer::once(kSpeedWaitMs, [settled] { settled->set(); });
    co_await settled->wait();
    // The state may have been destroyed during the wait, so no member is touched before this test.
    if (!alive) co_return;
    const std::optional<double> speed = *answer;
    // Cleared even when the wait has changed meanwhile, or later waits could not ask for a speed.
    _speedInFlight = false;
    if (mounted() && generation == _generation) setState([&] { _speed = speed; });
  }

  base::Subscription _sub;
  base::Timer _timer;
  bool _shown = false;
  bool _speedInFlight = false;
  int _generation = 0;
  int _samples = 0;
  std::optional<double> _speed;
  BufferSnapshot _last;
  base::AliveFlag _alive;
};

ui::Ref BufferHudState::build(ui::Context& cx) {
  if (!_shown) return ui::Nothing();
  const AppColors& c = AppColors::of(cx);
  const bool measured = !o().connecting && _last.measured();
  const double readiness = _last.readiness();
  const std::string title = o().connecting ? tr("Connecting…")
                            : measured     ? tr("Buffering…")
                                           : tr("Reading media information…");
  ui::Refs lines{
      ui::Text(title, {.style = AppTypography::body(13, {.color = ui::Color::white})}),
      ui::Gap(8),
      ui::LinearProgress({.value = measured && readiness > 0 ? std::optional(readiness) : std::nullopt,
                          .color = c.ring,
                          .track = ui::Color::white.withOpacity(0.24)}),
  };
  if (!o().compact) {
    const ui::TextStyle small = AppTypography::body(11, {.color = ui::Color::white.withOpacity(0.7)});
    lines.push_back(ui::Gap(8));
    lines.push_back(ui::Text(measured ? trf("{0}% of a smooth start buffered · {1}s ahead",
                                            {int(std::lround(readiness * 100)), oneDecimal(_last.ahead())})
                                      : tr("Waiting for playable media"),
                             {.style = small}));
    std::optional<std::string> speed = bufferSpeedLabel(_speed), bytes = bufferBytesLabel(_last, o().sizeBytes);
    if (measured && (speed || bytes)) {
      std::string joined = speed.value_or("");
      // The dot goes in only between two parts, as in "1.5 MB/s · ≈ 5.0 MB buffered"; either part
      // alone stands without it.
      if (bytes) joined += (joined.empty() ? "" : " · ") + *bytes;
      lines.push_back(ui::Gap(4));
      lines.push_back(ui::Text(joined, {.style = small}));
    }
  }
  return ui::IgnorePointer(ui::Center(ui::ConstrainedBox(
      {.maxWidth = 320},
      ui::Box({.padding = ui::Insets::all(o().compact ? 10 : 14),
               .decoration = {.color = ui::Color(0xE6101012), .radius = ui::Radius(16)}},
              ui::Column({.crossAxis = ui::CrossAxisAlignment::start, .mainAxisSize = ui::MainAxisSize::min},
                         std::move(lines))))));
}

}  // namespace

std::unique_ptr<ui::StateBase> BufferHud::createState() const { return std::make_unique<BufferHudState>(); }

}  // namespace bl
