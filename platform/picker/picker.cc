/*
 * Shows GTK's native chooser and lets a coroutine wait for its answer. A pick first takes the
 * picker's open flag, then builds the dialog over a window of the program, and runChooserFor shows
 * it, suspends until the "response" signal, copies the chosen paths and releases the dialog.
 * Everything but an accepted dialog becomes an empty list, which the single-choice calls turn into
 * nullopt.
 */
#include "platform/picker/picker.h"

#include <gtk/gtk.h>

#include <cctype>
#include <coroutine>

namespace platform {

namespace {

FilePicker* g_installed = nullptr;

// An active window wins wherever it stands in the list; otherwise the first visible normal
// top-level is taken, or null when there is none. Only the list is freed, since the windows in it
// belong to GTK.
GtkWindow* parentWindow() {
  GList* windows = gtk_window_list_toplevels();
  GtkWindow* active = nullptr;
  GtkWindow* shown = nullptr;
  for (GList* l = windows; l; l = l->next) {
    GtkWindow* w = GTK_WINDOW(l->data);
    if (GTK_IS_FILE_CHOOSER_DIALOG(w) || !gtk_widget_get_visible(GTK_WIDGET(w))) continue;
    if (gtk_window_is_active(w) && !active) active = w;
    if (!shown && gtk_window_get_window_type(w) == GTK_WINDOW_TOPLEVEL) shown = w;
  }
  g_list_free(windows);
  return active ? active : shown;
}

// "srt" → "*.[sS][rR][tT]"; nullopt for text that is not a plain extension.
std::optional<std::string> caseFreePattern(std::string ext) {
  // One leading dot is dropped: ".mp4" gives "*.[mM][pP]4". A glob character such as "*" refuses
  // the whole text, so an extension cannot widen the pattern.
  if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
  if (ext.empty()) return std::nullopt;
  std::string pattern = "*.";
  for (unsigned char c : ext) {
    if (!std::isalnum(c) && c != '_' && c != '-' && c != '.') return std::nullopt;
    if (std::isalpha(c)) {
      pattern += '[';
      pattern += static_cast<char>(std::tolower(c));
      pattern += static_cast<char>(std::toupper(c));
      pattern += ']';
    } else {
      pattern += static_cast<char>(c);
    }
  }
  return pattern;
}

// The signal handler keeps this object's address, so it must stay in place while the dialog is
// open, as the local in runChooserFor's coroutine frame does.
struct ChooserRun {
  GtkFileChooserNative* native;
  gint response = GTK_RESPONSE_NONE;
  std::coroutine_handle<> waiter;

  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) {
    waiter = h;
    // Connected before the dialog is shown, so that no answer is missed.
    g_signal_connect(native, "response", G_CALLBACK(&ChooserRun::responded), this);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(native));
  }
  gint await_resume() const noexcept { return response; }

  static void responded(GtkNativeDialog* dialog, gint response, gpointer data) {
    auto* self = static_cast<ChooserRun*>(data);
    // Disconnected first, because resume() runs the rest of runChooserFor inside this call: the
    // dialog is destroyed and this object may be gone when it returns. Nothing of it is touched
    // after that.
    g_signal_handlers_disconnect_by_data(dialog, data);
    self->response = response;
    self->waiter.resume();
  }
};

// Holds the picker's flag for as long as the calling coroutine runs, and clears it on return and
// on a throw alike. A refused second call leaves the first one's flag set: the constructor throws
// before setting it, and an object whose constructor threw is not destructed.
class OpenFlag {
 public:
  explicit OpenFlag(bool& open) : _open(open) {
    if (_open) throw PickerError("already_active", "a file chooser is already open");
    if (!gdk_display_get_default() && !gtk_init_check(nullptr, nullptr)) {
      throw PickerError("no_display", "no display for a file chooser");
    }
    _open = true;
  }
  ~OpenFlag() { _open = false; }

 private:
  bool& _open;
};

