#include "host/window_channel.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/async/alive.h"
#include "base/async/clock.h"
#include "host/pip_geometry.h"
#include "ui/channels/method_channel.h"

namespace host {

namespace {

constexpr const char* kKey = "brisalune-window-channel";
constexpr std::int64_t kRestoreWaitMs = 150;
constexpr int kRestoreChecks = 8;

struct BrisaluneWindow {
  GtkWindow* window = nullptr;
  std::unique_ptr<ui::MethodChannel> windowChannel;
  std::unique_ptr<ui::MethodChannel> pipChannel;
  bool inPip = false;
  bool pipPending = false;
  bool attentionRequested = false;
  int savedX = 0, savedY = 0, savedWidth = 0, savedHeight = 0;
  bool savedDecorated = true;
  bool wasMaximized = false;
  bool titleBarWasVisible = false;
  GtkWidget* titleBar = nullptr;
  // Closing: the logic has been told and the window waits for its answer.
  bool closing = false;
  bool closed = false;
  std::optional<PipPlacement> pendingMove;
  // Left maximized or fullscreen with picture-in-picture pending: the window
  // manager's restore of the old size is still to come.
  bool awaitingRestore = false;
  int fullWidth = 0, fullHeight = 0;  // the size while maximized or fullscreen
  // After leaving maximized: the small size is asked again (past GTK, which
  // already believes it) when a late restore overrides it.
  std::optional<PipPlacement> pipAfterRestore;
  int restoreChecks = 0;
  base::Timer restoreWait;
  base::Timer closeTimer;
  base::AliveFlag alive;
};

BrisaluneWindow* recordOf(GtkWindow* w) { return static_cast<BrisaluneWindow*>(g_object_get_data(G_OBJECT(w), kKey)); }

GdkWindowState gdkState(GtkWindow* w) {
  GdkWindow* gdk = gtk_widget_get_realized(GTK_WIDGET(w)) ? gtk_widget_get_window(GTK_WIDGET(w)) : nullptr;
  return gdk ? gdk_window_get_state(gdk) : GdkWindowState(0);
}
bool isFullscreen(GtkWindow* w) { return gdkState(w) & GDK_WINDOW_STATE_FULLSCREEN; }

void setMinimum(GtkWindow* w, int width, int height) {
  GdkGeometry g{};
  g.min_width = width;
  g.min_height = height;
  gtk_window_set_geometry_hints(w, nullptr, &g, GDK_HINT_MIN_SIZE);
}

void sendMode(BrisaluneWindow* r, bool on) { r->pipChannel->notify("mode", on); }

PipPlacement applyPip(BrisaluneWindow* r) {
  GtkWindow* w = r->window;
  r->savedDecorated = gtk_window_get_decorated(w);
  gtk_window_get_position(w, &r->savedX, &r->savedY);
  gtk_window_get_size(w, &r->savedWidth, &r->savedHeight);
  r->titleBarWasVisible = r->titleBar && gtk_widget_get_visible(r->titleBar);
  r->inPip = true;
  gtk_window_set_decorated(w, FALSE);
  if (r->titleBar) gtk_widget_hide(r->titleBar);

  GdkGeometry g{};
  g.min_width = 320;
  g.min_height = 180;
  g.min_aspect = g.max_aspect = 16.0 / 9.0;
  gtk_window_set_geometry_hints(w, nullptr, &g, GdkWindowHints(GDK_HINT_MIN_SIZE | GDK_HINT_ASPECT));
  gtk_window_set_keep_above(w, TRUE);

  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(w));
  GdkMonitor* monitor = nullptr;
  if (gtk_widget_get_realized(GTK_WIDGET(w)) && gtk_widget_get_window(GTK_WIDGET(w))) {
    monitor = gdk_display_get_monitor_at_window(display, gtk_widget_get_window(GTK_WIDGET(w)));
  }
  if (!monitor) monitor = gdk_display_get_monitor(display, 0);
  Rect area;
  if (monitor) {
    GdkRectangle wa{};
    gdk_monitor_get_workarea(monitor, &wa);
    area = {wa.x, wa.y, wa.width, wa.height};
  }
  PipPlacement p = pipPlacement(monitor ? &area : nullptr);
  gtk_window_resize(w, p.width, p.height);
  if (p.move) {
    gtk_window_move(w, p.x, p.y);
    // A window manager may clamp the move against the old, larger size when it
    // sees the move first; the move is asked again once the new size arrived.
    r->pendingMove = p;
  }
  sendMode(r, true);
  return p;
}

void enterPip(BrisaluneWindow* r) {
  if (r->inPip || r->pipPending || r->awaitingRestore) return;
  GtkWindow* w = r->window;
  r->wasMaximized = gtk_window_is_maximized(w);
  const bool full = isFullscreen(w);
  if (full || r->wasMaximized) {
    r->pipPending = true;
    gtk_window_get_size(w, &r->fullWidth, &r->fullHeight);
    if (full) gtk_window_unfullscreen(w);
    if (r->wasMaximized) gtk_window_unmaximize(w);
    return;
  }
  applyPip(r);
}

// A restore that comes late overrides the small size, and GTK, which believes
// the size it asked for, would not ask again: the window is resized past it
// while it shows another size, checked a few times a short wait apart.
void holdPipSize(BrisaluneWindow* r) {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(r->window));
  if (!r->inPip || !r->pipAfterRestore || r->restoreChecks <= 0 || !gdk) return;
  const PipPlacement& p = *r->pipAfterRestore;
  --r->restoreChecks;
  if (gdk_window_get_width(gdk) != p.width || gdk_window_get_height(gdk) != p.height) {
    if (p.move) {
      gdk_window_move_resize(gdk, p.x, p.y, p.width, p.height);
    } else {
      gdk_window_resize(gdk, p.width, p.height);
    }
  }
  r->restoreWait = base::Timer::once(kRestoreWaitMs, [r] { holdPipSize(r); });
}

