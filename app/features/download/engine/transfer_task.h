#pragma once
// How every part of the download engine sees one transfer: a task of the
// desktop transfer engine, or a queued item that has no transfer yet.

#include <cstdint>
#include <optional>
#include <string>

namespace bl {

// Stored as its position, from 0; keep the order.
enum class TransferStatus { undefined, enqueued, running, complete, failed, canceled, paused };

inline constexpr int kTransferStatusCount = 7;

// The stored code of a status, and the status of a stored code (none outside 0 to 6).
inline int transferStatusCode(TransferStatus s) { return static_cast<int>(s); }
inline std::optional<TransferStatus> transferStatusOf(std::int64_t code) {
  if (code < 0 || code >= kTransferStatusCount) return std::nullopt;
  return static_cast<TransferStatus>(code);
}

struct TransferTask {
  std::string id;
  TransferStatus status = TransferStatus::undefined;
  int progress = 0;  // percent, 0 to 100
  std::string url;
  std::optional<std::string> fileName;
  std::string folder;
  std::int64_t createdAt = 0;  // milliseconds since the epoch
  bool cellularAllowed = true;
};

}  // namespace bl