// Shows the chooser and answers the chosen paths, none when cancelled.
base::Task<std::vector<std::filesystem::path>> runChooserFor(GtkFileChooserNative* native) {
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(native), TRUE);
  ChooserRun run{native};
  gint response = co_await run;
  std::vector<std::filesystem::path> chosen;
  if (response == GTK_RESPONSE_ACCEPT) {
    GSList* names = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(native));
    for (GSList* l = names; l; l = l->next) chosen.emplace_back(static_cast<gchar*>(l->data));
    g_slist_free_full(names, g_free);
  }
  // Destroying takes the dialog off the screen but keeps the reference from
  // gtk_file_chooser_native_new, which the unref drops.
  gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(native));
  g_object_unref(native);
  co_return chosen;
}

base::Task<std::optional<std::filesystem::path>> runChooser(GtkFileChooserNative* native) {
  auto chosen = co_await runChooserFor(native);
  if (chosen.empty()) co_return std::nullopt;
  co_return chosen.front();
}

PickedFile pickedAt(const std::filesystem::path& path) {
  std::error_code ec;
  PickedFile file{path, path.filename().string(), std::filesystem::file_size(path, ec)};
  // On failure file_size answers the largest uintmax_t; with 0 instead, a file that cannot be
  // measured is still answered.
  if (ec) file.size = 0;
  return file;
}

GtkFileChooserNative* fileChooser(const PickFileOptions& options) {
  GtkFileChooserNative* native = gtk_file_chooser_native_new(options.title.c_str(), parentWindow(),
                                                             GTK_FILE_CHOOSER_ACTION_OPEN, "_Open", "_Cancel");
  gtk_file_chooser_set_local_only(GTK_FILE_CHOOSER(native), TRUE);
  if (!options.extensions.empty() || !options.mimeTypes.empty()) {
    GtkFileFilter* filter = gtk_file_filter_new();
    std::string shown = options.filterName;
    for (const auto& ext : options.extensions) {
      if (auto pattern = caseFreePattern(ext)) {
        gtk_file_filter_add_pattern(filter, pattern->c_str());
        // Without a given name, "srt" and "vtt" show as "*.srt, *.vtt"; content types alone leave
        // it empty, and "Files" is used.
        if (options.filterName.empty()) shown += (shown.empty() ? "*." : ", *.") + ext;
      }
    }
    for (const auto& type : options.mimeTypes) gtk_file_filter_add_mime_type(filter, type.c_str());
    gtk_file_filter_set_name(filter, shown.empty() ? "Files" : shown.c_str());
    gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(native), filter);  // takes the floating reference
  }
  return native;
}

}  // namespace

FilePicker& FilePicker::instance() {
  static GtkFilePicker gtkPicker;
  return g_installed ? *g_installed : gtkPicker;
}

void FilePicker::install(FilePicker* picker) { g_installed = picker; }

base::Task<std::vector<PickedFile>> FilePicker::pickFiles(PickFileOptions options) {
  auto one = co_await pickFile(std::move(options));
  if (!one) co_return std::vector<PickedFile>{};
  co_return std::vector<PickedFile>{*one};
}

base::Task<std::optional<PickedFile>> GtkFilePicker::pickFile(PickFileOptions options) {
  // Taken before fileChooser(), because it also sees to it that GTK is initialised before the
  // dialog is built.
  OpenFlag open(_open);
  auto chosen = co_await runChooser(fileChooser(options));
  if (!chosen) co_return std::nullopt;
  co_return pickedAt(*chosen);
}

base::Task<std::vector<PickedFile>> GtkFilePicker::pickFiles(PickFileOptions options) {
  OpenFlag open(_open);
  GtkFileChooserNative* native = fileChooser(options);
  gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(native), TRUE);
  std::vector<PickedFile> out;
  // The loop keeps the awaited vector alive until its end, so the references into it stay valid.
  for (const auto& path : co_await runChooserFor(native)) out.push_back(pickedAt(path));
  co_return out;
}

base::Task<std::optional<std::filesystem::path>> GtkFilePicker::pickFolder(std::string title) {
  OpenFlag open(_open);
  GtkFileChooserNative* native = gtk_file_chooser_native_new(
      title.c_str(), parentWindow(), GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "_Select", "_Cancel");
  gtk_file_chooser_set_local_only(GTK_FILE_CHOOSER(native), TRUE);
  co_return co_await runChooser(native);
}

}  // namespace platform
