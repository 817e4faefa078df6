#pragma once
// A box that leaves the sizes and places of its children to a delegate; each
// child has an id the delegate names it by.
//
//   class Bar : public ui::MultiChildLayoutDelegate {
//     void performLayout(ui::MultiChildLayoutContext& cx, ui::Size size) const override {
//       ui::Size logo = cx.layoutChild("logo", ui::Constraints::loose(size));
//       cx.positionChild("logo", {0, (size.height - logo.height) / 2});
//     }
//   };
//   ui::CustomMultiChildLayout(std::make_shared<Bar>(), {{"logo", wordmark}, {"chips", chips}})

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ui/geometry.h"
#include "ui/render_box.h"
#include "ui/view.h"

namespace ui {

class MultiChildLayoutContext {
 public:
  virtual ~MultiChildLayoutContext() = default;
  virtual bool hasChild(const std::string& id) const = 0;
  // Lays the child out and answers its size; an unknown id is a programming error.
  virtual Size layoutChild(const std::string& id, const Constraints& constraints) = 0;
  virtual void positionChild(const std::string& id, Offset offset) = 0;
};

class MultiChildLayoutDelegate {
 public:
  virtual ~MultiChildLayoutDelegate() = default;
  // The box's own size (as big as allowed by default).
  virtual Size sizeFor(const Constraints& constraints) const;
  virtual void performLayout(MultiChildLayoutContext& cx, Size size) const = 0;
  // Whether a delegate that replaces `old` lays out again; `old` has this one's type.
  virtual bool shouldRelayout(const MultiChildLayoutDelegate& old) const { return true; }
};

Ref CustomMultiChildLayout(std::shared_ptr<const MultiChildLayoutDelegate> delegate,
                           std::vector<std::pair<std::string, Ref>> children);

}  // namespace ui
