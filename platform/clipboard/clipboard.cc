/*
 * Hands out one clipboard for the process and implements the system one over GTK. Writing is
 * synchronous, while reading suspends a coroutine until GTK delivers the text on its main loop.
 * Both look up the display first and report its absence through their result.
 */
#include "platform/clipboard/clipboard.h"

#include <gtk/gtk.h>

#include <coroutine>

#include "base/log/log.h"

namespace platform {

namespace {

// Not owned; null means the system clipboard. Whoever installs one must install nullptr before
// destroying it.
Clipboard* g_installed = nullptr;

// The host has initialised GTK; tests and tools may not have.
GtkClipboard* systemClipboard() {
  if (!gdk_display_get_default() && !gtk_init_check(nullptr, nullptr)) {
    base::debugLog("clipboard", "no display");
    return nullptr;
  }
  return gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
}

// Lives in the coroutine frame of getText. GTK holds its address until the answer comes, so the
// frame must last that long.
struct TextRequest {
  GtkClipboard* clipboard;
  std::optional<std::string> text;
  std::coroutine_handle<> waiter;

  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) {
    waiter = h;
    gtk_clipboard_request_text(clipboard, &TextRequest::received, this);
  }
  std::optional<std::string> await_resume() { return std::move(text); }

  static void received(GtkClipboard*, const gchar* text, gpointer data) {
    auto* self = static_cast<TextRequest*>(data);
    // Null text leaves nullopt, while an empty string stays a value.
    if (text) self->text = std::string(text);
    // Must come last: resuming runs getText on and may end this object.
    self->waiter.resume();
  }
};

}  // namespace

Clipboard& Clipboard::instance() {
  static SystemClipboard system;
  return g_installed ? *g_installed : system;
}

void Clipboard::install(Clipboard* clipboard) { g_installed = clipboard; }

bool SystemClipboard::setText(std::string_view text) {
  GtkClipboard* cb = systemClipboard();
  if (!cb) return false;
  // The view need not end in a zero byte, so its size is passed; the copy does, hence -1 below.
  gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
  gtk_clipboard_set_text(cb, valid, -1);
  g_free(valid);
  gtk_clipboard_set_can_store(cb, nullptr, 0);
  return true;
}

base::Task<std::optional<std::string>> SystemClipboard::getText() {
  GtkClipboard* cb = systemClipboard();
  if (!cb) co_return std::nullopt;
  TextRequest request{cb, std::nullopt, {}};
  co_return co_await request;
}

}  // namespace platform
