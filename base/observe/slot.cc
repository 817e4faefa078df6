/*
 * Keeps the process-wide list of live slots, which each slot joins in its constructor and leaves
 * in its destructor, and builds the listings from it. Listings are made afresh on each call by
 * asking the slots themselves, so they show the fills of that moment. A fill over a live one that
 * does not say it overrides ends in secondFill, which passes a report to the installed handler or,
 * without one, to the debug log. The mutex guards that handler alone, not the list.
 */
#include "base/observe/slot.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <string_view>
#include <utility>

#include "base/log/log.h"

namespace base {

namespace {

// Slots are made during static initialisation: the list must exist before the first.
std::vector<SlotBase*>& registry() {
  // Never deleted, so slots destroyed during program exit can still remove themselves.
  static auto* slots = new std::vector<SlotBase*>();
  return *slots;
}

std::mutex& handlerMutex() {
  static auto* m = new std::mutex();
  return *m;
}

SlotBase::SecondFillHandler& handler() {
  static auto* h = new SlotBase::SecondFillHandler();
  return *h;
}

std::vector<const SlotBase*> sortedByName() {
  std::vector<const SlotBase*> slots(registry().begin(), registry().end());
  std::sort(slots.begin(), slots.end(), [](const SlotBase* a, const SlotBase* b) { return a->name() < b->name(); });
  return slots;
}

}  // namespace

std::string fillSite(const std::source_location& at) {
  std::string_view file = at.file_name();
#ifdef BL_SOURCE_DIR
  constexpr std::string_view root = BL_SOURCE_DIR "/";
  if (file.starts_with(root)) file.remove_prefix(root.size());
#endif
  // The build compiles the tree's files by paths relative to its folder.
  while (file.starts_with("../")) file.remove_prefix(3);
  return std::string(file) + ":" + std::to_string(at.line());
}

SlotBase::SlotBase(std::string name, SlotKind kind) : _name(std::move(name)), _kind(std::move(kind)) {
  registry().push_back(this);
}

SlotBase::~SlotBase() { std::erase(registry(), this); }

std::vector<const SlotBase*> SlotBase::all() { return {registry().begin(), registry().end()}; }

std::string SlotBase::listAll() {
  std::string out;
  for (const SlotBase* s : sortedByName()) {
    const std::string at = s->filledAt();
    out += s->name() + " -> " + (at.empty() ? "stand-in" : at) + "\n";
  }
  return out;
}

std::string SlotBase::waitingList() {
  std::map<std::string, std::string> groups;
  // Taking slots in name order leaves each group's lines sorted; the map sorts the groups.
  for (const SlotBase* s : sortedByName()) {
    if (s->kind().role != SlotRole::waiting) continue;
    const std::string at = s->filledAt();
    groups[s->kind().subsystem] += "  " + s->name() + (at.empty() ? "" : " -> " + at) + "\n";
  }
  std::string out;
  for (const auto& [subsystem, lines] : groups) out += subsystem + ":\n" + lines;
  return out;
}

std::vector<std::string> SlotBase::emptyNames() {
  std::vector<std::string> names;
  for (const SlotBase* s : registry())
    if (!s->filled()) names.push_back(s->name());
  std::sort(names.begin(), names.end());
  return names;
}

void SlotBase::resetAll() {
  // Each reset also advances the slot's generation, so older subscriptions dropped later empty
  // nothing.
  for (SlotBase* s : registry()) s->reset();
}

SlotBase::SecondFillHandler SlotBase::setSecondFillHandler(SecondFillHandler h) {
  std::lock_guard lock(handlerMutex());
  return std::exchange(handler(), std::move(h));
}

void SlotBase::secondFill(const std::source_location& first, const std::source_location& second) const {
  const std::string report =
      _name + " filled at " + fillSite(second) + " over its live fill at " + fillSite(first) + " (the second wins)";
  SecondFillHandler h;
  {
    // Copied under the lock and called outside it, so a handler may itself set another handler.
    std::lock_guard lock(handlerMutex());
    h = handler();
  }
  if (h) {
    h(report);
    return;
  }
  debugLog("slots", report);
}

}  // namespace base
