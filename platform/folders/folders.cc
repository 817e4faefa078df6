/*
 * Resolves each Folder to a path through GLib's directory calls and holds the process-wide
 * provider behind folders(). Support and temporary must come back absolute, or FolderError is
 * thrown; documents and downloads may be absent and then give nullopt. Lookups go through
 * instance(), which prefers an installed provider to the built-in XDG one.
 */
#include "platform/folders/folders.h"

#include <glib.h>

#include <string>

namespace platform {

std::string_view folderName(Folder folder) {
  switch (folder) {
    case Folder::support:
      return "support";
    case Folder::temporary:
      return "temporary";
    case Folder::documents:
      return "documents";
    case Folder::downloads:
      return "downloads";
  }
  return "unknown";
}

namespace {

// Not owned: an installed provider must stay alive until install() replaces it or resets it with
// nullptr.
Folders* g_installed = nullptr;

std::filesystem::path absoluteOrThrow(const char* raw, Folder folder) {
  if (!raw || !*raw) throw FolderError("no " + std::string(folderName(folder)) + " folder from the platform");
  std::filesystem::path p(raw);
  if (!p.is_absolute()) {
    throw FolderError("the " + std::string(folderName(folder)) + " folder is not an absolute path: " + p.string());
  }
  // Works on the text alone: /a/./b/../c becomes /a/c without touching the disk or following
  // links.
  return p.lexically_normal();
}

std::optional<std::filesystem::path> userSpecial(GUserDirectory which) {
  const char* raw = g_get_user_special_dir(which);
  if (!raw || !*raw) return std::nullopt;
  std::filesystem::path p = std::filesystem::path(raw).lexically_normal();
  // xdg-user-dirs writes $HOME for a folder the user switched off.
  std::filesystem::path home = std::filesystem::path(g_get_home_dir()).lexically_normal();
  if (!p.is_absolute() || p == home) return std::nullopt;
  return p;
}

}  // namespace

Folders& Folders::instance() {
  // Built on the first call, even when another provider is installed.
  static XdgFolders xdg;
  return g_installed ? *g_installed : xdg;
}

void Folders::install(Folders* folders) { g_installed = folders; }

std::optional<std::filesystem::path> XdgFolders::path(Folder folder) const {
  switch (folder) {
    case Folder::support:
      return absoluteOrThrow(g_get_user_data_dir(), folder) / std::string(kAppFolderName);
    case Folder::temporary:
      return absoluteOrThrow(g_get_tmp_dir(), folder);
    case Folder::documents:
      return userSpecial(G_USER_DIRECTORY_DOCUMENTS);
    case Folder::downloads:
      return userSpecial(G_USER_DIRECTORY_DOWNLOAD);
  }
  return std::nullopt;
}

}  // namespace platform