// Applies picture-in-picture once the window manager has given the window its
// pre-maximize size back: a resize asked for earlier is overtaken by that
// restore, and GTK then believes the small size it asked for.
void applyPipAfterRestore(BrisaluneWindow* r) {
  if (!r->awaitingRestore) return;
  r->awaitingRestore = false;
  r->restoreWait.cancel();
  g_idle_add(
      [](gpointer data) -> gboolean {
        auto* w = static_cast<GtkWindow*>(data);
        if (auto* rec = recordOf(w); rec && !rec->inPip && !rec->closed) {
          rec->pipAfterRestore = applyPip(rec);
          rec->restoreChecks = kRestoreChecks;
          rec->restoreWait = base::Timer::once(kRestoreWaitMs, [rec] { holdPipSize(rec); });
        }
        g_object_unref(w);
        return G_SOURCE_REMOVE;
      },
      g_object_ref(r->window));
}

void leftFullState(BrisaluneWindow* r) {
  r->pipPending = false;
  r->awaitingRestore = true;
  // A window manager that sends no new size: apply after a short wait all the same.
  r->restoreWait = base::Timer::once(kRestoreWaitMs, [r] { applyPipAfterRestore(r); });
}

void exitPip(BrisaluneWindow* r) {
  r->awaitingRestore = false;
  r->pipAfterRestore.reset();
  r->restoreWait.cancel();
  r->pipPending = false;
  r->pendingMove.reset();
  if (!r->inPip) return;
  GtkWindow* w = r->window;
  r->inPip = false;
  gtk_window_set_keep_above(w, FALSE);
  gtk_window_set_decorated(w, r->savedDecorated);
  if (r->titleBar && r->titleBarWasVisible) gtk_widget_show(r->titleBar);
  setMinimum(w, 900, 600);
  gtk_window_resize(w, std::max(r->savedWidth, 900), std::max(r->savedHeight, 600));
  gtk_window_move(w, r->savedX, r->savedY);
  if (r->wasMaximized) gtk_window_maximize(w);
  sendMode(r, false);
}

struct DragOrigin {
  int button = 1;
  guint32 time = 0;
  int rootX = 0, rootY = 0;
};

