#include "lazy_list.h"

#include "lazy_parts.h"
#include "ui/focus/focus.h"
#include "ui/input/input_hub.h"

namespace ui::detail {

bool LazyElement::focusIn(const BuiltMap& have) const {
  const FocusNode* f = _stage ? _stage->input().focus().primaryFocus() : nullptr;
  const Element* e = f ? f->element() : nullptr;
  while (e && e->parent() != this) e = e->parent();
  if (!e) return false;
  return std::any_of(have.begin(), have.end(), [e](const auto& b) { return b.first >= 0 && b.second.element.get() == e; });
}

bool LazyElement::notYetShown() const {
  return _box && _stage && buildsWhenIdle() && _stage->hasSurface() && !static_cast<RenderLazy*>(_box.get())->shown();
}

bool LazyElement::buildOneWaiting() {
  auto* box = static_cast<RenderLazy*>(_box.get());
  if (!_stage || !box || _waiting.empty()) {
    _idleQueued = false;
    return false;
  }
  const int i = nextWaiting();
  _waiting.erase(i);
  const auto k = std::size_t(std::find(_indices.begin(), _indices.end(), i) - _indices.begin());
  if (k < _indices.size()) {
    // The item takes its placeholder's place: the frame that follows moves nothing.
    const RenderBox* stood = boxAt(k);
    const Offset at = stood ? stood->parentData.offset : Offset{};
    // Laid out again, not repainted: the new item paints itself (where it is in view).
    box->relayout();
    _made[k] = itemMade(i);
    Ref view = itemView(_made[k]);
    _children[k] = updateChild(std::move(_children[k]), view);
    _views[k] = std::move(view);
    relink();
    _stage->flushRelinks();
    if (RenderBox* b = boxAt(k)) {
      b->parentData.offset = at;
      box->layOutBuilt(*b, i);
      // Its layer is painted in an idle turn too, where it lies in view or not.
      _stage->noteLeftUnpainted(*box);
    }
  }
  _idleQueued = !_waiting.empty();
  if (!_idleQueued) {
    _namesMoved = false;
    releaseWhenPainted();
  }
  return _idleQueued;
}

bool LazyElement::buildOneAhead() {
  auto* box = static_cast<RenderLazy*>(_box.get());
  // Where a layout is owed, it places what is built here anew before anything paints.
  const std::optional<int> count = typed().props.itemCount;
  for (Ahead* a : {&_ahead, &_behind}) {
    if (!count || a->index >= *count || (a->index >= 0 && isBuilt(a->index))) a->index = -1;
  }
  const bool behind = _behind.index >= 0 && (_towardHead || _ahead.index < 0);
  Ahead& a = behind ? _behind : _ahead;
  if (!_stage || !box || a.index < 0) {
    _aheadQueued = false;
    return false;
  }
  const int i = a.index;
  _leaving.erase(i);
  const auto k = std::size_t(std::upper_bound(_indices.begin(), _indices.end(), i) - _indices.begin());
  Ref made = itemMade(i);
  Ref view = itemView(made);
  _children.insert(_children.begin() + long(k), updateChild(nullptr, view));
  _views.insert(_views.begin() + long(k), std::move(view));
  _made.insert(_made.begin() + long(k), std::move(made));
  _indices.insert(_indices.begin() + long(k), i);
  // Named as those built in frames are, so the next layout keeps it.
  if (typed().itemKey) _keys.insert_or_assign(i, typed().itemKey(i));
  relink();
  _stage->flushRelinks();
  RenderBox* b = boxAt(k);
  const std::optional<double> next = b ? box->placeBuiltAhead(*b, i, a.pos, behind) : std::nullopt;
  a.index = next ? (behind ? i - 1 : i + 1) : -1;
  a.pos = next.value_or(0);
  _aheadQueued = _ahead.index >= 0 || _behind.index >= 0;
  return _aheadQueued;
}

bool LazyElement::dropOneLeaving() {
  // Held items stay mounted until the hold ends, which drops them again.
  if (holding()) {
    _leavingQueued = false;
    return false;
  }
  if (!_retired.empty() && _stage) {
    _retired.back()->unmount();
    _retired.pop_back();
    return true;
  }
  auto left = [&](int i) { return _leaving.contains(i) && (i < _range.first || i > _range.second); };
  auto k = std::size_t(std::find_if(_indices.begin(), _indices.end(), left) - _indices.begin());
  if (!_stage || k >= _indices.size()) {
    _leaving.clear();
    _leavingQueued = false;
    return false;
  }
  _leaving.erase(_indices[k]);
  _waiting.erase(_indices[k]);
  _keys.erase(_indices[k]);
  _children[k]->unmount();
  _children.erase(_children.begin() + long(k));
  _views.erase(_views.begin() + long(k));
  _made.erase(_made.begin() + long(k));
  _indices.erase(_indices.begin() + long(k));
  relink();
  _stage->flushRelinks();
  return true;
}

std::optional<std::pair<int, int>> LazyElement::movedByCount(int from, int delta) const {
  const LazyView& v = typed();
  if (!v.itemKey || !v.props.itemCount || from < 0) return std::nullopt;
  const int count = *v.props.itemCount;
  // A few of those in view are enough: a name that stayed is found among the first.
  int tried = 0;
  for (int i : _indices) {
    if (i < from) continue;
    if (++tried > 8) break;
    auto it = _keys.find(i);
    if (it == _keys.end() || it->second.empty()) continue;
    for (int d : {delta, 0}) {
      if (i + d >= 0 && i + d < count && v.itemKey(i + d) == it->second) return std::pair{i, d};
    }
  }
  return std::nullopt;
}

std::unique_ptr<Element> LazyView::createElement() const { return std::make_unique<LazyElement>(); }

Ref lazyViewport(LazyProps p, ItemBuilder builder, Ref header, Ref pinned, Ref placeholder, ItemKey itemKey) {
  return make<LazyView>(p, std::move(builder), std::move(header), std::move(pinned), std::move(placeholder),
                        std::move(itemKey));
}

}  // namespace ui::detail
