/*
 * Keeps a process-wide list of key handlers and offers each key to them in the order they were
 * added, until one returns true.
 */
#include "ui/input/key_handlers.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace ui {

namespace {

struct Entry {
  std::uint64_t id;
  // Shared with the snapshot in dispatchGlobalKey, so a handler that removes itself stays alive
  // until its call returns.
  std::shared_ptr<GlobalKeyHandler> handler;
};

std::vector<Entry>& handlers() {
  static std::vector<Entry> list;
  return list;
}

}  // namespace

base::Subscription addGlobalKeyHandler(GlobalKeyHandler handler) {
  static std::uint64_t next = 0;
  const std::uint64_t id = ++next;
  handlers().push_back({id, std::make_shared<GlobalKeyHandler>(std::move(handler))});
  // Removal goes by id because positions shift when other handlers leave.
  return base::Subscription([id] { std::erase_if(handlers(), [id](const Entry& e) { return e.id == id; }); });
}

bool dispatchGlobalKey(const KeyEvent& event, bool textFieldFocused) {
  // A snapshot: a handler may add or remove handlers while it runs.
  const std::vector<Entry> now = handlers();
  // A handler removed during this dispatch is skipped; one added during it first sees the next
  // key.
  for (const auto& e : now) {
    const bool stillThere =
        std::any_of(handlers().begin(), handlers().end(), [&](const Entry& h) { return h.id == e.id; });
    if (stillThere && (*e.handler)(event, textFieldFocused)) return true;
  }
  return false;
}

}  // namespace ui
