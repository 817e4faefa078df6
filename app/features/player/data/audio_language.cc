/*
 * Turns audio language codes into a display line, and keeps two kinds of choice in the local
 * preference store: one for the viewer and one per title. The viewer's choice sits under a key
 * that depends on the edition, and only outside the Amharic edition is it sent to the account.
 * Reads pass stored text through canonicalLanguage. Errors from the store or the network are
 * swallowed, so callers see no choice instead of an exception.
 */
#include "features/player/data/audio_language.h"

#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "core/api/api_client.h"
#include "core/utils/pattern.h"
#include "features/content/data/download_file.h"
#include "features/player/data/playback_env.h"

namespace bl {

std::optional<std::string> audioSummary(const std::vector<std::string>& codes, const AudioTags& tags) {
  if (!codes.empty()) {
    std::vector<std::string> names;
    // A code without a display name is shown in capitals, so no code drops out of the line.
    for (const auto& c : codes) names.push_back(languageName(c).value_or(upperText(c)));
    return joinText(names, " · ");
  }
  if (tags.dual) return tr("Dual audio");
  if (tags.multi) return tr("Multi audio");
  return std::nullopt;
}

// ---- the viewer's audio language ----

namespace {
constexpr std::string_view kPlaybackPrefsPath = "/api/me/playback-prefs";
}

std::string AudioLanguagePrefs::_key() {
  return amharicEdition() ? "am.player.audio.preferred" : "player.audio.preferred";
}

base::Task<std::optional<std::string>> AudioLanguagePrefs::load() {
  try {
    auto store = co_await openPrefs();
    std::optional<std::string> stored = store ? store->getString(_key()) : std::nullopt;
    // Nothing stored means Amharic in this edition, so a cleared choice needs its own value,
    // "none", to differ from a viewer who has not chosen.
    if (!stored && amharicEdition()) co_return "amh";
    if (stored && *stored == "none") co_return std::nullopt;
    if (!stored) co_return std::nullopt;
    co_return canonicalLanguage(*stored);
  } catch (...) {
    co_return std::nullopt;
  }
}

base::Task<> AudioLanguagePrefs::save(std::optional<std::string> code, bool push) {
  try {
    auto store = co_await openPrefs();
    if (store) {
      if (code) {
        store->setString(_key(), *code);
      } else if (amharicEdition()) {
        store->setString("am.player.audio.preferred", "none");
      } else {
        store->remove("player.audio.preferred");
      }
    }
  } catch (...) {
  }
  // The PUT runs detached, so the caller waits only for the local write; it is sent even when that
  // write failed.
  if (push && !amharicEdition()) base::spawn(_push(code));
}

base::Task<> AudioLanguagePrefs::adopt(base::Json value) {
  if (!value.is_string() || amharicEdition()) co_return;
  // push is false because the value came from the service and must not be sent back to it.
  co_await save(canonicalLanguage(value.get<std::string>()), false);
}

base::Task<> AudioLanguagePrefs::pushSaved() {
  if (amharicEdition()) co_return;
  auto code = co_await load();
  if (code) co_await _push(code);
}

base::Task<> AudioLanguagePrefs::_push(std::optional<std::string> code) {
  try {
    base::Json body = base::Json::object();
    body["audioLanguage"] = code.value_or(std::string());
    co_await api().putJson(std::string(kPlaybackPrefsPath), std::move(body));
  } catch (...) {
  }
}

base::Task<std::optional<std::string>> AudioTitleMemory::load(std::int64_t contentId) {
  try {
    auto store = co_await openPrefs();
    if (!store) co_return std::nullopt;
    auto v = store->getString("player.audio.title." + std::to_string(contentId));
    if (!v) co_return std::nullopt;
    co_return canonicalLanguage(*v);
  } catch (...) {
    co_return std::nullopt;
  }
}

base::Task<> AudioTitleMemory::save(std::int64_t contentId, std::string code) {
  try {
    auto store = co_await openPrefs();
    if (store) store->setString("player.audio.title." + std::to_string(contentId), code);
  } catch (...) {
  }
}

}  // namespace bl
