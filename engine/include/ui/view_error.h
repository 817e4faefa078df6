#pragma once
// A view that fails is contained where it fails: a build that throws shows an ErrorView in its
// element's place, a box whose layout or paint throws paints an error box in its own place, and
// the rest of the frame goes on. Every such failure reaches the process-wide view-error handler.
//
//   auto old = ui::setViewErrorHandler([](const ui::ViewError& e) { record(e.error, e.context); });
//
// A later build (or layout) that succeeds takes the error view's place again. Input handlers
// (taps, drags, hover, wheel, keys, shortcuts, typed text) are contained at their dispatch: the
// failure is reported, that event ends there, and the program goes on.

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "ui/view.h"

namespace ui {

struct ViewError {
  std::exception_ptr error;
  // None: a C++ exception carries no trace of where it was thrown.
  std::optional<std::string> stackTrace;
  // What the tree was doing: "building Boom", "laying out RenderFlex", "painting RenderCustomPaint".
  std::optional<std::string> context;
  // Not worth a line in the log (the handler still hears it).
  bool silent = false;
};

using ViewErrorHandler = std::function<void(const ViewError&)>;

// Installs the handler for the whole process and answers the one it replaces; the first one
// logs the failure. An empty handler puts that logger back.
ViewErrorHandler setViewErrorHandler(ViewErrorHandler handler);
// Hands a failure to the handler; a handler that throws is ignored.
void reportViewError(const ViewError& error);
// The text of a failure, as the log shows it.
std::string viewErrorText(const ViewError& error);

// What stands where a build failed: a quiet box that fills what it is given (48 px tall, or
// 200 wide, where it is given no bound). It shows nothing of the failure to the viewer.
class ErrorView final : public StatelessView {
 public:
  explicit ErrorView(ViewError details) : details(std::move(details)) {}
  const ViewError details;
  Ref build(Context& cx) const override;
};

// Reports a failure (context: what the tree was doing) and answers the ErrorView for its place.
Ref failedView(std::string context, std::exception_ptr error);

// Runs build for the view `where`; when it throws, the failure is reported and an ErrorView
// comes back in its place.
template <typename F>
Ref buildContained(const View& where, F&& build) {
  try {
    return build();
  } catch (...) {
    return failedView("building " + where.debugName(), std::current_exception());
  }
}

// Runs fn; when it throws, the failure is reported with what the tree was doing (a text, or a
// function that makes it, asked only then) and false comes back.
template <typename C, typename F>
bool runContained(const C& context, F&& fn) {
  try {
    fn();
    return true;
  } catch (...) {
    ViewError e{.error = std::current_exception()};
    try {
      if constexpr (std::is_invocable_v<const C&>)
        e.context = context();
      else
        e.context = std::string(context);
    } catch (...) {
    }
    reportViewError(e);
    return false;
  }
}

// The nearest view at or above e that the program wrote rather than the UI layer
// ("bl::PosterCard"), to say where a failure was; e's own view when there is none.
std::string ownerName(const Element* e);

namespace detail {
// A type's readable name, for failures and tree dumps.
std::string typeName(const std::type_info& type);
// Hears every failure besides the handler (the headless Tester's check); empty to stop.
void setViewErrorWatch(ViewErrorHandler watch);
}  // namespace detail

}  // namespace ui
