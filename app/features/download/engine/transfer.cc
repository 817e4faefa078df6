/*
 * Fetches one file over HTTP into a partial file and moves it to its final name, retrying until
 * the file is complete, the task fails or it is aborted. The loop makes one attempt at a time: ask
 * for the bytes after the partial file's end, judge the answer, write the body, check the length,
 * file it away. The length on disk is the sole resume state. Exceptions steer the loop, their type
 * deciding between another attempt and failure. The task record is shared with the host, which is
 * asked to store and announce the changes made here.
 */
#include "features/download/engine/transfer.h"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <functional>
#include <limits>
#include <regex>
#include <system_error>
#include <utility>

#include "base/async/clock.h"
#include "base/log/log.h"
#include "core/i18n/tr.h"
#include "core/storage/app_storage.h"
#include "core/telemetry/qoe_fault.h"
#include "features/download/engine/desktop_download_engine.h"

namespace bl {
namespace {

constexpr std::int64_t kConnectMs = 20'000;
constexpr std::int64_t kNoByteMs = 30'000;
constexpr std::int64_t kSlowWindowMs = 45'000;
constexpr std::int64_t kTickMs = 1'000;
constexpr std::int64_t kOfflineGiveUpMs = 30 * 60'000;
constexpr double kCollapseShare = 0.15;
constexpr double kSlowRate = 524'288;
constexpr std::int64_t kPoorGrowthBytes = 1 << 20;
constexpr int kPoorStreakLimit = 6;
constexpr std::int64_t kReconnectMs[] = {2'000, 5'000, 10'000, 20'000, 30'000};
constexpr std::size_t kChunkBytes = 1 << 20;
// Left free on the download folder's disk when a body comes with no size to stop at.
constexpr std::int64_t kKeepFreeBytes = 64 << 20;

// A folder that cannot be measured counts as having unlimited room, so the download goes ahead and
// a full disk shows up as a failed write instead. With 100 MiB free the answer is 36 MiB; with 64
// MiB or less it is 0.
std::int64_t diskRoom(const std::filesystem::path& dir) {
  struct statvfs fs {};
  if (::statvfs(dir.c_str(), &fs) != 0) return std::numeric_limits<std::int64_t>::max();
  const auto free = static_cast<std::int64_t>(fs.f_bavail) * static_cast<std::int64_t>(fs.f_frsize);
  return std::max<std::int64_t>(0, free - kKeepFreeBytes);
}

std::function<std::int64_t(const std::filesystem::path&)>& roomProbe() {
  static std::function<std::int64_t(const std::filesystem::path&)> probe = diskRoom;
  return probe;
}

// Rethrowing recovers the stored exception's type. TransferRecycled passes as a TransferBroken;
// TransferWrongSize and disk errors do not pass. A refused status also arrives as HttpError and
// yields true, so the caller has to look at the refusal first.
bool retriable(const std::exception_ptr& e) {
  try {
    std::rethrow_exception(e);
  } catch (const platform::HttpError&) {
    return true;
  } catch (const TransferBroken&) {
    return true;
  } catch (...) {
    return false;
  }
}

std::string describe(const std::exception_ptr& e) {
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& x) {
    return x.what();
  } catch (...) {
    return "unknown error";
  }
}

// Closes a file descriptor when the scope ends, unless it was closed by hand.
struct FileHandle {
  int fd = -1;
  ~FileHandle() {
    if (fd >= 0) ::close(fd);
  }
  void closeOrThrow(const std::filesystem::path& file) {
    // The descriptor is given up before the result is known, so the destructor cannot close it
    // again. A failed close is an error because it may be the first report of lost writes.
    int rc = ::close(std::exchange(fd, -1));
    if (rc != 0) throw std::system_error(errno, std::generic_category(), "cannot close " + file.string());
  }
};

void writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw std::system_error(errno, std::generic_category(), "cannot write the download");
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// The whole number in the first group of pattern matched against the header; none otherwise.
std::optional<std::int64_t> headerNumber(const platform::Response& response, std::string_view name,
                                         const std::regex& pattern) {
  auto value = response.header(name);
  std::smatch m;
  if (!value || !std::regex_match(*value, m, pattern)) return std::nullopt;
  const std::string digits = m[1].str();
  // Eighteen digits fit in 64 bits, so stoll cannot overflow; a longer number counts as no header.
  if (digits.empty() || digits.size() > 18) return std::nullopt;
  return std::stoll(digits);
}

}  // namespace

struct Transfer::Attempt {
  std::int64_t offset = 0;
  std::optional<std::int64_t> contentLength;
  // Offset plus body length, or 0 when the length is unknown, which switches progress off.
  std::int64_t expectedTotal = 0;
  std::int64_t received = 0;
  // The most body bytes this attempt may write.
  std::int64_t limit = 0;
  std::int64_t clockStart = 0;
  TransferWatchdog watchdog;
  std::optional<std::string> recycled;

