/*
 * Judges playback from readings the caller passes in and answers with an action for the caller to
 * carry out. The stall and picture monitors keep counters and one-time flags between ticks, so
 * each needs its own object per playback, while the error, sync and label functions depend on
 * their arguments alone. MpvRead and MpvHalt are the parts that touch the player itself.
 */
#include "features/player/data/playback_monitors.h"

#include <cmath>
#include <cstdio>

#include "core/utils/pattern.h"
#include "features/player/data/playback_env.h"
#include "platform/video/core.h"
#include "platform/video/mpv_library.h"
#include "platform/video/player.h"

namespace bl {

// To be called once the software retry is made; until then tick keeps answering retrySoftware
// rather than giveUp. The impossible last position makes the next reading count as movement, so
// the retry gets a full new period.
void StallMonitor::markSoftwareTried() {
  softwareTried = true;
  frozenSeconds = 0;
  lastPosition = -1000;
}

// Allows one reconnect, and a second need for it means the connection is lost. The allowance
// returns once the position is 60 s past the place of the reconnect: after one at 100'000, trouble
// at 150'000 is final, but a moving reading of 160'000 clears it.
StallAction StallMonitor::reconnectStep(std::int64_t position) {
  if (reconnected) return StallAction::lostConnection;
  reconnected = true;
  reconnectAt = position;
  return StallAction::reconnect;
}

// Each call adds 4 s to a counter, so it must be called every 4 s for the limits to hold. The
// checks run in order: paused, no duration, moving, waiting for data, and only then frozen.
StallAction StallMonitor::tick(std::int64_t bufferEnd, std::int64_t duration, bool playing, std::int64_t position,
                               bool isStream) {
  if (gaveUp) return StallAction::none;
  if (!playing) {
    frozenSeconds = bufferStuckSeconds = noDurationSeconds = 0;
    lastPosition = position;
    return StallAction::none;
  }
  if (duration <= 0) {
    frozenSeconds = 0;
    lastPosition = position;
    if (!isStream) return StallAction::none;
    noDurationSeconds += 4;
    // Reached on the twelfth tick, at 48 s. A local file without a duration never gets here.
    if (noDurationSeconds < 45) return StallAction::none;
    noDurationSeconds = 0;
    return reconnectStep(position);
  }
  noDurationSeconds = 0;
  if (position != lastPosition) {
    lastPosition = position;
    frozenSeconds = bufferStuckSeconds = 0;
    if (reconnected && position >= reconnectAt + 60'000) reconnected = false;
    return StallAction::none;
  }
  // The buffer ends less than 2 s ahead and more than 1 s before the end, so the network is to
  // blame and the frozen count is cleared. At 100'000 of 600'000, a buffer end of 101'500 is
  // waiting for data, while 110'000 points to decoding.
  if (isStream && bufferEnd < duration - 1000 && bufferEnd - position < 2000) {
    frozenSeconds = 0;
    // Any change in the buffer end restarts the wait. The tick that notes a new value counts
    // nothing, and eight unchanged ones after it (32 s) ask for a reconnect.
    if (bufferEnd == lastBuffer) {
      bufferStuckSeconds += 4;
      if (bufferStuckSeconds < 30) return StallAction::none;
      bufferStuckSeconds = 0;
      return reconnectStep(position);
    }
    lastBuffer = bufferEnd;
    bufferStuckSeconds = 0;
    return StallAction::none;
  }
  bufferStuckSeconds = 0;
  frozenSeconds += 4;
  // The third tick in a row without movement passes, at 12 s.
  if (frozenSeconds < 12) return StallAction::none;
  frozenSeconds = 0;
  if (!softwareTried) return StallAction::retrySoftware;
  gaveUp = true;
  return StallAction::giveUp;
}

namespace {
// Callers pass lowered text, so the parts must be written in lower case.
bool containsAny(const std::string& t, std::initializer_list<std::string_view> parts) {
  for (auto p : parts) {
    if (contains(t, p)) return true;
  }
  return false;
}
}  // namespace

bool mpvErrorLooksFatal(std::string_view text) {
  return containsAny(lowerText(text), {"failed to open", "cannot open file", "failed to recognize file format",
                                       "no video or audio streams selected", "not on whitelist"});
}

// Independent of the fatal check: one message can satisfy both, so the order in which a caller
// asks matters.
bool mpvErrorIsNetwork(std::string_view text) {
  std::string t = lowerText(text);
  return t.starts_with("tcp:") || containsAny(t, {"failed to resolve hostname", "connection timed out",
                                                  "connection refused", "network is unreachable"});
}

bool mpvErrorLooksLikeVideoDecoderFailure(std::string_view text) {
  return containsAny(lowerText(text),
                     {"could not open codec", "failed to initialize a decoder", "could not initialize video decoder"});
}

// Counts how far the position advances with no picture, not the time between calls. One sighting
// of a picture ends the watch for good.
PictureAction PictureMonitor::tick(bool decoderFailureSeen, bool picturePresent, bool playing, std::int64_t positionMs,
                                   bool softwareDecodeTried, bool softwareRenderOn, bool pausedByViewer,
                                   std::optional<int> decodedWidth) {
  if (pictureSeen || gaveUp) return PictureAction::none;
  if (picturePresent) {
    pictureSeen = true;
    return PictureAction::none;
  }
  if (!playing || pausedByViewer) {
    lastMs = positionMs;
    return PictureAction::none;
  }
  if (lastMs >= 0) {
    std::int64_t advance = positionMs - lastMs;
    // Steps back or over 30 s are taken as seeks and not counted: 10'000 to 14'000 adds 4000,
    // 14'000 to 200'000 adds nothing.
    if (advance > 0 && advance <= 30'000) blankMs += advance;
  }
  lastMs = positionMs;
  if (blankMs < (decoderFailureSeen ? 3000 : 8000)) return PictureAction::none;
  PictureAction action;
  // A decoded width means frames come out of the decoder, so drawing them is tried in software
  // first. Without one, or with that already on, decoding is the suspect.
  bool width = decodedWidth && *decodedWidth >= 1;
  if (width && !softwareRenderOn) {
    action = PictureAction::retrySoftwareRender;
  } else {
    action = softwareDecodeTried ? PictureAction::giveUp : PictureAction::retrySoftwareDecode;
  }
  // Each action is given out once. Going further depends on the caller passing the updated
  // software flags on later ticks.
  if (actionsTaken.contains(action)) return PictureAction::none;
  actionsTaken.insert(action);
  if (action == PictureAction::giveUp) gaveUp = true;
  return action;
}

namespace {
std::set<std::string>& reported() {
  static std::set<std::string> s;
  return s;
}
}  // namespace

// Describes a stream decoded in software, such as "hevc 10-bit 2160p". Other formats and 10-bit
// h264 give nothing, and an unknown height is left out.
std::optional<std::string> VideoDecoder::softwareDetail(std::string_view format, std::string_view hwdec, int height,
                                                        std::string_view pixelFormat) {
  if (hwdec != "no" || (format != "h264" && format != "hevc")) return std::nullopt;
  bool tenBit = contains(pixelFormat, "10");
  if (tenBit && format == "h264") return std::nullopt;
  std::string text(format);
  if (tenBit) text += " 10-bit";
  if (height > 0) text += " " + std::to_string(height) + "p";
  return text;
}

// The whole text is the key, so the same format at another height counts as new.
bool VideoDecoder::firstThisLaunch(const std::string& text) { return reported().insert(text).second; }
void VideoDecoder::_resetForTest() { reported().clear(); }

AvSyncDecision decideAvSync(bool buffering, bool playing, double correction, double measured) {
  if (!playing || buffering) return {};
  if (std::fabs(measured) < 0.08) return {};
  if (std::fabs(measured) >= 1) return {AvSyncAction::reseek, 0};
  // One step moves at most 0.25 s and the total stays within 1 s: a correction of 0.9 with 0.5
  // measured gives 1.0. Once at that bound, a further error the same way changes nothing and no
  // nudge is sent.
  double next = std::clamp(correction + std::clamp(measured, -0.25, 0.25), -1.0, 1.0);
  if (std::fabs(next - correction) < 0.01) return {};
  return {AvSyncAction::nudge, next};
}

std::optional<double> parseAvSync(std::string_view text) {
  if (text.empty()) return std::nullopt;
  auto v = parseDoubleText(trimView(text));
  // A NaN would fail every threshold comparison in decideAvSync and come out as a nudge by NaN.
  if (!v || !std::isfinite(*v)) return std::nullopt;
  return v;
}

// The buffer end can lie behind the position, which counts as nothing ahead. Readiness is full at
// 10 s, so 4 s gives 0.4.
double BufferSnapshot::ahead() const { return std::max<std::int64_t>(0, bufferEnd - position) / 1000.0; }
double BufferSnapshot::readiness() const { return std::clamp(ahead() / 10, 0.0, 1.0); }

std::optional<std::string> bufferBytesLabel(const BufferSnapshot& s, std::optional<std::int64_t> size) {
  if (!s.measured() || !size || *size < 1) return std::nullopt;
  // Assumes the bytes are spread evenly over the running time: 36 s ahead in an hour-long file of
  // 1024 MB is a share of 0.01, shown as 10.2 MB.
  double share = std::clamp(s.ahead() / (static_cast<double>(s.duration) / 1000), 0.0, 1.0);
  return trf("≈ {0} MB buffered", {fixedText(static_cast<double>(*size) * share / 1048576, 1)});
}

std::optional<std::string> bufferSpeedLabel(std::optional<double> speed) {
  if (!speed || !std::isfinite(*speed) || *speed <= 0) return std::nullopt;
  // Takes bytes per second: 1'572'864 reads 1.5 MB/s and 524'288 reads 512 KB/s.
  if (*speed >= 1048576) return fixedText(*speed / 1048576, 1) + " MB/s";
  return fixedText(*speed / 1024, 0) + " KB/s";
}

// Holds only a reference to the player, which must outlive the task. Any failure reads as no
// value.
base::Task<std::optional<std::string>> MpvRead::read(platform::video::Player& player, std::string name) {
  try {
    co_return co_await player.getProperty(std::move(name));
  } catch (...) {
    co_return std::nullopt;
  }
}

base::Task<> MpvHalt::now(platform::video::Player& player) {
  // The player's libmpv core is made when the player is; there is nothing further to wait for.
  const auto& core = player.core();
  if (!core || !core->handle) co_return;
  // Cleared before quitting, so the core does not call back into the player's code while it shuts
  // down. The quit command is only queued, and the task ends without waiting for it.
  platform::video::mpv().set_wakeup_callback(core->handle, nullptr, nullptr);
  const char* args[] = {"quit", nullptr};
  platform::video::mpv().command_async(core->handle, kReplyUserdata, args);
  co_return;
}

}  // namespace bl
