#pragma once
// Views kept from one build to the next by name while what they show stays the same (their look:
// a text made of everything they show), so a change rebuilds only the controls it touches. A kept
// view's callbacks read what they act on when called, never a value of the build that made it.

#include <functional>
#include <string>
#include <unordered_map>
#include <utility>

#include "ui/view.h"

namespace bl {

class KeptViews {
 public:
  ui::Ref get(const std::string& name, const std::string& look, const std::function<ui::Ref()>& make) {
    auto& [was, view] = _views[name];
    if (!view || was != look) {
      was = look;
      view = make();
    }
    return view;
  }

 private:
  std::unordered_map<std::string, std::pair<std::string, ui::Ref>> _views;
};

}  // namespace bl
