// The logic library's one exported function: the view widget calls it once,
// on the main loop, after the host registered its plug-ins.
#include "app_main.h"
#include "ui/embed/logic_context.h"

BL_LOGIC_EXPORT int bl_logic_main(ui::LogicContext* context) {
  base::spawn(bl::appMain(*context));
  return 0;
}
