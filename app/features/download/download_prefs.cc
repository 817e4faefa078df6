/*
 * Keeps the viewer's download preferences in one shared object, filled from storage by the first
 * load; a new quality is set in memory, announced to listeners and then stored.
 */
#include "download_prefs.h"

#include <memory>

#include "core/storage/app_storage.h"
#include "platform/prefs/prefs.h"

namespace bl {

namespace {
std::unique_ptr<DownloadPrefs>& slot() {
  static std::unique_ptr<DownloadPrefs> s;
  return s;
}
}  // namespace

DownloadPrefs& DownloadPrefs::instance() {
  auto& s = slot();
  if (!s) s.reset(new DownloadPrefs());
  return *s;
}

void DownloadPrefs::resetForTest() { slot().reset(); }

base::Task<> DownloadPrefs::load() {
  if (_loaded) co_return;
  // Set before the read, so later calls return at once and without notifying. With no storage the
  // defaults stay.
  _loaded = true;
  if (auto prefs = AppStorage::prefs()) {
    _wifiOnly = prefs->getBool(kWifiOnlyKey).value_or(false);
    _quality = prefs->getString(kQualityKey);
  }
  notify();
}

base::Task<> DownloadPrefs::rememberQuality(std::optional<std::string> quality) {
  co_await load();
  if (quality == _quality) co_return;
  _quality = quality;
  notify();
  if (auto prefs = AppStorage::prefs()) {
    if (quality)
      prefs->setString(kQualityKey, *quality);
    else
      prefs->remove(kQualityKey);
  }
}

}  // namespace bl
