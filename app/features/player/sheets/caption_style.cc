/*
 * Loads and saves the caption look through the preference store, and does the arithmetic for
 * delays and panel width. Loading reads four keys; the helpers throw on a value of the wrong kind,
 * and load() turns any such error into the complete default style. Delays are counted in whole
 * tenths of a second, both for the text and for the steps.
 */
#include "features/player/sheets/caption_style.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "features/player/data/playback_env.h"
#include "ui/media.h"

namespace bl {
namespace {

// These names are shared by load() and save(); changing one leaves values stored under the old
// name unread.
constexpr const char* kSize = "player.subtitle.size";
constexpr const char* kBackground = "player.subtitle.bg";
constexpr const char* kLift = "player.subtitle.lift";
constexpr const char* kColour = "player.subtitle.color";

// A stored value of another kind is a failure, as a missing one is not.
double storedReal(const PrefsStore& store, const char* key, double fallback, double lo, double hi) {
  if (!store.containsKey(key)) return fallback;
  auto v = store.getDouble(key);
  if (!v) throw std::runtime_error(std::string("not a number: ") + key);
  return std::clamp(*v, lo, hi);
}

ui::Color storedColour(const PrefsStore& store) {
  if (!store.containsKey(kColour)) return kDefaultSubtitleStyle.color;
  auto v = store.getInt(kColour);
  if (!v) throw std::runtime_error("not an integer: player.subtitle.color");
  // Only palette colours are accepted, compared as the 64-bit integers that save() writes.
  for (const auto& c : kCaptionPalette)
    if (static_cast<std::int64_t>(c.color.argb) == *v) return c.color;
  return kDefaultSubtitleStyle.color;
}

}  // namespace

// Fields left empty in r keep their value. Nothing is clamped here.
SubtitleStyle SubtitleStyle::copyWith(Replace r) const {
  SubtitleStyle out = *this;
  if (r.fontSize) out.fontSize = *r.fontSize;
  if (r.backgroundOpacity) out.backgroundOpacity = *r.backgroundOpacity;
  if (r.lift) out.lift = *r.lift;
  if (r.color) out.color = *r.color;
  return out;
}

base::Task<SubtitleStyle> SubtitleStylePrefs::load() {
  try {
    auto opening = openPrefs();
    std::shared_ptr<PrefsStore> store = co_await opening;
    if (!store) co_return kDefaultSubtitleStyle;
    // Built in one expression, so a throw from any field leaves no half-read style behind.
    co_return SubtitleStyle{.fontSize = storedReal(*store, kSize, 34, 16, 52),
                            .backgroundOpacity = storedReal(*store, kBackground, 0.7, 0, 1),
                            .lift = storedReal(*store, kLift, 0, 0, 180),
                            .color = storedColour(*store)};
  } catch (const std::exception&) {
  }
  co_return kDefaultSubtitleStyle;
}

base::Task<> SubtitleStylePrefs::save(SubtitleStyle style) {
  try {
    auto opening = openPrefs();
    std::shared_ptr<PrefsStore> store = co_await opening;
    if (!store) co_return;
    // Written as given; limits are applied when loading.
    store->setDouble(kSize, style.fontSize);
    store->setDouble(kBackground, style.backgroundOpacity);
    store->setDouble(kLift, style.lift);
    store->setInt(kColour, static_cast<std::int64_t>(style.color.argb));
  } catch (const std::exception&) {
  }
}

std::string timingDelayLabel(double seconds) {
  // Rounding comes before the sign is chosen, so -0.04 gives "0.0s" and not "-0.0s". Halves go
  // away from zero: -1.25 becomes -13 tenths, "-1.3s".
  const long n = std::lround(seconds * 10);
  char buf[32];
  // The sign is printed apart from the digits because -3 tenths has a whole part of 0, which would
  // lose it.
  std::snprintf(buf, sizeof buf, "%s%ld.%lds", n > 0 ? "+" : n < 0 ? "-" : "", std::labs(n) / 10, std::labs(n) % 10);
  return buf;
}

double steppedDelay(double seconds, int step) {
  // Working in whole tenths puts every result on the grid and stops drift over many steps: 0.26
  // with +1 is 3 + 1 tenths, 0.4.
  const long n = std::lround(seconds * 10) + step;
  return std::clamp(static_cast<double>(n) / 10, -10.0, 10.0);
}

// The floor of 264 holds up to a window width of 792; beyond that a third is wider.
double TracksPanelMetrics::maxWidthFor(double windowWidth) { return std::max(windowWidth / 3, 264.0); }
double TracksPanelMetrics::maxWidthOf(ui::Context& cx) { return maxWidthFor(ui::MediaQuery::of(cx).size.width); }

}  // namespace bl
