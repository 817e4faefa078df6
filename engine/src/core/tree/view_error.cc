/*
 * Turns a caught exception into a report and a view that stands in for the failed one. failedView
 * packs the exception and its context into a ViewError, passes it through reportViewError to the
 * installed handler and then to the watch, and wraps it in an ErrorView, which builds a grey box.
 * The handler and the watch are process-wide, so setting either affects every view tree.
 */
#include "ui/view_error.h"

#include <cxxabi.h>

#include <cstdlib>
#include <utility>

#include "base/log/log.h"
#include "ui/element.h"
#include "ui/render_view.h"
#include "view_error_box.h"

namespace ui {

namespace {

void logViewError(const ViewError& e) {
  if (!e.silent) base::debugLog("ui", "view error: " + viewErrorText(e));
}

ViewErrorHandler& handler() {
  static ViewErrorHandler h = logViewError;
  return h;
}

// Starts empty, unlike handler(), so reportViewError has to test it before calling.
ViewErrorHandler& watch() {
  static ViewErrorHandler w;
  return w;
}

struct RenderErrorBox final : RenderBox {
  struct Props {
    bool operator==(const Props&) const = default;
  };
  explicit RenderErrorBox(const Props&) {}
  void setProps(const Props&) {}
  void performLayout() override { setSize(detail::errorBoxSize(constraints())); }
  void paint(PaintContext& cx, Offset offset) override { detail::paintErrorBox(cx.cr(), offset, size()); }
  bool hitTestSelf(Offset) override { return true; }
};

}  // namespace

// An empty h brings back logViewError, so handler() always holds something callable. The previous
// handler is returned so that a caller can put it back later.
ViewErrorHandler setViewErrorHandler(ViewErrorHandler h) {
  return std::exchange(handler(), h ? std::move(h) : ViewErrorHandler(logViewError));
}

void reportViewError(const ViewError& error) {
  // A copy: the handler may install another while it runs.
  const ViewErrorHandler h = handler();
  try {
    h(error);
  } catch (...) {
    base::debugLog("ui", "the view-error handler failed on: " + viewErrorText(error));
  }
  if (const ViewErrorHandler w = watch()) {
    try {
      w(error);
    } catch (...) {
    }
  }
}

// Climbs from e to the nearest view whose name is outside "ui::": a ui::Text under a ui::Column
// under app::Page gives "app::Page". If every name starts with "ui::", e's own is used.
std::string ownerName(const Element* e) {
  for (const Element* p = e; p; p = p->parent()) {
    std::string name = p->viewRef()->debugName();
    if (!name.starts_with("ui::")) return name;
  }
  return e ? e->viewRef()->debugName() : "the root";
}

std::string viewErrorText(const ViewError& e) {
  std::string what;
  try {
    // An exception_ptr can only be read by rethrowing it, and rethrowing a null one is undefined,
    // so an error without an exception leaves the text empty.
    if (e.error) std::rethrow_exception(e.error);
  } catch (const std::exception& x) {
    what = x.what();
  } catch (...) {
    what = "unknown error";
  }
  return e.context && !e.context->empty() ? *e.context + ": " + what : what;
}

Ref ErrorView::build(Context&) const {
  static const Ref box = make<RenderView<RenderErrorBox>>(RenderErrorBox::Props{});
  return box;
}

Ref failedView(std::string context, std::exception_ptr error) {
  ViewError details{.error = std::move(error), .context = std::move(context)};
  reportViewError(details);
  return make<ErrorView>(std::move(details));
}

namespace detail {

std::string typeName(const std::type_info& type) {
  int status = 0;
  // With no buffer passed in, the result is malloc'ed and must be freed here; on failure it is
  // null and the mangled name is returned.
  char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string out = status == 0 && name ? name : type.name();
  std::free(name);
  return out;
}

Size errorBoxSize(const Constraints& c) {
  return c.constrain({c.hasBoundedWidth() ? c.maxWidth : 200, c.hasBoundedHeight() ? c.maxHeight : 48});
}

void paintErrorBox(cairo_t* cr, Offset at, Size size) {
  cairo_save(cr);
  cairo_rectangle(cr, at.x, at.y, size.width, size.height);
  cairo_set_source_rgba(cr, 0.5, 0.5, 0.5, 0.25);
  cairo_fill(cr);
  cairo_restore(cr);
}

void setViewErrorWatch(ViewErrorHandler w) { watch() = std::move(w); }

}  // namespace detail

}  // namespace ui
