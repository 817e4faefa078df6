// The Tester's semantics finders: what a screen reader would find and do.
#include <stdexcept>

#include "ui/tester.h"

namespace ui {

namespace {

// A query without a role accepts every role. The name must be equal unless containing is set:
// "Save" then also finds "Save as".
bool matches(const SemanticsNode& n, const SemanticsQuery& q) {
  if (q.role && n.data.role != *q.role) return false;
  if (q.containing) return n.name().find(q.name) != std::string::npos;
  return n.name() == q.name;
}

// Parents come before their children. The search goes on below a match, so a matching node inside
// another counts as a second one, which makes semanticsOne throw.
void collect(const SemanticsNode& n, const SemanticsQuery& q, std::vector<const SemanticsNode*>& out) {
  if (matches(n, q)) out.push_back(&n);
  for (const SemanticsNode* c : n.children) collect(*c, q, out);
}

std::string describe(const SemanticsQuery& q) {
  return std::string(q.role ? roleName(*q.role) : "node") + (q.containing ? " containing \"" : " \"") + q.name + "\"";
}

}  // namespace

std::vector<const SemanticsNode*> Tester::semanticsAll(const SemanticsQuery& q) {
  std::vector<const SemanticsNode*> out;
  semantics().settle();  // a reader looking for it asks for every list's rows
  // A tree without a root gives an empty result. The pointers lead to the tree's own nodes, not to
  // copies.
  if (const SemanticsNode* root = semantics().root()) collect(*root, q, out);
  return out;
}

const SemanticsNode& Tester::semanticsOne(const SemanticsQuery& q) {
  auto all = semanticsAll(q);
  if (all.size() != 1) {
    throw std::logic_error("ui::Tester::semanticsOne: " + describe(q) + " found " + std::to_string(all.size()) +
                           " nodes in\n" + dumpSemantics());
  }
  return *all.front();
}

bool Tester::perform(const SemanticsQuery& q, SemanticsAction action) {
  // semanticsOne throws before any action runs unless exactly one node matches. The result is
  // taken before the pump, so it tells of the action and not of the frame.
  const bool done = semantics().perform(semanticsOne(q).id, action);
  pump();
  return done;
}

}  // namespace ui
