// The logic's entry point: the engine's view calls it once, on the main loop,
// with the entry-point arguments, the logic end of the messenger, the plug-in
// registry and the stage the root view goes on.
#include "ui/embed/logic_context.h"

BL_LOGIC_EXPORT int bl_logic_main(ui::LogicContext* context) {
  (void)context;
  return 0;
}
