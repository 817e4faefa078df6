#pragma once
// The edition's Home and Browse tabs, in place of the main edition's: the
// edition's own line-ups drawn with the home's views. Home: the header, the
// type tabs, the hero (still), the continue rail and the rows, each row marked
// for the row-tap statistic. Browse: the rows of the edition's catalogue.
// Both refresh by pull, F5 and Ctrl+R, and keep the dock's space free.

#include <memory>

#include "ui/view.h"

namespace bl {

class AmHomeScreen : public ui::StatefulView {
 public:
  AmHomeScreen() : StatefulView(ui::Key("screen-am-home")) {}
  std::unique_ptr<ui::StateBase> createState() const override;
};

class AmBrowseScreen : public ui::StatefulView {
 public:
  AmBrowseScreen() : StatefulView(ui::Key("screen-am-browse")) {}
  std::unique_ptr<ui::StateBase> createState() const override;
};

}  // namespace bl
