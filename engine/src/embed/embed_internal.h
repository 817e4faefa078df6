#pragma once
// Constructors of the embedding's GObjects for the engine's own use.

#include <string>
#include <vector>

#include "ui/channels/messenger.h"
#include "ui/embed/bl_embed.h"

BlMessenger* bl_messenger_new_for(ui::BinaryMessenger& messenger);
BlPluginRegistrar* bl_plugin_registrar_new_for(const gchar* plugin_name, ui::BinaryMessenger& messenger,
                                               GtkWidget* view);

namespace ui {
class Stage;
}
// The stage a view widget shows (none for anything else).
ui::Stage* bl_view_stage(GtkWidget* widget);
// The accessible type of the view widget (atk_bridge.cc), and its goodbye before the stage goes.
GType bl_view_accessible_type();
void bl_view_accessible_detach(GtkWidget* widget);

namespace ui {
// The libraries a 64-bit ELF file in memory names as needed; none when it is anything else.
std::vector<std::string> neededLibraries(const guint8* data, gsize size);
}  // namespace ui