DragOrigin dragOrigin(GtkWindow* w) {
  DragOrigin o;
  GdkEvent* ev = gtk_get_current_event();
  bool havePosition = false;
  if (ev) {
    guint button = 0;
    if (gdk_event_get_button(ev, &button) && button) o.button = int(button);
    o.time = gdk_event_get_time(ev);
    gdouble x = 0, y = 0;
    if (gdk_event_get_root_coords(ev, &x, &y)) {
      o.rootX = int(x);
      o.rootY = int(y);
      havePosition = true;
    }
    gdk_event_free(ev);
  }
  if (!havePosition) {
    GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(GTK_WIDGET(w)));
    if (GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr) {
      gdk_device_get_position(pointer, nullptr, &o.rootX, &o.rootY);
    }
  }
  return o;
}

bool edgeOf(const std::string& name, GdkWindowEdge* edge) {
  static const std::pair<const char*, GdkWindowEdge> kEdges[] = {
      {"left", GDK_WINDOW_EDGE_WEST},
      {"right", GDK_WINDOW_EDGE_EAST},
      {"top", GDK_WINDOW_EDGE_NORTH},
      {"bottom", GDK_WINDOW_EDGE_SOUTH},
      {"topLeft", GDK_WINDOW_EDGE_NORTH_WEST},
      {"topRight", GDK_WINDOW_EDGE_NORTH_EAST},
      {"bottomLeft", GDK_WINDOW_EDGE_SOUTH_WEST},
      {"bottomRight", GDK_WINDOW_EDGE_SOUTH_EAST},
  };
  for (const auto& [n, e] : kEdges) {
    if (name == n) {
      *edge = e;
      return true;
    }
  }
  return false;
}

void activate(BrisaluneWindow* r) {
  GtkWindow* w = r->window;
  const bool active = gtk_window_is_active(w);
  gtk_window_present_with_time(w, gtk_get_current_event_time());
  if (!active) {
    gtk_window_set_urgency_hint(w, TRUE);
    r->attentionRequested = true;
  }
}

void handleWindowCall(BrisaluneWindow* r, const ui::MethodCall& call, ui::MethodResult result) {
  GtkWindow* w = r->window;
  const std::string& m = call.method;
  const bool realized = gtk_widget_get_realized(GTK_WIDGET(w));
  if (m == "enterPip") {
    enterPip(r);
  } else if (m == "exitPip") {
    exitPip(r);
  } else if (m == "activate") {
    activate(r);
  } else if (m == "dragMove") {
    if (r->inPip && realized) {
      DragOrigin o = dragOrigin(w);
      gtk_window_begin_move_drag(w, o.button, o.rootX, o.rootY, o.time);
    }
  } else if (m == "dragResize") {
    GdkWindowEdge edge;
    if (r->inPip && realized && call.arguments.isString() && edgeOf(call.arguments.asString(), &edge)) {
      DragOrigin o = dragOrigin(w);
      gtk_window_begin_resize_drag(w, edge, o.button, o.rootX, o.rootY, o.time);
    }
  } else if (m == "isFullscreen") {
    return result.success(isFullscreen(w));
  } else if (m == "setFullscreen") {
    const bool on = call.arguments.isBool() && call.arguments.asBool();
    if (!r->inPip) {
      if (on) {
        gtk_window_fullscreen(w);
      } else {
        gtk_window_unfullscreen(w);
      }
    }
  } else {
    return result.notImplemented();
  }
  result.success();
}

void handlePipCall(BrisaluneWindow* r, const ui::MethodCall& call, ui::MethodResult result) {
  if (call.method == "enter") {
    enterPip(r);
  } else if (call.method != "setPlaying") {
    return result.notImplemented();
  }
  result.success();
}

// Runs a handler; an answer that cannot be delivered is logged, never thrown into GTK.
void answering(const ui::MethodCall& call, const std::function<void()>& handle) {
  try {
    handle();
  } catch (const std::exception& e) {
    g_warning("brisalune/window: failed to answer %s: %s", call.method.c_str(), e.what());
  }
}

void finishClose(BrisaluneWindow* r) {
  if (r->closed) return;
  r->closed = true;
  r->closeTimer.cancel();
  gtk_widget_destroy(GTK_WIDGET(r->window));
}

// Not from inside the delete-event emission that may have answered at once.
void finishCloseSoon(BrisaluneWindow* r) {
  g_idle_add(
      [](gpointer data) -> gboolean {
        auto* w = static_cast<GtkWindow*>(data);
        if (auto* rec = recordOf(w)) finishClose(rec);
        g_object_unref(w);
        return G_SOURCE_REMOVE;
      },
      g_object_ref(r->window));
}

