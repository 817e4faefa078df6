#pragma once
// Where the viewer is in the Downloads list. A resumed or retried download comes
// back under a new id at the head of the engine's list; it keeps the place of
// the one it replaces, so the row under the pointer stays the one aimed at. A
// re-read or a switch between the table and the cards gives the focus back to
// the same stop of the same row, and a switch starts the new list at the row
// that was at the top.

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/async/alive.h"
#include "base/observe/subscription.h"
#include "features/download/engine/transfer_task.h"
#include "features/download/screen/downloads_model.h"

namespace ui {
class FocusNode;
class FocusManager;
class FrameScheduler;
}  // namespace ui

namespace bl {

using LiveIdOf = std::function<std::string(const std::string&)>;

// The incoming tasks (newest first) with each one that replaces a shown task in that task's
// place; tasks new to the list stay first, in their own order.
std::vector<TransferTask> keepShownOrder(std::vector<TransferTask> incoming, const std::vector<TransferTask>& shown,
                                         const LiveIdOf& liveIdOf);

// liveIdOf, and for a shown task being resumed or retried whose new id is not known yet (the
// engine's list can have it first), the newest task new to the list.
LiveIdOf followingReissues(const std::vector<TransferTask>& incoming, const std::vector<TransferTask>& shown,
                           const std::set<std::string>& reissuing, LiveIdOf liveIdOf);

// What names a row across re-reads: its task's id, or its group's.
std::string downloadRowId(const DownloadRowSpec& row);

class DownloadRowPlaces {
 public:
  // The rows on screen register their focus node while they are mounted.
  void add(const std::string& id, ui::FocusNode* node, ui::FocusManager& focus);
  void remove(const std::string& id, ui::FocusNode* node);
  // After the next frame, when nothing holds the focus (its row was built anew), the stop the
  // focus was last on goes to the same stop of the row now under liveIdOf(its id).
  void restoreFocus(ui::FocusManager& focus, ui::FrameScheduler& frames, LiveIdOf liveIdOf);
  // After the frame that moved the list, notes the first row whose box reaches below `top()`
  // (window coordinates).
  void scrolled(ui::FrameScheduler& frames, std::function<double()> top);
  // Where a list made afresh starts, as an index of rows: the row holding the focus, else the
  // row at the top when the list last moved (0 when unknown).
  std::size_t startIndex(const std::vector<DownloadRowSpec>& rows) const;

 private:
  std::map<std::string, ui::FocusNode*> _rows;
  std::string _focused;
  std::size_t _stop = 0;  // of the focused row's stops
  std::string _top;
  bool _measuring = false;
  ui::FocusManager* _manager = nullptr;
  base::Subscription _focusChanges;
  base::AliveFlag _alive;
};

}  // namespace bl
