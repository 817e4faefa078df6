// The views that annotate semantics and the rules for putting descriptions together.
#include "ui/semantics.h"

#include "ui/render_view.h"

namespace ui {

// Gives semantics roles their spoken names, combines two descriptions into one, and builds the
// views that attach a description to a child. Semantics, ExcludeSemantics and MergeSemantics all
// go through annotate, which wraps the child in a RenderSemanticsAnnotation holding shared,
// immutable options. When a description is gathered, that box passes its options to
// SemanticsConfig::absorb, which fills only what the config has left unset. A rebuild reaches
// setProps, which asks for a semantics update only if something a reader can perceive differs.
const char* roleName(SemanticsRole role) {
  switch (role) {
    case SemanticsRole::none:
      return "group";
    case SemanticsRole::text:
      return "text";
    case SemanticsRole::button:
      return "button";
    case SemanticsRole::toggleButton:
      return "toggle button";
    case SemanticsRole::checkBox:
      return "check box";
    case SemanticsRole::slider:
      return "slider";
    case SemanticsRole::textField:
      return "text field";
    case SemanticsRole::link:
      return "link";
    case SemanticsRole::image:
      return "image";
    case SemanticsRole::heading:
      return "heading";
    case SemanticsRole::tab:
      return "tab";
    case SemanticsRole::list:
      return "list";
    case SemanticsRole::listItem:
      return "list item";
    case SemanticsRole::dialog:
      return "dialog";
    case SemanticsRole::menu:
      return "menu";
    case SemanticsRole::menuItem:
      return "menu item";
    case SemanticsRole::progress:
      return "progress";
    case SemanticsRole::page:
      return "page";
    case SemanticsRole::alert:
      return "alert";
  }
  // Reached only by a value that matches no enumerator; without it such a value would run off the
  // end of the function.
  return "group";
}

namespace {

// Unset means testing false, so an optional that holds false or 0 counts as set and is kept.
template <typename T>
void fill(T& mine, const T& theirs) {
  if (!mine) mine = theirs;
}
// Strings have no test for false, so empty stands for unset here: an empty label can never replace
// or clear another.
void fill(std::string& mine, const std::string& theirs) {
  if (mine.empty()) mine = theirs;
}

}  // namespace

// excludeChildren is not consulted, so a config that does nothing but exclude its children still
// counts as empty.
bool SemanticsConfig::isEmpty() const {
  return label.empty() && value.empty() && increasedValue.empty() && decreasedValue.empty() && hint.empty() &&
         tooltip.empty() && role == SemanticsRole::none && flags == SemanticsFlags{} && !actions.any() && !current &&
         !editable && !merge && !container && live == SemanticsLive::off;
}

// What is already in the config wins, so the order of calls matters: a config labelled "Play" that
// absorbs the label "Email" and a hint keeps "Play" and gains the hint.
void SemanticsConfig::absorb(const SemanticsOptions& o) {
  fill(label, o.label);
  fill(value, o.value);
  fill(increasedValue, o.increasedValue);
  fill(decreasedValue, o.decreasedValue);
  fill(hint, o.hint);
  fill(tooltip, o.tooltip);
  if (role == SemanticsRole::none) role = o.role;
  fill(flags.selected, o.flags.selected);
  fill(flags.checked, o.flags.checked);
  fill(flags.toggled, o.flags.toggled);
  fill(flags.expanded, o.flags.expanded);
  fill(flags.enabled, o.flags.enabled);
  // These plain flags have no unset state, so they are or-ed: absorbing can turn one on but never
  // off.
  flags.focused = flags.focused || o.flags.focused;
  flags.focusable = flags.focusable || o.flags.focusable;
  flags.hidden = flags.hidden || o.flags.hidden;
  fill(actions.tap, o.actions.tap);
  fill(actions.longPress, o.actions.longPress);
  fill(actions.increase, o.actions.increase);
  fill(actions.decrease, o.actions.decrease);
  fill(actions.dismiss, o.actions.dismiss);
  fill(actions.focus, o.actions.focus);
  fill(actions.scroll, o.actions.scroll);
  fill(current, o.current);
  fill(minimum, o.minimum);
  fill(maximum, o.maximum);
  fill(step, o.step);
  fill(editable, o.editable);
  merge = merge || o.merge;
  container = container || o.container;
  // The first level other than off stays, even if the absorbed one is more urgent.
  if (live == SemanticsLive::off) live = o.live;
}

namespace {

struct RenderSemanticsAnnotation final : RenderBox {
  struct Props {
    std::shared_ptr<const SemanticsOptions> o;
    // Compares the options by address, so equal options allocated by two builds still differ here;
    // setProps then compares their contents.
    bool exclude = false;
    // Actions are closures made anew on each build: only what a reader hears counts as a change.
    bool operator==(const Props& x) const { return o == x.o && exclude == x.exclude; }
  };
  explicit RenderSemanticsAnnotation(const Props& p) : _p(p) {}
  bool paintsOnlyChildren() const override { return true; }
  void setProps(const Props& p) {
    // With options missing on either side the pointers decide, which keeps sameHeard from
    // dereferencing null: both null is no change, one null is a change.
    const bool heard = !_p.o || !p.o ? _p.o != p.o : !sameHeard(*_p.o, *p.o);
    const bool excludeChanged = _p.exclude != p.exclude;
    // Stored even when nothing heard changed, so later descriptions carry the newest closures
    // rather than those of an earlier build.
    _p = p;
    if (heard || excludeChanged) markNeedsSemanticsUpdate();
  }
  static bool sameHeard(const SemanticsOptions& a, const SemanticsOptions& b) {
    // Closures can't be compared, so only the presence of each action counts: a new tap handler in
    // place of an old one is no change, gaining or losing one is.
    auto acts = [](const SemanticsActions& x) {
      return std::tuple(bool(x.tap), bool(x.longPress), bool(x.increase), bool(x.decrease), bool(x.dismiss),
                        bool(x.focus), bool(x.scroll));
    };
    return a.label == b.label && a.value == b.value && a.increasedValue == b.increasedValue &&
           a.decreasedValue == b.decreasedValue && a.hint == b.hint && a.tooltip == b.tooltip && a.role == b.role &&
           a.flags == b.flags && acts(a.actions) == acts(b.actions) && a.current == b.current &&
           a.minimum == b.minimum && a.maximum == b.maximum && a.step == b.step && a.editable == b.editable &&
           a.merge == b.merge && a.container == b.container && a.live == b.live;
  }
  void describeSemantics(SemanticsConfig& c) const override {
    // Options are null when the box comes from ExcludeSemantics.
    if (_p.o) c.absorb(*_p.o);
    c.excludeChildren = c.excludeChildren || _p.exclude;
  }
  Props _p;
};

Ref annotate(std::shared_ptr<const SemanticsOptions> o, bool exclude, Ref child) {
  Refs children;
  if (child) children.push_back(std::move(child));
  return make<RenderView<RenderSemanticsAnnotation>>(RenderSemanticsAnnotation::Props{std::move(o), exclude},
                                                     std::move(children));
}

}  // namespace

Ref Semantics(SemanticsOptions o, Ref child) {
  return annotate(std::make_shared<const SemanticsOptions>(std::move(o)), false, std::move(child));
}

// With excluding false the box is still made, but adds nothing to the description.
Ref ExcludeSemantics(Ref child, bool excluding) { return annotate(nullptr, excluding, std::move(child)); }

Ref MergeSemantics(Ref child) { return Semantics({.merge = true}, std::move(child)); }

}  // namespace ui
