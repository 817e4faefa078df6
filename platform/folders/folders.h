#pragma once
// The standard folders of the desktop: application support, temporary,
// documents and downloads, resolved by the XDG rules.
//
// A folder may be absent (nullopt): the user's configuration names no
// documents or downloads folder, for example. A platform that refuses to
// answer throws FolderError; callers decide whether to report it.
// Nothing here creates folders.

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace platform {

enum class Folder { support, temporary, documents, downloads };

// "support", "temporary", "documents", "downloads".
std::string_view folderName(Folder folder);

class FolderError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Folders {
 public:
  virtual ~Folders() = default;

  // The folder's absolute path, nullopt when the platform has none; throws FolderError.
  virtual std::optional<std::filesystem::path> path(Folder folder) const = 0;

  std::optional<std::filesystem::path> support() const { return path(Folder::support); }
  std::optional<std::filesystem::path> temporary() const { return path(Folder::temporary); }
  std::optional<std::filesystem::path> documents() const { return path(Folder::documents); }
  std::optional<std::filesystem::path> downloads() const { return path(Folder::downloads); }

  // The installed provider (the XDG one unless a test installed another).
  static Folders& instance();
  // Installs a provider; nullptr restores the XDG one. The caller keeps ownership.
  static void install(Folders* folders);
};

inline Folders& folders() { return Folders::instance(); }

// The application's folder name inside the XDG data home.
inline constexpr std::string_view kAppFolderName = "brisalune";

// XDG rules through GLib:
// - support: $XDG_DATA_HOME (or ~/.local/share) + "/brisalune"
// - temporary: $TMPDIR (or /tmp)
// - documents, downloads: the user-dirs entries; absent when not configured
//   or when they name the home folder itself (xdg-user-dirs' way of saying "none").
class XdgFolders final : public Folders {
 public:
  std::optional<std::filesystem::path> path(Folder folder) const override;
};

}  // namespace platform
