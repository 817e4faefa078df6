#pragma once
// The window channel "brisalune/window" and the picture-in-picture channel
// "brisalune/pip", host side: the logic steers the one window through them.

#include <gtk/gtk.h>

#include "ui/channels/messenger.h"

namespace host {

// How long a close waits for the logic's answer to "willClose" (its will-close
// listeners and close tasks) before the window goes anyway.
inline constexpr int kWillCloseWaitMs = 4000;

// Creates the channel record on the window (object data "brisalune-window-channel")
// over the host end of a messenger. titleBar is the window's own header bar, or null.
void attachWindowChannels(GtkWindow* window, ui::BinaryMessenger& host, GtkWidget* titleBar);

// Whether picture-in-picture is applied / pending (tests and the geometry save).
bool inPictureInPicture(GtkWindow* window);
bool pictureInPicturePending(GtkWindow* window);

}  // namespace host
