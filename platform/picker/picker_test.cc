/*
 * Tests GtkFilePicker end to end by answering its real GTK dialogs from code. A test starts a pick
 * and keeps the task, gets the visible dialog from shownChooser, checks how it was set up, and
 * then sends a response through choose or gtk_dialog_response. Only after that does it wait for
 * the task, because the task cannot finish while the dialog is unanswered. The fixture builds its
 * folder anew before every test, so picks run against known files.
 */
#include "platform/picker/picker.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <fstream>

#include "base/async/run_until.h"
#include "testing/case_folder.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Real GTK choosers on the Xvfb display; the test plays the viewer.
class PickerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failed assertion here makes gtest skip the test body, so no test touches GTK without a
    // display.
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    dir = testing_folders::caseFolder("picker");
    // Leftovers of an earlier run go first; an extra file would change what a chooser lists.
    fs::remove_all(dir);
    fs::create_directories(dir / "season 1");
    std::ofstream(dir / "episode.SRT") << "1\n00:00:01,000 --> 00:00:02,000\nhi\n";
    std::ofstream(dir / "notes.txt") << "x";
  }

  // The chooser GTK shows for the native dialog.
  static GtkFileChooser* shownChooser() {
    // Stays null until a visible chooser turns up, so callers assert on it. With two visible ones
    // the last in GTK's list would win.
    GtkFileChooser* found = nullptr;
    base::runUntil([&] {
      GList* windows = gtk_window_list_toplevels();
      for (GList* l = windows; l; l = l->next) {
        if (GTK_IS_FILE_CHOOSER_DIALOG(l->data) && gtk_widget_get_visible(GTK_WIDGET(l->data))) {
          found = GTK_FILE_CHOOSER(l->data);
        }
      }
      // Frees only the list cells; the windows in it still belong to GTK.
      g_list_free(windows);
      return found != nullptr;
    });
    return found;
  }

  static void choose(GtkFileChooser* chooser, const fs::path& path, bool folder) {
    // A folder is selected as an entry of its parent: for "season 1" the chooser opens the case
    // folder and marks "season 1" in it.
    if (folder) {
      gtk_file_chooser_set_current_folder(chooser, path.parent_path().c_str());
    }
    gtk_file_chooser_select_filename(chooser, path.c_str());
    // GTK loads the folder asynchronously and the selection counts only afterwards. Accepting
    // before the path reads back could answer with nothing or with another entry.
    base::runUntil([&] {
      gchar* name = gtk_file_chooser_get_filename(chooser);
      bool ok = name && path == name;
      g_free(name);
      return ok;
    });
    gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
  }

  // Asks the filter about a bare name, with no file behind it. The contains flags tell GTK which
  // fields are filled in, and the name goes into both so that a rule on either one can judge it.
  static bool filterTakes(GtkFileFilter* filter, const char* name) {
    GtkFileFilterInfo info{};
    info.contains = GtkFileFilterFlags(GTK_FILE_FILTER_DISPLAY_NAME | GTK_FILE_FILTER_FILENAME);
    info.display_name = name;
    info.filename = name;
    return gtk_file_filter_filter(filter, &info);
  }

  fs::path dir;
};

TEST_F(PickerTest, PicksOneFileThroughAnExtensionFilterInAnyCase) {
  GtkFilePicker picker;
  auto task = picker.pickFile({.title = "Subtitles", .extensions = {"srt", "vtt"}});
  GtkFileChooser* chooser = shownChooser();
  ASSERT_NE(chooser, nullptr);
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(chooser)), "Subtitles");
  EXPECT_FALSE(gtk_file_chooser_get_select_multiple(chooser));

  // Without a filterName the label is built from the extensions: {"srt", "vtt"} reads "*.srt,
  // *.vtt".
  GtkFileFilter* filter = gtk_file_chooser_get_filter(chooser);
  ASSERT_NE(filter, nullptr);
  EXPECT_STREQ(gtk_file_filter_get_name(filter), "*.srt, *.vtt");
  for (const char* yes : {"a.srt", "a.SRT", "b.Vtt", "x.y.srt"}) EXPECT_TRUE(filterTakes(filter, yes)) << yes;
  // Near misses: the extension must come last, follow a dot and be complete.
  for (const char* no : {"a.srt.txt", "srt", "a.sr", "a.mkv"}) EXPECT_FALSE(filterTakes(filter, no)) << no;

  choose(chooser, dir / "episode.SRT", false);
  auto picked = base::runUntil(task);
  ASSERT_TRUE(picked);
  EXPECT_EQ(picked->path, dir / "episode.SRT");
  EXPECT_EQ(picked->name, "episode.SRT");
  EXPECT_EQ(picked->size, fs::file_size(dir / "episode.SRT"));
}

