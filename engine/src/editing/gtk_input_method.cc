/*
 * Connects a GTK input method context to the stage's input hub. Key presses go in through
 * filterKey, and the context answers with commit and preedit signals, whose static handlers get
 * the object back from the user data pointer and hand UTF-8 text to the hub. The hub's current
 * text input client steers the context: without one, keys are not offered to it.
 */
#include "ui/editing/gtk_input_method.h"

#include "ui/input/input_hub.h"
#include "ui/stage.h"

namespace ui {

GtkInputMethod::GtkInputMethod(Stage& stage, GtkIMContext* context, GdkWindow* window)
    : _stage(stage), _context(context) {
  gtk_im_context_set_client_window(_context, window);
  g_signal_connect(_context, "commit", G_CALLBACK(onCommit), this);
  g_signal_connect(_context, "preedit-changed", G_CALLBACK(onPreeditChanged), this);
  g_signal_connect(_context, "preedit-end", G_CALLBACK(onPreeditEnd), this);
  _stage.input().inputMethodAttached = true;
  _clientSub = _stage.input().textInputClientChanged().connect([this] { clientChanged(); });
  clientChanged();
}

GtkInputMethod::~GtkInputMethod() {
  // The subscription goes first so that no client change reaches an object being torn down.
  // Handlers are disconnected before the unref because the context can outlive this object if
  // someone else holds a reference. The unref gives up the reference taken over from the
  // constructor's caller, as no ref is added there.
  _clientSub = {};
  _stage.input().inputMethodAttached = false;
  g_signal_handlers_disconnect_by_data(_context, this);
  gtk_im_context_set_client_window(_context, nullptr);
  g_object_unref(_context);
}

bool GtkInputMethod::filterKey(GdkEventKey* event) {
  // Only a text field takes typed text; elsewhere keys are shortcuts.
  if (!_stage.input().textInputClient()) return false;
  return gtk_im_context_filter_keypress(_context, event);
}

void GtkInputMethod::focusIn() { gtk_im_context_focus_in(_context); }
void GtkInputMethod::focusOut() { gtk_im_context_focus_out(_context); }

void GtkInputMethod::clientChanged() {
  TextInputClient* c = _stage.input().textInputClient();
  if (!c) {
    gtk_im_context_reset(_context);
    gtk_im_context_focus_out(_context);
    return;
  }
  gtk_im_context_focus_in(_context);
  if (auto r = c->caretRect()) {
    GdkRectangle area{int(r->x), int(r->y), std::max(1, int(r->width)), std::max(1, int(r->height))};
    gtk_im_context_set_cursor_location(_context, &area);
  }
}

void GtkInputMethod::onCommit(GtkIMContext*, const char* text, gpointer self) {
  auto* im = static_cast<GtkInputMethod*>(self);
  im->_stage.input().imCommit(text ? text : "");
}

void GtkInputMethod::onPreeditChanged(GtkIMContext* ctx, gpointer self) {
  auto* im = static_cast<GtkInputMethod*>(self);
  gchar* text = nullptr;
  gint cursor = 0;
  gtk_im_context_get_preedit_string(ctx, &text, nullptr, &cursor);
  std::string s = text ? text : "";
  g_free(text);
  // GTK counts the cursor in characters, while imPreedit takes bytes: in "éa", cursor 1 becomes
  // byte 2.
  const char* p = g_utf8_offset_to_pointer(s.c_str(), cursor);
  im->_stage.input().imPreedit(s, int(p - s.c_str()));
}

void GtkInputMethod::onPreeditEnd(GtkIMContext*, gpointer self) {
  auto* im = static_cast<GtkInputMethod*>(self);
  im->_stage.input().imPreedit("", 0);
}

}  // namespace ui
