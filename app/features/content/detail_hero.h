#pragma once
// The head of a title's page: the backdrop, the trailer pill that opens the
// trailer's watch page in the browser, the stage frame of the desktop layout
// and the title block over or below the picture.

#include <optional>
#include <string>

#include "base/observe/value.h"
#include "features/content/data/content_detail.h"
#include "features/content/detail_actions.h"
#include "ui/view.h"

namespace bl {

// The watch page of a trailer on the video site.
std::string trailerWatchUrl(const std::string& videoId);

// The backdrop at the window's pixel width, a placeholder box while loading and on failure.
ui::Ref DetailBackdrop(std::string url);

class DetailHero : public ui::StatefulView {
 public:
  DetailHero(ContentDetail detail, base::Value<int>* streamTaps, ui::Key key = {})
      : StatefulView(std::move(key)), detail(std::move(detail)), streamTaps(streamTaps) {}
  const ContentDetail detail;
  // Raised by the page at every playback start; an embedded trailer would close then.
  base::Value<int>* const streamTaps;
  std::unique_ptr<ui::StateBase> createState() const override;
};

// The hero's key: a different trailer gets a fresh hero.
ui::Key heroKey(const ContentDetail& detail);

// The stage of the desktop layout: the background filling it, scrims at both edges,
// the lede at its foot; at least minHeight tall.
ui::Ref HeroStage(double minHeight, ui::Ref background, ui::Ref lede);

// The title, plot and meta row; below the picture also the action block (actions given).
ui::Ref HeroLede(ContentDetail detail, std::optional<ActionInputs> actions);
// The action block alone, at most 576 wide on the desktop layout.
ui::Ref LedeActions(ContentDetail detail, ActionInputs actions);

}  // namespace bl
