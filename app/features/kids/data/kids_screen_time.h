#pragma once
// The kids profile's daily screen time: a limit, a bedtime window, today's
// usage with its roll-over at local midnight, extra time, and the once-a-day
// heads-up before the limit. Time comes from base::Clock; the zone is
// injectable (zoneOffsetMs) so tests pick their own.
//
//   co_await KidsScreenTime::instance().load();
//   if (auto why = KidsScreenTime::instance().block()) ...   // bedtime or limit

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "base/async/chain.h"
#include "base/async/task.h"
#include "base/observe/notifier.h"
#include "ui/lifecycle.h"

namespace bl {

enum class KidsTimeBlock { bedtime, limit };
// "KidsTimeBlock.bedtime".
std::string toString(KidsTimeBlock block);

class KidsScreenTime : public base::Notifier {
 public:
  static constexpr const char* kRulesKey = "bl:kids:time:v1";
  static constexpr const char* kUsedKey = "bl:kids:time:used:v1";
  // Milliseconds to add to a UTC instant for the local wall time; the machine's zone by default.
  static std::function<std::int64_t(std::int64_t utcMs)> zoneOffsetMs;

  static KidsScreenTime& instance();
  static void resetForTest();

  // Never fails; rolls the day over and notifies once at the end.
  base::Task<> load();

  int limit() const { return _limit; }
  bool bedtime() const { return _bedtime; }
  int from() const { return _from; }
  int until() const { return _until; }
  const std::string& day() const { return _day; }
  bool warned() const { return _warned; }
  const std::optional<std::int64_t>& moreUntilMs() const { return _moreUntil; }

  std::int64_t usedTodaySeconds();
  // None without a limit.
  std::optional<std::int64_t> leftTodaySeconds();
  std::optional<KidsTimeBlock> block();
  bool inBedtime(std::int64_t utcMs) const;

  void didChangeAppLifecycleState(ui::AppLifecycle state);
  // One accounting tick.
  void count();
  // The heads-up is shown only while a host is set (the kids shell's).
  void setHeadsUpHost(std::function<void()> show) { _headsUpHost = std::move(show); }
  // Every save queued so far has been written.
  base::Task<> saved() { return _saves.idle(); }

  // YYYY-MM-DD of the local date of an instant.
  static std::string dayOf(std::int64_t utcMs);

 private:
  void rollDay();
  void saveUsed();

  int _limit = 0;
  bool _bedtime = false;
  int _from = 1200;
  int _until = 420;
  std::string _day;
  std::int64_t _seconds = 0;
  std::optional<std::int64_t> _moreUntil;
  bool _warned = false;
  std::optional<std::int64_t> _lastTick, _lastSave;
  bool _foreground = true;
  std::function<void()> _headsUpHost;
  // Saves are written in the order they were made: a later snapshot never loses to an older one.
  base::Chain _saves;
};

}  // namespace bl
