#include "base/observe/slot.h"

#include <algorithm>

namespace base {

namespace {

// Slots are made during static initialisation: the list must exist before the first.
std::vector<SlotBase*>& registry() {
  static auto* slots = new std::vector<SlotBase*>();
  return *slots;
}

}  // namespace

SlotBase::SlotBase(std::string name) : _name(std::move(name)) { registry().push_back(this); }

SlotBase::~SlotBase() { std::erase(registry(), this); }

std::vector<const SlotBase*> SlotBase::all() { return {registry().begin(), registry().end()}; }

std::vector<std::string> SlotBase::emptyNames() {
  std::vector<std::string> names;
  for (const SlotBase* s : registry())
    if (!s->filled()) names.push_back(s->name());
  std::sort(names.begin(), names.end());
  return names;
}

void SlotBase::resetAll() {
  for (SlotBase* s : registry()) s->reset();
}

}  // namespace base
