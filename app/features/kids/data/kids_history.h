#pragma once
// What the kids profile watched, and the kids channel it resumes: both wiped
// when the reader of this device goes away.
//
//   base::spawn(KidsResume::instance().forget());
//   base::spawn(KidsHistory::instance().clear());

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "base/observe/notifier.h"

namespace bl {

struct KidsWatch {
  std::int64_t id = 0;
  std::string title;
  std::int64_t atMs = 0;
  std::string detail;
};

class KidsHistory : public base::Notifier {
 public:
  static constexpr const char* kKey = "bl:kids:history:v1";
  static KidsHistory& instance();
  static void resetForTest();

  const std::vector<KidsWatch>& entries() const { return _entries; }
  // Kids screens add here; saved at once.
  base::Task<> add(KidsWatch entry);
  // Writes only when something was there.
  base::Task<> clear();

 private:
  base::Task<> save();
  std::vector<KidsWatch> _entries;
};

class KidsResume : public base::Notifier {
 public:
  static constexpr const char* kKey = "kids.resume.channel";
  static KidsResume& instance();
  static void resetForTest();

  const std::optional<std::string>& channel() const { return _channel; }
  void remember(std::string channel) { _channel = std::move(channel); }
  // Clears the channel (notifying only when one was set) and always removes the stored one.
  base::Task<> forget();

 private:
  std::optional<std::string> _channel;
};

}  // namespace bl
