/*
 * Turns the raw facts of a download row into the texts it shows and leaves a label out when its
 * facts are missing. SpeedMeter supplies the speed: it compares byte counts taken at different
 * times and smooths the result, which then feeds the speed and time-left labels. TableColumns
 * picks the column set that fits the list's width.
 */
#include "features/download/screen/downloads_live.h"

#include <cmath>

#include "core/i18n/tr.h"
#include "core/utils/pattern.h"
#include "features/shell/update_card.h"

namespace bl {

bool RowFacts::faulted() const {
  return !retrying && (status == TransferStatus::failed || status == TransferStatus::canceled);
}

std::optional<std::string> RowFacts::speedLabel() const {
  // A transfer waiting to connect again has no speed, whatever it last measured.
  if (retrying || !speed || *speed <= 0 || status != TransferStatus::running) return std::nullopt;
  return updateBytes(std::llround(*speed)) + "/s";
}

// The bytes done are measured if known, else worked out from the percentage. With 90 seconds to go
// it says "2 min left", with 5400 "1.5 hr left"; from ten hours on the decimal is dropped.
std::optional<std::string> RowFacts::etaLabel() const {
  if (retrying || !expectedBytes || !speed || *speed <= 0 || status != TransferStatus::running) return std::nullopt;
  const double done =
      bytesDone ? static_cast<double>(*bytesDone) : progress * static_cast<double>(*expectedBytes) / 100;
  const double remaining = static_cast<double>(*expectedBytes) - done;
  if (remaining <= 0) return std::nullopt;
  const std::int64_t seconds = std::llround(remaining / *speed);
  if (seconds < 60) return trf("{0}s left", {seconds});
  if (seconds < 3600) return trf("{0} min left", {std::llround(seconds / 60.0)});
  const double hours = seconds / 3600.0;
  return trf("{0} hr left", {hours < 10 ? fixedText(hours, 1) : fixedText(hours, 0)});
}

std::optional<std::string> RowFacts::sizeLabel() const {
  if (!expectedBytes || *expectedBytes <= 0) return std::nullopt;
  if (status != TransferStatus::complete) {
    // Without a byte count, 50% of 4096 counts as 2048. At zero only the full size is shown.
    const std::int64_t done = bytesDone ? *bytesDone : std::llround(*expectedBytes * (progress / 100.0));
    if (done > 0) return updateBytes(done) + tr(" of ") + updateBytes(*expectedBytes);
  }
  return updateBytes(*expectedBytes);
}

std::string RowFacts::statusLabel() const {
  // A stage text, when set, replaces the label for any status.
  if (stage) return *stage;
  switch (status) {
    case TransferStatus::running:
      return std::to_string(progress) + "%";
    case TransferStatus::paused:
      return trf("Paused · {0}%", {progress});
    case TransferStatus::complete:
      return "";
    case TransferStatus::failed:
      return tr("Failed");
    case TransferStatus::canceled:
      return tr("Cancelled");
    default:
      return tr("Queued");
  }
}

// Minutes are rounded up: 60 s gives 1 min and 61 s gives 2. A time already past gives
// "Retrying…".
std::string retryLabel(std::int64_t dueMs, std::int64_t nowMs) {
  const std::int64_t s = (dueMs - nowMs) / 1000;
  if (s < 1) return tr("Retrying…");
  if (s < 60) return trf("Retrying in {0} s", {s});
  return trf("Retrying in {0} min", {(s + 59) / 60});
}

const TableColumns TableColumns::wide{128, 150, 160, 16};
const TableColumns TableColumns::compact{124, 112, 148, 10};

double TableColumns::nameOf(double width) const {
  // The line's insets, the tick column, the fixed columns, the action column,
  // five gaps, the name cell's lead-in, a compact thumbnail and the gap after it.
  return width - 16 - 24 - sizeWidth - progressWidth - speedWidth - 96 - 5 * gap - 20 - 48 - 10;
}

// The compact set takes up 648 units beside the name, so it needs a width of at least 768 to leave
// the name 120.
std::optional<TableColumns> TableColumns::forWidth(double width) {
  if (width >= 900) return wide;
  if (compact.nameOf(width) >= 120) return compact;
  return std::nullopt;
}

void SpeedMeter::sample(const std::string& id, std::int64_t bytes, std::int64_t nowMs) {
  auto previous = _samples.find(id);
  std::optional<Sample> before;
  if (previous != _samples.end()) before = previous->second;
  // Stored before the checks, so the next call measures from this sample even if this one yields
  // no rate.
  _samples[id] = Sample{nowMs, bytes};
  if (!before) return;
  const double seconds = static_cast<double>(nowMs - before->atMs) / 1000;
  // Short gaps give jumpy rates, and a count that has not grown gives none; the last speed then
  // stands.
  if (seconds < 0.4 || bytes <= before->bytes) return;
  const double rate = static_cast<double>(bytes - before->bytes) / seconds;
  auto stored = _speeds.find(id);
  // The first rate is taken as it is. Later ones are blended: 1000 stored and 2000 measured give
  // 1400.
  _speeds[id] = stored == _speeds.end() ? rate : 0.6 * stored->second + 0.4 * rate;
}

std::optional<double> SpeedMeter::speedOf(const std::string& id) const {
  auto it = _speeds.find(id);
  if (it == _speeds.end()) return std::nullopt;
  return it->second;
}

void SpeedMeter::forget(const std::string& id) {
  _samples.erase(id);
  _speeds.erase(id);
}

}  // namespace bl
