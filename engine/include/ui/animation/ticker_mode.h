#pragma once
// TickerMode: switches the tickers of a subtree off (hidden tabs, offstage
// pages). Their animations keep their time but stop asking for frames.
//
//   ui::TickerMode(index == current, page)

#include "ui/view.h"

namespace ui {

class TickerModeScope final : public InheritedView {
 public:
  TickerModeScope(bool enabled, Ref child) : InheritedView(std::move(child)), enabled(enabled) {}
  const bool enabled;
  bool updateShouldNotify(const InheritedView& old) const override {
    return static_cast<const TickerModeScope&>(old).enabled != enabled;
  }
};

// On only when every TickerMode above is on.
Ref TickerMode(bool enabled, Ref child);

// Whether tickers at cx may run; registers a dependency.
bool tickerModeOf(Context& cx);

}  // namespace ui
