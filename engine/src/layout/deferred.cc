// Deferred: its child joins the tree a few frames after the view itself.
#include <memory>

#include "ui/element.h"
#include "ui/layout.h"
#include "ui/stage.h"

namespace ui {

namespace {

class DeferredView final : public StatefulView {
 public:
  DeferredView(DeferredOptions o, Ref child) : o(o), child(std::move(child)) {}
  const DeferredOptions o;
  const Ref child;
  std::unique_ptr<StateBase> createState() const override;
};

class DeferredState final : public State<DeferredView> {
 public:
  void initState() override {
    _stage = &context().stage();
    _left = view().o.frames;
    if (_left <= 0) return;
    // Frames are counted from the one that first shows this view.
    _stage->scheduler().addPostFrameCallback([alive = _alive] {
      if (*alive) (*alive)->wait();
    });
    _stage->requestFrame();
  }
  void dispose() override {
    *_alive = nullptr;
    if (_callback) _stage->scheduler().cancelFrameCallback(*_callback);
  }
  Ref build(Context&) override { return _left > 0 ? Nothing() : view().child; }

 private:
  // Each frame that starts counts one; the last one builds the child in that same frame.
  void wait() {
    _callback = _stage->scheduler().scheduleFrameCallback([this](std::int64_t) {
      _callback.reset();
      if (--_left > 0) {
        wait();
      } else {
        setState();
      }
    });
  }
  Stage* _stage = nullptr;
  std::shared_ptr<DeferredState*> _alive = std::make_shared<DeferredState*>(this);
  int _left = 0;
  std::optional<FrameCallbackId> _callback;
};

std::unique_ptr<StateBase> DeferredView::createState() const { return std::make_unique<DeferredState>(); }

}  // namespace

Ref Deferred(DeferredOptions o, Ref child) { return make<DeferredView>(o, std::move(child)); }

}  // namespace ui
