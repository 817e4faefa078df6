/*
 * Keeps the last reported lifecycle state and announces a change after storing it, so a listener
 * that reads current() sees the new value.
 */
#include "core/telemetry/app_lifecycle.h"

namespace bl {

namespace {
std::optional<std::string>& state() {
  static std::optional<std::string> s;
  return s;
}
}  // namespace

const std::optional<std::string>& AppLifecycle::current() { return state(); }

void AppLifecycle::set(const std::string& next) {
  // A repeat is silent; the first state differs from none and is announced.
  if (state() == next) return;
  state() = next;
  changes().emit(next);
}

base::Signal<const std::string&>& AppLifecycle::changes() {
  static base::Signal<const std::string&> signal;
  return signal;
}

void AppLifecycle::resetForTest() { state().reset(); }

}  // namespace bl
