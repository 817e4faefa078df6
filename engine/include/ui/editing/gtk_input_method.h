#pragma once
// Joins a GtkIMContext to a stage: key presses go to the input method first, and its compositions
// and commits reach the focused text field. The view widget makes one per window.
//
//   ui::GtkInputMethod im(stage, gtk_im_multicontext_new(), gtk_widget_get_window(widget));
//   on key press:  if (!im.filterKey(event)) stage.dispatchKey(translateKey(event, ...));

#include <gtk/gtk.h>

#include "base/observe/subscription.h"

namespace ui {

class Stage;

class GtkInputMethod {
 public:
  // Takes ownership of context.
  GtkInputMethod(Stage& stage, GtkIMContext* context, GdkWindow* window);
  ~GtkInputMethod();
  GtkInputMethod(const GtkInputMethod&) = delete;
  GtkInputMethod& operator=(const GtkInputMethod&) = delete;

  // True when the input method took the key (the stage must not get it as well).
  bool filterKey(GdkEventKey* event);
  void focusIn();
  void focusOut();
  GtkIMContext* context() const { return _context; }

 private:
  static void onCommit(GtkIMContext*, const char* text, gpointer self);
  static void onPreeditChanged(GtkIMContext*, gpointer self);
  static void onPreeditEnd(GtkIMContext*, gpointer self);
  void clientChanged();

  Stage& _stage;
  GtkIMContext* _context;
  base::Subscription _clientSub;
};

}  // namespace ui
