#pragma once
// The card of one continue-watching entry: a 16:9 picture with the time left
// and a progress bar, the title line below. A tap resumes; a context menu
// (long press, right click) resumes, opens the details or removes the entry;
// on the desktop a close button shows while the pointer is over the card.

#include <functional>
#include <string>

#include "features/home/data/continue_item.h"
#include "ui/view.h"

namespace bl {

// The artwork address with its first "width=" parameter set to the width;
// an address without one is used as it is.
std::string sizedBackdrop(const std::string& address, int width);

struct ContinueCardOptions {
  ContinueItem item;
  double width = 320;
  std::function<void()> onTap;
  // The player is being opened for this title.
  bool opening = false;
  std::function<void()> onRemove;
  std::function<void()> onDetails;
};

class ContinueCard : public ui::StatelessView {
 public:
  explicit ContinueCard(ContinueCardOptions o, ui::Key key = {}) : StatelessView(std::move(key)), o(std::move(o)) {}
  const ContinueCardOptions o;
  ui::Ref build(ui::Context& cx) const override;
};

}  // namespace bl
