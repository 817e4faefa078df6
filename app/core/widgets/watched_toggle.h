#pragma once
// The eye toggle of one episode: a plain icon in a row of text (bare) or a
// round badge over a picture. A pure view: the screen passes the state and the
// callback and rebuilds it when the marks change.
//
//   bl::WatchedToggle({.watched = marked, .onTap = [&] { toggle(ep); }, .bare = true})

#include <functional>
#include <string>

#include "ui/view.h"

namespace bl {

struct WatchedToggleOptions {
  bool watched = false;
  std::function<void()> onTap;
  // True: a plain icon in a row of text; false: a round badge over a picture.
  bool bare = false;
};

class WatchedToggleView : public ui::StatelessView {
 public:
  explicit WatchedToggleView(WatchedToggleOptions o) : options(std::move(o)) {}
  const WatchedToggleOptions options;
  ui::Ref build(ui::Context& cx) const override;
  // What assistive technology announces (a toggle button with its state).
  std::string semanticLabel() const;
  // The desktop tooltip.
  std::string tooltip() const;
};

ui::Ref WatchedToggle(WatchedToggleOptions o);

}  // namespace bl
