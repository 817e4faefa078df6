#pragma once
// The kids profile's parental settings: the PIN as salt and hash, the rules of
// what the profile leaves out, and autoplay. Read from the preferences at
// start-up; nothing here writes them.
//
//   co_await KidsParental::instance().load();
//   if (KidsParental::instance().rules().level == KidsLevel::younger) ...

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "base/async/task.h"
#include "base/observe/notifier.h"

namespace bl {

enum class KidsLevel { all, younger };

// "KidsLevel.all".
std::string toString(KidsLevel level);
// The level of that name; all when none matches.
KidsLevel kidsLevelNamed(std::string_view name);
std::string kidsLevelLabel(KidsLevel level);
std::string kidsLevelDescription(KidsLevel level);

struct KidsRules {
  KidsLevel level = KidsLevel::all;
  std::set<std::string> hidden;
  std::set<std::int64_t> blocked;
  bool operator==(const KidsRules&) const = default;
  // Order-free over the sets.
  std::size_t hash() const;
};

class KidsParental : public base::Notifier {
 public:
  static constexpr const char* kKey = "bl:kids:parental:v1";
  static KidsParental& instance();
  static void resetForTest();

  // Never fails; whatever is stored, listeners hear once at the end.
  base::Task<> load();

  const std::optional<std::string>& pinSalt() const { return _pinSalt; }
  const std::optional<std::string>& pinHash() const { return _pinHash; }
  const KidsRules& rules() const { return _rules; }
  bool autoplay() const { return _autoplay; }

 private:
  void read(const std::string& text);

  std::optional<std::string> _pinSalt, _pinHash;
  KidsRules _rules;
  bool _autoplay = true;
};

}  // namespace bl
