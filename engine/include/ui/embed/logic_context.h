#pragma once
// What the logic library's entry function gets from the embedding.
//
// The logic library exports one C function, bl_logic_main, which the view
// widget calls once on the main loop after the host has registered its
// plug-ins. It starts the logic (usually launching a task) and returns 0, or
// another value to report that it could not start:
//
//   BL_LOGIC_EXPORT int bl_logic_main(ui::LogicContext* context) {
//     base::spawn(bl::start(context->arguments(), *context));  // ends with context.setRootView(...)
//     return 0;
//   }
//
// The context lives as long as the view.

#include <functional>
#include <string>
#include <vector>

#include "base/observe/signal.h"
#include "ui/channels/messenger.h"
#include "ui/embed/input_events.h"
#include "ui/embed/plugin_registry.h"
#include "ui/view.h"

#define BL_LOGIC_EXPORT extern "C" __attribute__((visibility("default")))
#define BL_LOGIC_ENTRY_SYMBOL "bl_logic_main"

namespace ui {

class Stage;

class LogicContext {
 public:
  LogicContext(std::vector<std::string> arguments, BinaryMessenger& messenger, PluginRegistry& plugins,
               Stage* stage = nullptr, std::function<void(Ref)> showRoot = {})
      : _arguments(std::move(arguments)),
        _messenger(&messenger),
        _plugins(&plugins),
        _stage(stage),
        _showRoot(std::move(showRoot)) {}
  LogicContext(const LogicContext&) = delete;
  LogicContext& operator=(const LogicContext&) = delete;

  // The host's command-line arguments without the program name.
  const std::vector<std::string>& arguments() const { return _arguments; }
  // The logic end of the messenger.
  BinaryMessenger& messenger() { return *_messenger; }
  PluginRegistry& plugins() { return *_plugins; }
  // Shows the root view in the window; the first frame with it is the
  // view widget's first frame.
  void setRootView(Ref view) {
    if (_showRoot) _showRoot(std::move(view));
  }
  // The root pipeline behind the window (frame callbacks, media); nullptr without a view.
  Stage* stage() { return _stage; }

  // Input as the view received it, before the stage's own handling.
  base::Signal<const PointerEvent&> pointerEvents;
  base::Signal<const KeyEvent&> keyEvents;

 private:
  std::vector<std::string> _arguments;
  BinaryMessenger* _messenger;
  PluginRegistry* _plugins;
  Stage* _stage;
  std::function<void(Ref)> _showRoot;
};

}  // namespace ui

// The entry function's type.
extern "C" {
typedef int (*BlLogicEntry)(ui::LogicContext* context);
}
