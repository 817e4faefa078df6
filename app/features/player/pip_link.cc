/*
 * Keeps one process-wide State that joins the host's channel to the screen that attached last.
 * dispatch() stores the reported mode and passes modes and toggles to that screen's callbacks,
 * while send() goes the other way. The handler is installed by the first attach() and stays after
 * detach(), so the mode is followed between screens too.
 */
#include "features/player/pip_link.h"

#include "ui/channels/method_channel.h"

namespace bl {

namespace {

constexpr const char* kChannel = "brisalune/pip";

struct State {
  base::Value<bool> active{false};
  bool inPip = false;
  const void* owner = nullptr;
  PipLink::ModeCallback onMode;
  PipLink::ToggleCallback onToggle;
  bool listening = false;
};

State& state() {
  static State s;
  return s;
}

ui::MethodChannel channel() { return ui::MethodChannel(ui::Messenger::instance().logic(), kChannel); }

base::Task<ui::Encodable> dispatch(ui::MethodCall call) {
  State& s = state();
  if (call.method == "mode") {
    s.inPip = call.arguments.isBool() && call.arguments.asBool();
    s.active.set(s.inPip);
    // Called through a copy, so a callback that attaches or detaches does not destroy the function
    // it is running in.
    if (auto onMode = s.onMode) onMode(s.inPip);
  } else if (call.method == "toggle") {
    if (auto onToggle = s.onToggle) {
      auto toggling = onToggle();
      co_await toggling;
    }
  }
  co_return ui::Encodable();
}

}  // namespace

base::Value<bool>& PipLink::active() { return state().active; }
bool PipLink::inPip() { return state().inPip; }

void PipLink::attach(const void* owner, ModeCallback onMode, ToggleCallback onToggle) {
  State& s = state();
  s.owner = owner;
  s.onMode = std::move(onMode);
  s.onToggle = std::move(onToggle);
  if (!s.listening) {
    s.listening = true;
    channel().setAsyncMethodCallHandler(dispatch);
  }
}

bool PipLink::detach(const void* owner) {
  State& s = state();
  // The stored owner is null while nobody is attached, so a null argument has to be refused before
  // the comparison.
  if (!owner || s.owner != owner) return false;
  s.owner = nullptr;
  s.onMode = {};
  s.onToggle = {};
  return true;
}

void PipLink::send(const void* owner, ui::EncodableMap arguments) {
  if (!owner || state().owner != owner) return;
  base::spawn(base::launch([args = std::move(arguments)]() -> base::Task<> {
    try {
      ui::MethodChannel pip = channel();
      auto call = pip.invokeMethod("setPlaying", args);
      co_await call;
    } catch (...) {
      // A host without the method changes nothing.
    }
  }));
}

void PipLink::resetForTest() {
  State& s = state();
  if (s.listening) channel().setMethodCallHandler({});
  s.listening = false;
  s.owner = nullptr;
  s.onMode = {};
  s.onToggle = {};
  s.inPip = false;
  s.active.set(false);
}

}  // namespace bl
