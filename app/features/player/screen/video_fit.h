#pragma once
// How the player fits the picture into the window: the fits the viewer cycles
// through, the box fit each asks for, the default fit of a small window, and
// the part of a frame that holds picture rather than black bars.

#include <optional>
#include <string>

#include "base/json/json.h"
#include "ui/geometry.h"
#include "ui/layout.h"

namespace bl {

// In the order the Fit button cycles them.
enum class VideoFit { best, fit, fill, stretch, wide, classic, cinema };

// The fractions of a frame that hold picture, each 0.2..1.0.
struct ActiveArea {
  double width = 1.0;
  double height = 1.0;
  bool operator==(const ActiveArea&) const = default;
};

std::string videoFitLabel(VideoFit fit);  // "Best Fit", "16:9", ...
std::optional<double> videoFitAspect(VideoFit fit);
VideoFit nextVideoFit(VideoFit fit);
// Best crops to fill when the window and the picture differ by at most 5 %.
ui::BoxFit boxFitFor(VideoFit fit, std::optional<double> windowAspect, std::optional<double> videoAspect);
// The second line of the fit flash (only Best has one).
std::optional<std::string> detailFor(VideoFit fit, ui::BoxFit box);

bool phoneFraming(ui::Size window);
VideoFit defaultVideoFit(bool phone, std::optional<double> windowAspect, std::optional<double> videoAspect,
                         ActiveArea active = {});
VideoFit nextPhoneFit(VideoFit fit);
// A measurement {"of": aspect measured, "w", "h"}; the whole frame unless it fits this video.
ActiveArea activeFor(const base::Json* measurement, std::optional<double> videoAspect);

}  // namespace bl
