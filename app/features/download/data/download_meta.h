#pragma once
// DownloadMeta: what a downloaded file is (title, episode, source file, size,
// poster, subtitle languages), kept by download id under "download_meta".
// DownloadMetaStore reads the stored object afresh every time and edits it
// through one serial chain, so two writes never lose each other's changes.
//
//   co_await DownloadMetaStore::remember("q_1_2", meta);
//   co_await DownloadMetaStore::rekey("q_1_2", "dt_3_0");
//   auto all = DownloadMetaStore::all();

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "base/json/json.h"

namespace bl {

struct DownloadMeta {
  std::optional<std::int64_t> contentId;
  std::optional<std::string> title;
  bool isSeries = false;
  std::optional<std::string> seasonLabel;
  std::optional<std::string> episodeLabel;
  std::optional<std::string> posterUrl;
  std::optional<std::int64_t> sizeBytes;
  std::optional<std::int64_t> channelId;
  std::optional<std::int64_t> messageId;
  bool fast = false;
  std::optional<std::vector<std::string>> subtitleLanguages;

  // Lenient: absent keys give their defaults, numbers are truncated; a member of
  // another type is read as absent.
  static DownloadMeta fromJson(const base::Json& j);
  base::Json toJson() const;
  bool operator==(const DownloadMeta&) const = default;
};

class DownloadMetaStore {
 public:
  static constexpr const char* kKey = "download_meta";

  static std::map<std::string, DownloadMeta> all();
  static base::Task<> remember(std::string id, DownloadMeta meta);
  static base::Task<> forget(std::vector<std::string> ids);
  // Moves the record of oldId to newId (the given record instead, when there is one).
  static base::Task<> rekey(std::string oldId, std::string newId, std::optional<DownloadMeta> record = std::nullopt);
  // Completes when every write asked for so far has ended.
  static base::Task<> idle();
};

}  // namespace bl
