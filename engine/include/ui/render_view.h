#pragma once
// The one generic view for render objects. A render object type RO declares
//   struct Props { ...; bool operator==(const Props&) const = default; };
//   explicit RO(const Props&);  void setProps(const Props&);
// and a factory function returns ui::make<RenderView<RO>>(props, children).

#include <string>
#include <typeinfo>

#include "ui/element.h"

namespace ui {

template <typename RO>
class RenderView : public View {
 public:
  using Props = typename RO::Props;
  RenderView(Props props, Refs children = {}, Key key = {})
      : View(std::move(key)), props(std::move(props)), children(std::move(children)) {}

  const Props props;
  const Refs children;

  std::unique_ptr<Element> createElement() const override;
};

template <typename RO>
class RenderViewElement final : public RenderElement {
 public:
  using RenderElement::RenderElement;

 protected:
  const RenderView<RO>& typed() const { return static_cast<const RenderView<RO>&>(*_view); }
  std::unique_ptr<RenderBox> createRenderBox() override { return std::make_unique<RO>(typed().props); }
  void updateRenderBox(RenderBox& box) override { static_cast<RO&>(box).setProps(typed().props); }
  const Refs& childViews() const override { return typed().children; }
};

template <typename RO>
std::unique_ptr<Element> RenderView<RO>::createElement() const {
  return std::make_unique<RenderViewElement<RO>>();
}

// Helper for setters: assigns and reports whether the value changed.
template <typename T>
bool assignChanged(T& slot, const T& value) {
  if (slot == value) return false;
  slot = value;
  return true;
}

}  // namespace ui
