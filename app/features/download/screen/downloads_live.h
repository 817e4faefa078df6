#pragma once
// What one download row shows, worked out from the engine's facts: its labels
// (status, size, speed, time left), the retry countdown, the speed measured
// from the bytes on disk, and the table's column widths for a list width.

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "features/download/engine/transfer_task.h"

namespace bl {

struct RowFacts {
  TransferStatus status = TransferStatus::undefined;
  int progress = 0;
  std::optional<std::string> stage;
  bool retrying = false;
  std::optional<std::int64_t> expectedBytes;
  std::optional<std::int64_t> bytesDone;
  std::optional<double> speed;  // bytes per second

  // Failed or canceled and not about to be retried: drawn in the destructive colour.
  bool faulted() const;
  std::optional<std::string> speedLabel() const;
  std::optional<std::string> etaLabel() const;
  std::optional<std::string> sizeLabel() const;
  std::string statusLabel() const;
};

// "Retrying in 45 s", "Retrying in 2 min", "Retrying…".
std::string retryLabel(std::int64_t dueMs, std::int64_t nowMs);

struct TableColumns {
  double sizeWidth, progressWidth, speedWidth, gap;

  static const TableColumns wide;
  static const TableColumns compact;
  // The set for a usable list width; none when the list is too narrow for a table.
  static std::optional<TableColumns> forWidth(double width);
  // The width left for the name column.
  double nameOf(double width) const;
  bool operator==(const TableColumns&) const = default;
};

// The smoothed speed of each download from the byte counts measured on disk.
class SpeedMeter {
 public:
  void sample(const std::string& id, std::int64_t bytes, std::int64_t nowMs);
  std::optional<double> speedOf(const std::string& id) const;
  void forget(const std::string& id);

 private:
  struct Sample {
    std::int64_t atMs;
    std::int64_t bytes;
  };
  std::map<std::string, Sample> _samples;
  std::map<std::string, double> _speeds;
};

}  // namespace bl