TEST_F(PickerTest, SeveralFilesComeInOneChooser) {
  // A folder of its own with just these two files, so that selecting everything gives exactly two
  // names.
  const fs::path exports = dir / "exports";
  fs::create_directories(exports);
  std::ofstream(exports / "ratings.csv") << "a";
  std::ofstream(exports / "WATCHLIST.csv") << "bb";
  GtkFilePicker picker;
  auto task = picker.pickFiles({.title = "Exports", .extensions = {"csv"}});
  GtkFileChooser* chooser = shownChooser();
  ASSERT_NE(chooser, nullptr);
  EXPECT_TRUE(gtk_file_chooser_get_select_multiple(chooser));
  gtk_file_chooser_set_current_folder(chooser, exports.c_str());
  // Select-all marks only the rows loaded so far, so it is repeated on each pass until both files
  // are selected.
  base::runUntil([&] {
    gtk_file_chooser_select_all(chooser);
    GSList* names = gtk_file_chooser_get_filenames(chooser);
    const guint n = g_slist_length(names);
    g_slist_free_full(names, g_free);
    return n == 2;
  });
  gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
  auto picked = base::runUntil(task);
  ASSERT_EQ(picked.size(), 2u);
  // The order of the answers is not part of the check. Sorting is by byte, which puts the capital
  // "WATCHLIST.csv" before "ratings.csv".
  std::vector<std::string> names = {picked[0].name, picked[1].name};
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"WATCHLIST.csv", "ratings.csv"}));
}

TEST_F(PickerTest, ContentTypesFilterByType) {
  GtkFilePicker picker;
  auto task = picker.pickFile({.filterName = "Videos", .mimeTypes = {"video/*"}});
  GtkFileChooser* chooser = shownChooser();
  ASSERT_NE(chooser, nullptr);
  GtkFileFilter* filter = gtk_file_chooser_get_filter(chooser);
  ASSERT_NE(filter, nullptr);
  EXPECT_STREQ(gtk_file_filter_get_name(filter), "Videos");
  // Supplies a MIME type alone, so the verdict cannot come from a file name.
  auto takesType = [&](const char* type) {
    GtkFileFilterInfo info{};
    info.contains = GTK_FILE_FILTER_MIME_TYPE;
    info.mime_type = type;
    return gtk_file_filter_filter(filter, &info);
  };
  EXPECT_TRUE(takesType("video/x-matroska"));
  EXPECT_TRUE(takesType("video/mp4"));
  EXPECT_FALSE(takesType("text/plain"));
  gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL);
  EXPECT_EQ(base::runUntil(task), std::nullopt);
}

TEST_F(PickerTest, OneChooserAtATimeAndCancelAnswersNothing) {
  GtkFilePicker picker;
  auto first = picker.pickFile({});
  GtkFileChooser* chooser = shownChooser();
  ASSERT_NE(chooser, nullptr);

  // The refusal is immediate: the task is already done when the call returns, and its error comes
  // out of result(), not out of pickFolder.
  auto second = picker.pickFolder();
  ASSERT_TRUE(second.done());
  try {
    second.result();
    ADD_FAILURE() << "a second chooser opened";
  } catch (const PickerError& e) {
    EXPECT_EQ(e.code(), "already_active");
  }
  EXPECT_FALSE(first.done());  // the first one is untouched

  gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL);
  EXPECT_EQ(base::runUntil(first), std::nullopt);

  // Closed again: a new chooser opens.
  auto third = picker.pickFolder("Download folder");
  GtkFileChooser* next = shownChooser();
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(gtk_file_chooser_get_action(next), GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER);
  choose(next, dir / "season 1", true);
  EXPECT_EQ(base::runUntil(third), dir / "season 1");
}

}  // namespace
}  // namespace platform
