#pragma once
// The Stats tab's type, laid out and drawn once in the loop's idle turns while
// the Me screen shows another tab, then its cards' icons and its rings' track,
// so opening Stats finds its faces matched, its glyphs drawn and its icons and
// track rastered.
//
//   base::spawn(warmUpStatsTab(media.textScaleFactor, media.devicePixelRatio, AppColors::of(cx)));

#include "base/async/task.h"
#include "core/theme/app_colors.h"

namespace bl {

base::Task<void> warmUpStatsTab(double textScale, double pixelRatio, AppColors colors);

}  // namespace bl
