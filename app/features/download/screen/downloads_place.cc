/*
 * Keeps a list steady while its tasks are replaced or reordered under it. Incoming tasks are
 * sorted back into the places already shown, with a LiveIdOf function translating an old id to the
 * one that replaced it. DownloadRowPlaces tracks the rows present, the row and stop last focused
 * and the row at the top, so that focus can be put back and a start row found after a rebuild.
 */
#include "features/download/screen/downloads_place.h"

#include <algorithm>

#include "ui/focus/focus.h"
#include "ui/stage.h"

namespace bl {

std::vector<TransferTask> keepShownOrder(std::vector<TransferTask> incoming, const std::vector<TransferTask>& shown,
                                         const LiveIdOf& liveIdOf) {
  std::map<std::string, std::size_t> place;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    // Both ids point to the same place, so a task is recognised before and after its id changes.
    // emplace keeps the first place if an id comes up twice.
    place.emplace(shown[i].id, i);
    place.emplace(liveIdOf(shown[i].id), i);
  }
  auto rank = [&](const TransferTask& t) -> long {
    auto it = place.find(t.id);
    // Unknown tasks rank before index 0 and go to the top, in their incoming order. With a, b
    // shown and b, a, n incoming, the result is n, a, b.
    return it == place.end() ? -1 : static_cast<long>(it->second);
  };
  std::stable_sort(incoming.begin(), incoming.end(),
                   [&](const TransferTask& a, const TransferTask& b) { return rank(a) < rank(b); });
  return incoming;
}

// Pairs shown tasks that vanished during a reissue with unknown incoming ids, both in list order.
// If a, b are shown, b is being reissued and a, x arrive, b is taken to live on as x. A
// replacement that liveIdOf already knows is not guessed at.
LiveIdOf followingReissues(const std::vector<TransferTask>& incoming, const std::vector<TransferTask>& shown,
                           const std::set<std::string>& reissuing, LiveIdOf liveIdOf) {
  std::set<std::string> known, present;
  for (const TransferTask& t : shown) {
    known.insert(t.id);
    known.insert(liveIdOf(t.id));
  }
  std::vector<std::string> fresh;
  for (const TransferTask& t : incoming) {
    present.insert(t.id);
    if (!known.contains(t.id)) fresh.push_back(t.id);
  }
  std::map<std::string, std::string> guessed;
  std::size_t next = 0;
  for (const TransferTask& t : shown) {
    if (next == fresh.size()) break;
    if (reissuing.contains(t.id) && !present.contains(t.id) && liveIdOf(t.id) == t.id) guessed[t.id] = fresh[next++];
  }
  return [guessed = std::move(guessed), liveIdOf = std::move(liveIdOf)](const std::string& id) {
    auto it = guessed.find(id);
    return it != guessed.end() ? it->second : liveIdOf(id);
  };
}

std::string downloadRowId(const DownloadRowSpec& row) {
  if (auto* flat = std::get_if<DownloadFlatSpec>(&row)) return flat->task.id;
  if (auto* child = std::get_if<DownloadChildSpec>(&row)) return child->task.id;
  const DownloadGroup& g = std::get<DownloadHeaderSpec>(row).group;
  return "group:" + std::to_string(g.contentId.value_or(-1)) + g.title;
}

void DownloadRowPlaces::remove(const std::string& id, ui::FocusNode* node) {
  // The node is compared because a new row may have registered under the same id before the old
  // one leaves; its entry must stay.
  if (auto it = _rows.find(id); it != _rows.end() && it->second == node) _rows.erase(it);
}

void DownloadRowPlaces::add(const std::string& id, ui::FocusNode* node, ui::FocusManager& focus) {
  _rows[id] = node;
  // One listener serves all rows of a manager, so later rows only register themselves.
  if (_manager == &focus) return;
  _manager = &focus;
  // Notes the row the focus is on and which of its stops.
  _focusChanges = focus.changes().listen([this] {
    // If no row has the focus, the last noted row and stop are kept, which is what restoreFocus
    // relies on.
    for (const auto& [rowId, row] : _rows) {
      if (!row->hasFocus()) continue;
      const std::vector<ui::FocusNode*> stops = _manager->traversalOrder(*row);
      const auto at = std::find(stops.begin(), stops.end(), _manager->primaryFocus());
      _focused = rowId;
      _stop = at == stops.end() ? 0 : static_cast<std::size_t>(at - stops.begin());
      return;
    }
  });
}

void DownloadRowPlaces::restoreFocus(ui::FocusManager& focus, ui::FrameScheduler& frames, LiveIdOf liveIdOf) {
  if (_focused.empty()) return;
  const std::string was = _focused;
  // Waits for the frame so that rebuilt rows can register. It gives up if something holds the
  // focus by then or another row was noted meanwhile.
  frames.addPostFrameCallback([this, alive = _alive.guard(), &focus, was, liveIdOf = std::move(liveIdOf)] {
    if (!alive || focus.primaryFocus() || _focused != was) return;
    auto row = _rows.find(liveIdOf(was));
    if (row == _rows.end()) return;
    const std::vector<ui::FocusNode*> now = focus.traversalOrder(*row->second);
    // The new row may have fewer stops, so the old position is limited to the last one.
    if (!now.empty()) now[std::min(_stop, now.size() - 1)]->requestFocus();
  });
}

void DownloadRowPlaces::scrolled(ui::FrameScheduler& frames, std::function<double()> top) {
  // Many scroll events before a frame lead to one measurement.
  if (_measuring) return;
  _measuring = true;
  frames.addPostFrameCallback([this, alive = _alive.guard(), top = std::move(top)] {
    if (!alive) return;
    _measuring = false;
    const double y = top();
    std::optional<double> best;
    for (const auto& [id, node] : _rows) {
      const std::optional<ui::Rect> r = node->rect();
      // Looks for the highest row reaching more than one unit below the top edge. With the edge at
      // 100, a row ending at 101 is passed over.
      if (!r || r->bottom() <= y + 1 || (best && r->y >= *best)) continue;
      best = r->y;
      _top = id;
    }
  });
}

std::size_t DownloadRowPlaces::startIndex(const std::vector<DownloadRowSpec>& rows) const {
  auto focused = _rows.find(_focused);
  // The noted row counts only while it really has the focus; otherwise the top row is used, and
  // index 0 if that is not in the list.
  const std::string& start = focused != _rows.end() && focused->second->hasFocus() ? _focused : _top;
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (downloadRowId(rows[i]) == start) return i;
  return 0;
}

}  // namespace bl
