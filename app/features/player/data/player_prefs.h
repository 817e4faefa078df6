#pragma once
// Small playback settings kept across runs (software rendering, autoplay on
// metered networks, the clock's total-or-left choice) and the sleep timer's choices.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "base/async/task.h"
#include "base/observe/notifier.h"
#include "base/observe/value.h"

namespace bl {

class PlayerRenderPrefs : public base::Notifier {
 public:
  static PlayerRenderPrefs& instance();
  base::Task<> load();
  base::Task<> setSoftwareRender(bool value);
  bool softwareRender = false;
  bool _loaded = false;
  static void _resetForTest();

 private:
  bool _setDuringLoad = false;
};

class AutoplayPrefs : public base::Notifier {
 public:
  static AutoplayPrefs& instance();
  base::Task<> load();
  bool onMobileData = false;
  bool _loaded = false;
  static void _resetForTest();
};

// May the next episode start by itself now: yes unless the network is metered
// and the viewer did not allow it.
base::Task<bool> autoplayAllowedNow();

class ClockPreference {
 public:
  static base::Value<bool>& showTotal();
  static base::Task<> load();
  static base::Task<> toggle();
  static void _resetForTest();
};

enum class SleepTimerChoice { endOfItem, minutes15, minutes30, minutes45, minutes60 };
std::optional<std::int64_t> sleepTimerDurationMs(SleepTimerChoice choice);
std::string sleepTimerChoiceName(SleepTimerChoice choice);  // "SleepTimerChoice.minutes15"

struct ArmedSleepTimer {
  SleepTimerChoice choice = SleepTimerChoice::endOfItem;
  std::optional<std::int64_t> deadlineMs;  // on base::Clock's monotonic time
};
std::optional<std::int64_t> sleepTimerRemaining(const std::optional<ArmedSleepTimer>& timer, std::int64_t nowMs);
std::string formatSleepRemaining(std::int64_t remainingMs);
// The detail of the "Sleep timer" notice when it fires (looked up).
std::string sleepTimerDetail(SleepTimerChoice choice, bool series, bool wasPlaying);

}  // namespace bl
