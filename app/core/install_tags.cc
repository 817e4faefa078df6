/*
 * Settles one install tag for the whole process: load fills gTag and tag() hands it out, so it is
 * none until a load has found a valid tag.
 */
#include "core/install_tags.h"

#include <algorithm>

#include "core/storage/app_storage.h"
#include "platform/prefs/prefs.h"

namespace bl {

namespace {

constexpr std::string_view kSourceKey = "am:source";
std::optional<std::string> gTag;

}  // namespace

bool AppSource::isValid(std::string_view tag) {
  auto allowed = [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'; };
  return !tag.empty() && tag.size() <= 32 && tag.front() != '-' && std::all_of(tag.begin(), tag.end(), allowed);
}

base::Task<> AppSource::load(std::string_view builtIn) {
  try {
    auto prefs = AppStorage::prefs();
    if (isValid(builtIn)) {
      // Set before the store is touched, so a write that throws does not lose the tag.
      gTag = std::string(builtIn);
      // Writes only when the stored tag differs.
      if (prefs && prefs->getString(kSourceKey) != builtIn) prefs->setString(kSourceKey, builtIn);
      co_return;
    }
    if (!prefs) co_return;
    auto stored = prefs->getString(kSourceKey);
    // A malformed stored value clears the tag instead of keeping an earlier one.
    gTag = stored && isValid(*stored) ? stored : std::nullopt;
  } catch (const std::exception&) {
    // The tag stays as it was.
  }
}

const std::optional<std::string>& AppSource::tag() { return gTag; }

void AppSource::resetForTest() { gTag.reset(); }

base::Task<std::optional<std::string>> DeviceKey::load() { co_return std::nullopt; }

}  // namespace bl
