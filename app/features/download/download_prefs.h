#pragma once
// The viewer's download preferences (wait for Wi-Fi, last chosen quality) and
// what the device can tell about its network and space. On this desktop the
// device knows neither, so downloads are never held for Wi-Fi nor refused for space.

#include <cstdint>
#include <optional>
#include <string>

#include "base/async/task.h"
#include "base/observe/notifier.h"

namespace bl {

class DownloadPrefs : public base::Notifier {
 public:
  static constexpr const char* kWifiOnlyKey = "bl:downloadWifiOnly:v1";
  static constexpr const char* kQualityKey = "bl:downloadQuality:v1";

  static DownloadPrefs& instance();
  static void resetForTest();

  // Reads both preferences once per process.
  base::Task<> load();
  base::Task<> rememberQuality(std::optional<std::string> quality);

  bool wifiOnly() const { return _wifiOnly; }
  const std::optional<std::string>& quality() const { return _quality; }

 private:
  DownloadPrefs() = default;
  bool _wifiOnly = false;
  std::optional<std::string> _quality;
  bool _loaded = false;
};

class DownloadDevice {
 public:
  // None: unknown (always so here).
  static base::Task<std::optional<bool>> metered() { co_return std::nullopt; }
  static base::Task<std::optional<std::int64_t>> freeBytes(std::string) { co_return std::nullopt; }
};

}  // namespace bl
