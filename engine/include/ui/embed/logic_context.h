#pragma once
// What the logic library's entry function gets from the embedding.
//
// The logic library exports one C function, bl_logic_main, which the view
// widget calls once on the main loop after the host has registered its
// plug-ins. It starts the logic (usually launching a task) and returns 0, or
// another value to report that it could not start:
//
//   BL_LOGIC_EXPORT int bl_logic_main(ui::LogicContext* context) {
//     base::spawn(bl::start(context->arguments(), *context));
//     return 0;
//   }
//
// The context lives as long as the view.

#include <string>
#include <vector>

#include "base/observe/signal.h"
#include "ui/channels/messenger.h"
#include "ui/embed/input_events.h"
#include "ui/embed/plugin_registry.h"

#define BL_LOGIC_EXPORT extern "C" __attribute__((visibility("default")))
#define BL_LOGIC_ENTRY_SYMBOL "bl_logic_main"

namespace ui {

class Stage;

class LogicContext {
 public:
  LogicContext(std::vector<std::string> arguments, BinaryMessenger& messenger, PluginRegistry& plugins,
               Stage* stage = nullptr)
      : _arguments(std::move(arguments)), _messenger(&messenger), _plugins(&plugins), _stage(stage) {}
  LogicContext(const LogicContext&) = delete;
  LogicContext& operator=(const LogicContext&) = delete;

  // The host's command-line arguments without the program name.
  const std::vector<std::string>& arguments() const { return _arguments; }
  // The logic end of the messenger.
  BinaryMessenger& messenger() { return *_messenger; }
  PluginRegistry& plugins() { return *_plugins; }
  // The root pipeline the logic shows its root view on; nullptr without a view.
  Stage* stage() { return _stage; }

  // Input as the view received it, before the stage's own handling.
  base::Signal<const PointerEvent&> pointerEvents;
  base::Signal<const KeyEvent&> keyEvents;

 private:
  std::vector<std::string> _arguments;
  BinaryMessenger* _messenger;
  PluginRegistry* _plugins;
  Stage* _stage;
};

}  // namespace ui

// The entry function's type.
extern "C" {
typedef int (*BlLogicEntry)(ui::LogicContext* context);
}
