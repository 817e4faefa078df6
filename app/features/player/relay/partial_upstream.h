#pragma once
// PartialUpstream: where the partial-download relay fetches the bytes that are
// not on disk yet. Either the download's own store address (fixed, never
// renewed) or the address of a premium stream session claimed for the same
// file, renewed only when a fetch through it failed.
//
// Concurrent questions share one answer, so several misses of the player cause
// one renewal or claim. Once the service has definitely refused the file, every
// later question answers `refused`.

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "base/async/event.h"
#include "base/async/task.h"
#include "core/api/stream_api.h"

namespace bl {

struct UpstreamAnswer {
  enum class Kind { url, refused, offline };
  Kind kind = Kind::offline;
  std::string url;  // for `url`

  static UpstreamAnswer address(std::string u) { return {Kind::url, std::move(u)}; }
  static UpstreamAnswer refused() { return {Kind::refused, {}}; }
  static UpstreamAnswer offline() { return {Kind::offline, {}}; }
};

struct PartialUpstreamFile {
  std::int64_t channelId = 0;
  std::int64_t messageId = 0;
  std::optional<std::int64_t> contentId;
  std::string title;
  std::int64_t sizeBytes = 0;
  std::optional<std::string> fixedUrl;  // the store address of a store download
};

class PartialUpstream : public std::enable_shared_from_this<PartialUpstream> {
 public:
  // The close reason of the relay's sessions.
  static constexpr const char* kCloseReason = "partial-download";

  static std::shared_ptr<PartialUpstream> create(PartialUpstreamFile file);

  // An address to fetch from; `refresh` after the last one failed. While an
  // answer is being worked out, every caller gets that one.
  base::Task<UpstreamAnswer> url(bool refresh);
  // Forgets and releases the session; later questions answer `refused`.
  void close();
  bool closed() const { return _closed; }
  const PartialUpstreamFile& file() const { return _file; }

  // True when the service definitely refused: it answered with a status below
  // 500 that is not a passing one (401 signed-out, 408 time-out, 429 too many
  // requests are passing and asked again later).
  static bool answeredNo(std::exception_ptr error);

 private:
  explicit PartialUpstream(PartialUpstreamFile file) : _file(std::move(file)) {}
  base::Task<UpstreamAnswer> _ask(bool refresh);
  void _release(const std::string& sessionToken);

  struct Pending {
    base::Event done;
    UpstreamAnswer answer;
  };

  PartialUpstreamFile _file;
  std::optional<StreamSession> _session;
  std::shared_ptr<Pending> _pending;
  bool _closed = false;
  bool _refused = false;
};

}  // namespace bl
