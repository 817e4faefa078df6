#pragma once
// Registers the platform plug-ins with the view, in their fixed order.

#include "ui/embed/bl_embed.h"

void registerPlugins(BlView* view);
