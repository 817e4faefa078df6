#pragma once
// The semantics tree: what assistive technology (a screen reader) is told about the interface.
//
//   ui::Semantics({.label = "Play", .role = ui::SemanticsRole::button}, playIcon)
//   ui::Semantics({.label = "Volume", .value = "40 percent", .increasedValue = "45 percent",
//                  .role = ui::SemanticsRole::slider, .actions = {.increase = up, .decrease = down}}, bar)
//   ui::MergeSemantics(row)      // the row is read as one node: its texts joined
//   ui::ExcludeSemantics(decor)  // nothing below is read
//   ui::Semantics({.container = true, .live = ui::SemanticsLive::polite}, status)  // told as it changes
//
// Render objects describe themselves (RenderBox::describeSemantics): text is read as its text, a
// gesture detector offers tap and long press, a tooltip names what it wraps, a scroll view is a
// scrollable list, a text field is editable text, a route is a page or a dialog with its title.
// Boxes that hide their children (offstage, invisible, covered routes) leave them out.
//
// The stage keeps the tree only while something listens (Stage::semantics()); it is brought up to
// date after each frame from the boxes that changed, so a still screen costs nothing.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "ui/geometry.h"
#include "ui/view.h"

namespace ui {

enum class SemanticsRole {
  none,
  text,
  button,
  toggleButton,
  checkBox,
  slider,
  textField,
  link,
  image,
  heading,
  tab,
  list,
  listItem,
  dialog,
  menu,
  menuItem,
  progress,
  page,
  alert,  // announced as it appears (snack bars)
};
const char* roleName(SemanticsRole role);

// A live region: what appears in it or changes its words is told to the reader while the focus is
// elsewhere, politely (when the reader is done speaking) or at once.
enum class SemanticsLive { off, polite, assertive };

// Tri-state flags: none means the state does not apply to the node.
struct SemanticsFlags {
  std::optional<bool> selected, checked, toggled, expanded;
  std::optional<bool> enabled;  // none: enabled
  bool focused = false;
  bool focusable = false;
  bool hidden = false;  // left out of the tree with its subtree
  bool operator==(const SemanticsFlags&) const = default;
};

struct SemanticsActions {
  std::function<void()> tap, longPress, increase, decrease, dismiss, focus;
  std::function<void(bool forward)> scroll;  // a page on (forward) or back
  bool any() const { return tap || longPress || increase || decrease || dismiss || focus || scroll; }
};

// The editable text of a text field (offsets in characters).
struct SemanticsText {
  std::string text;
  int selectionBase = 0, selectionExtent = 0;
  std::function<void(const std::string&)> setText;
  std::function<void(int base, int extent)> setSelection;
  bool operator==(const SemanticsText& o) const {
    return text == o.text && selectionBase == o.selectionBase && selectionExtent == o.selectionExtent;
  }
};

struct SemanticsOptions {
  std::string label;
  std::string value;
  std::string increasedValue, decreasedValue;
  std::string hint;
  std::string tooltip;
  SemanticsRole role = SemanticsRole::none;
  SemanticsFlags flags;
  SemanticsActions actions;
  // For sliders and progress: the number behind value (none: not a range).
  std::optional<double> current, minimum, maximum, step;
  std::optional<SemanticsText> editable;
  // Its descendants are read as part of it (their labels join its own when it has none).
  bool merge = false;
  // Its own node even when nothing else would make one (a group).
  bool container = false;
  SemanticsLive live = SemanticsLive::off;
};

// Annotates child with semantics.
Ref Semantics(SemanticsOptions o, Ref child);
// Nothing below is read.
Ref ExcludeSemantics(Ref child, bool excluding = true);
// child and its descendants are read as one node.
Ref MergeSemantics(Ref child);

// What one render object contributes; filled by RenderBox::describeSemantics.
struct SemanticsConfig : SemanticsOptions {
  bool excludeChildren = false;
  bool isEmpty() const;
  // Adds o's parts that this config does not have yet.
  void absorb(const SemanticsOptions& o);
};

}  // namespace ui