  std::int64_t elapsed() const { return base::clock().nowMs() - clockStart; }
};

TransferRecycled::TransferRecycled(const std::string& reason)
    : TransferBroken(trf("connection replaced: {0}", {reason})) {}

Transfer::Transfer(std::shared_ptr<DesktopTask> task, std::shared_ptr<TransferHost> host)
    : _task(std::move(task)), _host(std::move(host)) {}

void Transfer::start() { base::spawn(run()); }

void Transfer::abort() {
  // Set before the connections are cut, so the code woken by the cut already sees it and ends
  // without a retry. A wait between attempts is not cut short; the loop sees the flag when it is
  // over.
  _aborted = true;
  if (_client) _client->abortAll();
}

void Transfer::closeClient() {
  if (_client) _client->abortAll();
}

base::Task<void> Transfer::run() {
  // Keeps the object alive across the waits even if its owner lets go; it must therefore be held
  // by a shared_ptr from the start.
  auto self = shared_from_this();
  Refusal refusal;
  int streak = 0;
  std::optional<std::int64_t> offlineSince;
  std::optional<std::string> failure;
  auto folder = co_await AppStorage::ensure(_task->dir);
  if (!folder) failure = tr("download folder unavailable");
  while (!failure && !_aborted) {
    const std::int64_t before = fileLength(_task->partFile());
    _answered = false;
    std::exception_ptr error;
    try {
      co_await attempt(refusal);
      break;
    } catch (...) {
      // A catch block cannot contain co_await, so the error is kept and handled after it.
      error = std::current_exception();
    }
    if (_aborted || refusal.status || !retriable(error)) {
      failure = describe(error);
      break;
    }
    const std::int64_t now = base::clock().nowMs();
    if (_answered) {
      offlineSince.reset();
    } else if (!offlineSince) {
      offlineSince = now;
    }
    // The growth is negative when the partial file was deleted or truncated, which counts as poor
    // too; one attempt that adds 1 MiB or more clears the streak.
    streak = fileLength(_task->partFile()) - before < kPoorGrowthBytes ? streak + 1 : 0;
    // While the server answers, the seventh poor attempt in a row ends the task. When the latest
    // attempt got no answer, it also takes 30 minutes since the first unanswered one, so a short
    // network outage does not fail the download.
    if (streak > kPoorStreakLimit && (_answered || (offlineSince && now - *offlineSince >= kOfflineGiveUpMs))) {
      failure = describe(error);
      break;
    }
    base::debugLog("download", _task->name + " reconnecting: " + logSafe(describe(error)));
    if (!std::exchange(_task->reconnecting, true)) _host->emitTask(*_task);
    // A streak of 0 or 1 waits 2 s, 2 waits 5 s, and 5 or more waits 30 s.
    co_await base::delay(kReconnectMs[std::clamp(streak - 1, 0, 4)]);
  }
  _task->reconnecting = false;
  if (failure) co_await fail(*failure, refusal);
  closeClient();
  _host->transferEnded(_task->id, this);
}

base::Task<void> Transfer::fail(const std::string& error, const Refusal& refusal) {
  if (_aborted) {
    // A canceled task loses its partial file; after another kind of abort it stays, ready to be
    // resumed.
    if (_task->status == TransferStatus::canceled) deleteQuietly(_task->partFile());
    co_return;
  }
  base::debugLog("download", _task->name + " failed: " + logSafe(error));
  _task->status = TransferStatus::failed;
  _task->refused = refusal.status;
  try {
    co_await _host->persist();
  } catch (const std::exception& e) {
    base::debugLog("download", "task list not written: " + logSafe(e.what()));
  }
  _host->emitTask(*_task, refusal.retryAfterMs);
}

base::Task<void> Transfer::attempt(Refusal& refusal) {
  closeClient();
  platform::ClientOptions options;
  options.userAgent = kTransferUserAgent;
  // Offsets and lengths count the bytes as sent, so a decompressed body could not be resumed or
  // checked.
  options.decompress = false;
  options.limits = {.connectMs = kConnectMs, .headMs = kConnectMs};
  _client = std::make_unique<platform::HttpClient>(options);

  const std::filesystem::path part = _task->partFile();
  Attempt at;
  at.offset = fileLength(part);
  platform::Request request;
  request.url = _task->url;
  request.limits = options.limits;
  request.chunkBytes = kChunkBytes;
  if (at.offset > 0) request.range = platform::ByteRange{.start = at.offset};
  platform::Response response = co_await _client->send(request);
  _answered = true;
  const bool wasReconnecting = std::exchange(_task->reconnecting, false);
  const int status = response.status();

  if (at.offset > 0 && status == 416 && completeLength(response) == at.offset) {
    co_await response.drain();
    co_await finish();
    co_return;
  }
  // Has to come before the open below, since O_TRUNC would wipe the partial file even for an
  // answer that is then rejected.
  const bool ranged = judge(response, at, refusal);
  if (_task->status != TransferStatus::running) {
    _task->status = TransferStatus::running;
    co_await _host->persist();
    _host->emitTask(*_task);
  } else if (wasReconnecting) {
    _host->emitTask(*_task);
  }
  // An abort during persist must not go on to create or truncate the partial file.
  if (_aborted) co_return;

  FileHandle file{::open(part.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (ranged ? O_APPEND : O_TRUNC), 0644)};
  if (file.fd < 0) throw std::system_error(errno, std::generic_category(), "cannot open " + part.string());
  co_await receive(response, at, file.fd);
  file.closeOrThrow(part);

  if (_aborted) {
    if (_task->status == TransferStatus::canceled) deleteQuietly(part);
    co_return;
  }
  if (at.contentLength && at.received != *at.contentLength) {
    throw TransferBroken("download truncated at " + std::to_string(at.received) + " of " +
                         std::to_string(*at.contentLength) + " bytes");
  }
  co_await finish();
}

// Whether the answer continues the ".part" (a range from its end) or replaces
// it (the whole file); throws for every answer that is neither.
bool Transfer::judge(platform::Response& response, Attempt& at, Refusal& refusal) {
  const int status = response.status();
  // A 206 that was not asked for is refused like an error status, and a 200 to a range request
  // means the whole file is coming.
  const bool ranged = at.offset > 0 && status == 206;
  if (!ranged) {
    if (status != 200) {
      refusal = {status, retryAfterOf(response)};
      throw platform::HttpError(platform::HttpFailure::malformed, "download responded " + std::to_string(status),
                                status);
    }
    at.offset = 0;
  }
  if (ranged && rangeStart(response) != at.offset) {
    // Bytes from another place than asked would corrupt the file: start over.
    response.close();
    deleteQuietly(_task->partFile());
    throw TransferBroken("download range did not begin at " + std::to_string(at.offset));
  }
  if (auto declared = response.contentLength(); declared && *declared >= 1) at.contentLength = declared;
  at.expectedTotal = at.contentLength ? at.offset + *at.contentLength : 0;
  if (_task->expectedBytes && at.contentLength && at.expectedTotal != *_task->expectedBytes) {
    // Not the file (an error page, another version): keep what the ".part" holds.
    response.close();
    throw TransferBroken("download answered " + std::to_string(at.expectedTotal) + " bytes instead of " +
                         std::to_string(*_task->expectedBytes));
  }
  return ranged;
}

// A body with no length of its own stops at the size the record expects, or
// else at the room the download folder's disk has left.
void Transfer::setLimit(Attempt& at) const {
  if (at.contentLength) {
    at.limit = *at.contentLength;
  } else if (_task->expectedBytes) {
    // With 1,000 bytes expected and 400 held, 600 may follow; a file already at or past its size
    // gets 0.
    at.limit = std::max<std::int64_t>(0, *_task->expectedBytes - at.offset);
  } else {
    at.limit = roomProbe()(_task->dir);
  }
}

void Transfer::overrun(const Attempt& at) const {
  if (_task->expectedBytes) {
    // Never the file: what was written goes, and the task fails without retrying.
    deleteQuietly(_task->partFile());
    _task->progress = 0;
    throw TransferWrongSize("download went past its " + std::to_string(*_task->expectedBytes) + " bytes");
  }
  throw std::runtime_error(
      trf("not enough free space in the download folder after {0} bytes", {std::to_string(at.offset + at.received)}));
}

base::Task<void> Transfer::receive(platform::Response& response, Attempt& at, int fd) {
  setLimit(at);
  // Starts with the body, so the wait for the response head does not count as silence.
  at.clockStart = base::clock().nowMs();
  base::Timer watchdog = base::Timer::periodic(kTickMs, [&at, &response] {
    if (at.recycled) return;
    // The reason is stored before the close, so that the handler below can report the broken read
    // as a recycle.
    at.recycled = at.watchdog.tick(at.elapsed());
    if (at.recycled) response.close();
  });
  try {
    while (std::optional<std::string> chunk = co_await response.next()) {
      if (_aborted) {
        response.close();
        co_return;
      }
      // Tested before writing, so no byte past the limit reaches the disk.
      if (at.received + static_cast<std::int64_t>(chunk->size()) > at.limit) {
        response.close();
        overrun(at);
      }
      writeAll(fd, *chunk);
      const auto n = static_cast<std::int64_t>(chunk->size());
      at.received += n;
      at.watchdog.received(n, at.elapsed());
      if (at.expectedTotal > 0) {
        int percent =
            static_cast<int>(std::clamp<std::int64_t>((at.offset + at.received) * 100 / at.expectedTotal, 0, 100));
        // Announces whole percents, not chunks; resumed bytes count, so 400 held plus 100 received
        // of 1,000 is 50.
        if (percent != _task->progress) {
          _task->progress = percent;
          _host->emitTask(*_task);
        }
      }
    }
  } catch (const platform::HttpError&) {
    if (_aborted) co_return;
    if (at.recycled) throw TransferRecycled(*at.recycled);
    throw;
  }
}

void TransferWatchdog::received(std::int64_t bytes, std::int64_t atMs) {
  _windowBytes += bytes;
  _lastChunk = atMs;
}

std::optional<std::string> TransferWatchdog::tick(std::int64_t atMs) {
  if (atMs - _lastChunk >= kNoByteMs) return trf("no bytes for {0} ms", {atMs - _lastChunk});
  if (atMs - _windowStart < kSlowWindowMs) return std::nullopt;
  const double rate = static_cast<double>(_windowBytes) * 1000.0 / static_cast<double>(atMs - _windowStart);
  ++_windows;
  // The first window only sets the best rate. After a best of 4,000,000 B/s the share is 600,000:
  // a window at 550,000 is kept because it is above 524,288, while one at 500,000 has the
  // connection replaced.
  if (_windows >= 2 && rate < kCollapseShare * _bestRate && rate < kSlowRate) {
    return trf("slowed to {0} B/s from a best of {1} B/s", {std::llround(rate), std::llround(_bestRate)});
  }
  _bestRate = std::max(_bestRate, rate);
  _windowStart = atMs;
  _windowBytes = 0;
  return std::nullopt;
}

base::Task<void> Transfer::finish() {
  const std::filesystem::path part = _task->partFile();
  // Catches a body that declared no length and so passed the truncation check. Deleting matters,
  // as the next start would otherwise resume from a file of the wrong size.
  if (_task->expectedBytes && fileLength(part) != *_task->expectedBytes) {
    const std::int64_t length = fileLength(part);
    deleteQuietly(part);
    _task->progress = 0;
    throw TransferWrongSize("download ended at " + std::to_string(length) + " bytes instead of " +
                            std::to_string(*_task->expectedBytes));
  }
  co_await DesktopDownloadEngine::fileAway(part, _task->targetFile());
  // Set only once fileAway has returned, so a failed move does not leave the task marked complete.
  _task->status = TransferStatus::complete;
  _task->progress = 100;
  co_await _host->persist();
  _host->emitTask(*_task);
}

std::optional<std::int64_t> completeLength(const platform::Response& response) {
  static const std::regex pattern(R"(^\s*bytes\s+\*/(\d+)\s*$)");
  return headerNumber(response, "content-range", pattern);
}

std::optional<std::int64_t> rangeStart(const platform::Response& response) {
  static const std::regex pattern(R"(^\s*bytes\s+(\d+)-\d+/(?:\d+|\*)\s*$)");
  return headerNumber(response, "content-range", pattern);
}

std::optional<std::int64_t> retryAfterOf(const platform::Response& response) {
  static const std::regex pattern(R"(^\s*(\d+)\s*$)");
  auto seconds = headerNumber(response, "retry-after", pattern);
  if (!seconds) return std::nullopt;
  return *seconds * 1000;
}

std::string logSafe(std::string_view error) { return QoeFault::scrub(error); }

void setDiskRoomForTest(std::function<std::int64_t(const std::filesystem::path&)> probe) {
  roomProbe() = probe ? std::move(probe) : diskRoom;
}

}  // namespace bl
