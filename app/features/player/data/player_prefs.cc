/*
 * Keeps the playback settings in single process-wide objects that are made on first use and read
 * from the preferences store once. Changes go to memory first and to the store afterwards, so the
 * screen can follow a choice without waiting for the disk. When the store cannot be opened, the
 * defaults apply and a choice lasts for this run alone. The sleep timer functions at the end hold
 * no state: they turn a choice, a deadline and the present time into figures and texts.
 */
#include "features/player/data/player_prefs.h"

#include <memory>

#include "core/i18n/tr.h"
#include "features/player/data/playback_env.h"

namespace bl {

namespace {
// Returns the slot itself and not the object, so that instance() can fill it and _resetForTest()
// can empty it. A reference taken from instance() dangles after a reset.
std::unique_ptr<PlayerRenderPrefs>& renderSlot() {
  static std::unique_ptr<PlayerRenderPrefs> p;
  return p;
}
std::unique_ptr<AutoplayPrefs>& autoplaySlot() {
  static std::unique_ptr<AutoplayPrefs> p;
  return p;
}
}  // namespace

PlayerRenderPrefs& PlayerRenderPrefs::instance() {
  if (!renderSlot()) renderSlot() = std::make_unique<PlayerRenderPrefs>();
  return *renderSlot();
}

void PlayerRenderPrefs::_resetForTest() { renderSlot().reset(); }

base::Task<> PlayerRenderPrefs::load() {
  if (_loaded) co_return;
  _loaded = true;  // before the first wait, so overlapping loads read the store once
  auto store = co_await openPrefs();
  bool value = store ? store->getBool("player.softwareRender").value_or(false) : false;
  // A choice made while the store was being opened stands.
  if (value != softwareRender && !_setDuringLoad) {
    softwareRender = value;
    notify();
  }
}

base::Task<> PlayerRenderPrefs::setSoftwareRender(bool value) {
  if (!_loaded) _setDuringLoad = true;
  // A load that starts after this returns at once and cannot put the stored value over the choice.
  _loaded = true;
  if (value != softwareRender) {
    softwareRender = value;
    notify();
  }
  // The write happens even when the value did not change, since the store may not hold it yet.
  auto store = co_await openPrefs();
  if (store) store->setBool("player.softwareRender", value);
}

AutoplayPrefs& AutoplayPrefs::instance() {
  if (!autoplaySlot()) autoplaySlot() = std::make_unique<AutoplayPrefs>();
  return *autoplaySlot();
}

void AutoplayPrefs::_resetForTest() { autoplaySlot().reset(); }

// Unlike the render setting, this notifies after the read whether or not the value changed.
base::Task<> AutoplayPrefs::load() {
  if (_loaded) co_return;
  _loaded = true;
  auto store = co_await openPrefs();
  onMobileData = store ? store->getBool("bl:autoplayOnMobileData:v1").value_or(false) : false;
  notify();
}

// Asks in order of cost: the viewer's permission settles it without a look at the network.
base::Task<bool> autoplayAllowedNow() {
  auto& prefs = AutoplayPrefs::instance();
  co_await prefs.load();
  if (prefs.onMobileData) co_return true;
  auto& env = playbackEnv();
  if (!env.networkMetered) co_return true;  // this desktop build never knows
  // Stays empty when the query throws, which then counts as not knowing.
  std::optional<bool> metered;
  try {
    metered = co_await env.networkMetered();
  } catch (...) {
  }
  // An empty optional also differs from true, so an unknown network allows autoplay and just a
  // definite "metered" stops it.
  co_return metered != true;
}

namespace {
// toggled records that the viewer chose during this run; load() looks at it after its wait and
// then leaves showTotal alone.
struct ClockState {
  base::Value<bool> showTotal{false};
  bool loaded = false;
  bool toggled = false;
};
std::unique_ptr<ClockState>& clockSlot() {
  static std::unique_ptr<ClockState> s;
  return s;
}
ClockState& clockState() {
  if (!clockSlot()) clockSlot() = std::make_unique<ClockState>();
  return *clockSlot();
}
}  // namespace

base::Value<bool>& ClockPreference::showTotal() { return clockState().showTotal; }

base::Task<> ClockPreference::load() {
  ClockState& s = clockState();
  if (s.loaded) co_return;
  s.loaded = true;
  try {
    auto store = co_await openPrefs();
    auto value = store ? store->getBool("player_clock_shows_total") : std::nullopt;
    // Fetches the state again because a reset during the wait would have destroyed the one s
    // refers to.
    if (value && !clockState().toggled) clockState().showTotal.set(*value);
  } catch (...) {
  }
}

base::Task<> ClockPreference::toggle() {
  ClockState& s = clockState();
  s.toggled = true;
  // next is fixed before the wait, so the store receives what this call chose even if another
  // toggle follows meanwhile.
  bool next = !s.showTotal.get();
  s.showTotal.set(next);
  try {
    auto store = co_await openPrefs();
    if (store) store->setBool("player_clock_shows_total", next);
  } catch (...) {
  }
}

void ClockPreference::_resetForTest() { clockSlot().reset(); }

// endOfItem has no length of its own and gives none; minutes15 gives 900'000.
std::optional<std::int64_t> sleepTimerDurationMs(SleepTimerChoice c) {
  switch (c) {
    case SleepTimerChoice::endOfItem:
      return std::nullopt;
    case SleepTimerChoice::minutes15:
      return 15 * 60'000;
    case SleepTimerChoice::minutes30:
      return 30 * 60'000;
    case SleepTimerChoice::minutes45:
      return 45 * 60'000;
    case SleepTimerChoice::minutes60:
      return 60 * 60'000;
  }
  return std::nullopt;
}

std::string sleepTimerChoiceName(SleepTimerChoice c) {
  // Indexed by the enum's value, so the names must keep the enum's order: minutes45 is 3.
  static const char* names[] = {"endOfItem", "minutes15", "minutes30", "minutes45", "minutes60"};
  return std::string("SleepTimerChoice.") + names[static_cast<int>(c)];
}

std::optional<std::int64_t> sleepTimerRemaining(const std::optional<ArmedSleepTimer>& timer, std::int64_t nowMs) {
  if (!timer || !timer->deadlineMs) return std::nullopt;
  std::int64_t left = *timer->deadlineMs - nowMs;
  // A deadline reached exactly now counts as over, so a returned value is at least 1 ms.
  if (left <= 0) return std::nullopt;
  return left;
}

// Rounds down: 90'000 gives "1m" and 59'999 gives "59s". A negative rest gives "0s".
std::string formatSleepRemaining(std::int64_t remainingMs) {
  std::int64_t minutes = remainingMs / 60'000;
  if (minutes >= 1) return std::to_string(minutes) + "m";
  return std::to_string(std::max<std::int64_t>(0, remainingMs / 1000)) + "s";
}

std::string sleepTimerDetail(SleepTimerChoice choice, bool series, bool wasPlaying) {
  // wasPlaying matters for endOfItem alone; a timed choice gets the pause text either way.
  if (choice == SleepTimerChoice::endOfItem && !wasPlaying) {
    return series ? tr("The episode finished.") : tr("The film finished.");
  }
  return tr("Paused. Press play to carry on.");
}

}  // namespace bl
