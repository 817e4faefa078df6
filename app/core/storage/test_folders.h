/*
 * Maps each folder request to a path below one temporary root, without creating the folder it
 * names, and lets a test make the downloads folder missing or refused through two flags.
 */
#pragma once
// Tests: the platform's folders in a fresh temporary folder, installed for the
// lifetime of the object, with the preferences store closed at the end.

#include <glib.h>

#include <filesystem>
#include <optional>
#include <stdexcept>

#include "platform/folders/folders.h"
#include "platform/prefs/prefs.h"

namespace bl::test {

class TestFolders : public platform::Folders {
 public:
  TestFolders() {
    gchar* dir = g_dir_make_tmp("bl-folders-XXXXXX", nullptr);
    if (!dir) throw std::runtime_error("no temporary folder");
    root = dir;
    g_free(dir);
    platform::Folders::install(this);
  }
  ~TestFolders() override {
    // The store is closed first, while its file still exists; the root is removed last. The error
    // code keeps a failed removal from throwing out of the destructor.
    platform::Prefs::closeAll();
    platform::Folders::install(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }

  std::optional<std::filesystem::path> path(platform::Folder folder) const override {
    switch (folder) {
      case platform::Folder::support:
        return root / "support";
      case platform::Folder::temporary:
        return root / "tmp";
      case platform::Folder::documents:
        return root / "Documents";
      case platform::Folder::downloads:
        // Tested before haveDownloads, so a refusal wins when both flags are changed.
        if (refuseDownloads) throw platform::FolderError("portal said no");
        if (!haveDownloads) return std::nullopt;
        return root / "Downloads";
    }
    return std::nullopt;
  }

  std::filesystem::path prefsFile() const { return root / "support" / std::string(platform::kPrefsFileName); }

  std::filesystem::path root;
  bool haveDownloads = true;
  bool refuseDownloads = false;
};

}  // namespace bl::test