// The window is hidden at once, but only destroyed once the logic answered
// "willClose" (its listeners ran: the error box is on disk, the position
// saved), or after kWillCloseWaitMs, so that exit never races that work.
gboolean onDelete(GtkWidget* widget, GdkEvent*, gpointer data) {
  auto* r = static_cast<BrisaluneWindow*>(data);
  if (r->closing) return TRUE;
  r->closing = true;
  gtk_widget_hide(widget);
  r->closeTimer = base::Timer::once(kWillCloseWaitMs, [r] { finishClose(r); });
  base::spawn(base::launch([r, alive = r->alive.guard()]() -> base::Task<void> {
    // Any answer ends the wait: success, an error, or no handler on the logic side.
    try {
      co_await r->windowChannel->invokeMethodResponse("willClose");
    } catch (const std::exception&) {
      // An unreadable answer ends the wait as well.
    }
    if (alive) finishCloseSoon(r);
  }));
  return TRUE;
}

}  // namespace

void attachWindowChannels(GtkWindow* window, ui::BinaryMessenger& hostEnd, GtkWidget* titleBar) {
  auto* r = new BrisaluneWindow();
  r->window = window;
  r->titleBar = titleBar;
  r->windowChannel = std::make_unique<ui::MethodChannel>(hostEnd, "brisalune/window");
  r->pipChannel = std::make_unique<ui::MethodChannel>(hostEnd, "brisalune/pip");
  g_object_set_data_full(G_OBJECT(window), kKey, r, [](gpointer data) {
    auto* rec = static_cast<BrisaluneWindow*>(data);
    rec->windowChannel->setMethodCallHandler({});
    rec->pipChannel->setMethodCallHandler({});
    delete rec;
  });
  r->windowChannel->setMethodCallHandler([r](const ui::MethodCall& call, ui::MethodResult result) {
    answering(call, [&] { handleWindowCall(r, call, std::move(result)); });
  });
  r->pipChannel->setMethodCallHandler([r](const ui::MethodCall& call, ui::MethodResult result) {
    answering(call, [&] { handlePipCall(r, call, std::move(result)); });
  });
  setMinimum(window, 900, 600);

  g_signal_connect(window, "delete-event", G_CALLBACK(onDelete), r);
  g_signal_connect(window, "window-state-event",
                   G_CALLBACK(+[](GtkWidget*, GdkEventWindowState* ev, gpointer data) -> gboolean {
                     auto* rec = static_cast<BrisaluneWindow*>(data);
                     const auto mask = GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN;
                     if ((ev->changed_mask & mask) && !(ev->new_window_state & mask) && rec->pipPending) {
                       leftFullState(rec);
                     }
                     return FALSE;
                   }),
                   r);
  g_signal_connect(
      window, "configure-event", G_CALLBACK(+[](GtkWidget* w, GdkEventConfigure* ev, gpointer data) -> gboolean {
        auto* rec = static_cast<BrisaluneWindow*>(data);
        if (rec->awaitingRestore && (ev->width != rec->fullWidth || ev->height != rec->fullHeight)) {
          applyPipAfterRestore(rec);
        }
        if (rec->pendingMove && ev->width == rec->pendingMove->width && ev->height == rec->pendingMove->height) {
          gtk_window_move(GTK_WINDOW(w), rec->pendingMove->x, rec->pendingMove->y);
          rec->pendingMove.reset();
        }
        return FALSE;
      }),
      r);
  g_signal_connect(window, "notify::is-active", G_CALLBACK(+[](GObject* obj, GParamSpec*, gpointer data) {
                     auto* rec = static_cast<BrisaluneWindow*>(data);
                     if (rec->attentionRequested && gtk_window_is_active(GTK_WINDOW(obj))) {
                       rec->attentionRequested = false;
                       gtk_window_set_urgency_hint(GTK_WINDOW(obj), FALSE);
                     }
                   }),
                   r);
}

bool inPictureInPicture(GtkWindow* w) {
  auto* r = recordOf(w);
  return r && r->inPip;
}
bool pictureInPicturePending(GtkWindow* w) {
  auto* r = recordOf(w);
  return r && (r->pipPending || r->awaitingRestore);
}

}  // namespace host
