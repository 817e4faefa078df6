/*
 * Keeps the last reported state and passes changes on: follow feeds window values to set, which
 * drops repeats, emits the change, then the resume signal if due. The state, the subscription and
 * both signals are static.
 */
#include "core/app_lifecycle.h"

namespace bl {

namespace {

std::optional<std::string>& state() {
  static std::optional<std::string> s;
  return s;
}

base::Subscription& following() {
  static base::Subscription s;
  return s;
}

base::Signal<>& resumed() {
  static base::Signal<> s;
  return s;
}

}  // namespace

const std::optional<std::string>& AppLifecycle::current() { return state(); }

void AppLifecycle::set(const std::string& next) {
  if (state() == next) return;
  // Read before state() is overwritten; a first report of "resumed" has no earlier state and is no
  // return.
  const bool back = state().has_value() && next == "resumed";
  state() = next;
  changes().emit(next);
  if (back) resumed().emit();
}

void AppLifecycle::follow(base::Value<ui::AppLifecycle>& window) {
  set(ui::lifecycleName(window.get()));
  // Holds the window by reference, so the window must outlive the subscription or resetForTest
  // must come first.
  following() = window.listen([&window] { set(ui::lifecycleName(window.get())); });
}

base::Signal<const std::string&>& AppLifecycle::changes() {
  static base::Signal<const std::string&> signal;
  return signal;
}

base::Subscription AppLifecycle::onResume(std::function<void()> fn) { return resumed().connect(std::move(fn)); }

void AppLifecycle::resume() { resumed().emit(); }

void AppLifecycle::resetForTest() {
  following() = {};
  state().reset();
}

}  // namespace bl
