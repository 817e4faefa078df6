/*
 * Works out how a picture is laid into a window from the chosen fit and the aspect ratios of both.
 * A measurement of the black bars goes through activeFor into an ActiveArea, which defaultVideoFit
 * uses to judge the picture without its bars. boxFitFor then turns a fit into a box fit, and
 * detailFor words that result. Aspects may be unknown, and each function that takes them has an
 * answer for that case.
 */
#include "features/player/screen/video_fit.h"

#include <algorithm>
#include <cmath>

namespace bl {

namespace {

// False for an absent, zero, negative or NaN value; mismatch relies on this before it divides.
bool positive(std::optional<double> v) { return v && *v > 0; }

// Relative difference, the same in either order: 16:9 against 16:10 is 1 - 1.6 / 1.778 = 0.1.
double mismatch(double a, double b) { return 1 - std::min(a, b) / std::max(a, b); }

double fraction(const base::Json& m, const char* key) {
  const auto it = m.find(key);
  if (it == m.end() || !it->is_number()) return 1.0;
  const double v = it->get<double>();
  // Zero or less means no usable measurement, so the whole side counts; 0.05 is raised to 0.2 and
  // 1.4 lowered to 1.
  return v > 0 ? std::clamp(v, 0.2, 1.0) : 1.0;
}

}  // namespace

std::string videoFitLabel(VideoFit fit) {
  switch (fit) {
    case VideoFit::best:
      return "Best Fit";
    case VideoFit::fit:
      return "Fit";
    case VideoFit::fill:
      return "Fill";
    case VideoFit::stretch:
      return "Stretch";
    case VideoFit::wide:
      return "16:9";
    case VideoFit::classic:
      return "4:3";
    case VideoFit::cinema:
      return "21:9";
  }
  return "";
}

std::optional<double> videoFitAspect(VideoFit fit) {
  switch (fit) {
    case VideoFit::wide:
      return 16.0 / 9.0;
    case VideoFit::classic:
      return 4.0 / 3.0;
    case VideoFit::cinema:
      return 7.0 / 3.0;
    default:
      return std::nullopt;
  }
}

VideoFit nextVideoFit(VideoFit fit) {
  // Steps by enum value, so the enumerators must stay consecutive with cinema last.
  return fit == VideoFit::cinema ? VideoFit::best : static_cast<VideoFit>(static_cast<int>(fit) + 1);
}

ui::BoxFit boxFitFor(VideoFit fit, std::optional<double> windowAspect, std::optional<double> videoAspect) {
  switch (fit) {
    case VideoFit::fill:
      return ui::BoxFit::cover;
    case VideoFit::stretch:
      return ui::BoxFit::fill;
    case VideoFit::best:
      if (!positive(windowAspect) || !positive(videoAspect)) return ui::BoxFit::contain;
      // In a 16:9 window a 1.85 picture differs by 0.039 and is cropped to fill; a 2.39 one
      // differs by 0.256 and stays whole.
      return mismatch(*windowAspect, *videoAspect) <= 0.05 ? ui::BoxFit::cover : ui::BoxFit::contain;
    default:
      return ui::BoxFit::contain;
  }
}

std::optional<std::string> detailFor(VideoFit fit, ui::BoxFit box) {
  if (fit != VideoFit::best) return std::nullopt;
  return box == ui::BoxFit::cover ? "Filling the screen" : "Whole frame, nothing cropped";
}

// The shorter side decides, so turning the device does not change the answer.
bool phoneFraming(ui::Size window) { return std::min(window.width, window.height) < 600; }

VideoFit defaultVideoFit(bool phone, std::optional<double> windowAspect, std::optional<double> videoAspect,
                         ActiveArea active) {
  if (!phone) return VideoFit::best;
  if (!positive(windowAspect) || !positive(videoAspect)) return VideoFit::fill;
  // A 16:9 frame with an active width of 0.75 holds a 4:3 picture. In a 2.17 window that differs
  // by 0.38 and gives fit, where the full frame, at 0.18, would give fill.
  const double picture = *videoAspect * active.width / active.height;
  // The bound lies a hair above 0.2 so that rounding cannot tip a difference of exactly 20 % over
  // it.
  return mismatch(picture, *windowAspect) > 0.200000001 ? VideoFit::fit : VideoFit::fill;
}

VideoFit nextPhoneFit(VideoFit fit) {
  switch (fit) {
    case VideoFit::fill:
      return VideoFit::fit;
    case VideoFit::fit:
      return VideoFit::stretch;
    // Fits outside this three-step cycle enter it at fill.
    default:
      return VideoFit::fill;
  }
}

ActiveArea activeFor(const base::Json* m, std::optional<double> videoAspect) {
  if (!m || !m->is_object() || !positive(videoAspect)) return {};
  const auto of = m->find("of");
  if (of == m->end() || !of->is_number() || !(of->get<double>() > 0)) return {};
  // Measured at 1.78, the values serve a 1.80 video (1 % off) but not a 1.85 one (4 % off).
  if (std::abs(*videoAspect / of->get<double>() - 1) > 0.03) return {};
  return {fraction(*m, "w"), fraction(*m, "h")};
}

}  // namespace bl
