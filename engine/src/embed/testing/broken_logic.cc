// A logic library whose entry refuses to start.
#include "ui/embed/logic_context.h"

BL_LOGIC_EXPORT int bl_logic_main(ui::LogicContext*) { return 3; }
