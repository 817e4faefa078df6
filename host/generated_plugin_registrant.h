#pragma once
// Registers the platform plug-ins with the view, in their fixed order.

#include "ui/embed/bl_embed.h"
#include "ui/embed/plugin_registrar.h"

#include <vector>

struct PluginEntry {
  const char* name;
  BlPluginRegisterFunction registerWith;
};

// The platform plug-ins in their fixed order.
const std::vector<PluginEntry>& platformPlugins();

// Asks the view for each plug-in's registrar and registers it, in order, on this thread.
void registerPlugins(BlView* view, const std::vector<PluginEntry>& plugins = platformPlugins());
