#pragma once
// The file picker: GTK's native chooser, for one file (by extension or type)
// or one folder. One chooser at a time: asking while one is open fails with
// PickerError whose code is "already_active".

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/async/task.h"

namespace platform {

class PickerError : public std::runtime_error {
 public:
  PickerError(std::string code, const std::string& message) : std::runtime_error(message), _code(std::move(code)) {}
  const std::string& code() const { return _code; }

 private:
  std::string _code;
};

struct PickedFile {
  std::filesystem::path path;
  std::string name;  // the file name, for showing
  std::uintmax_t size = 0;
};

struct PickFileOptions {
  std::string title = "Choose a file";
  // The filter's name in the chooser; made from the extensions when empty.
  std::string filterName;
  // Without the dot, matched in any case ("srt" takes "a.SRT"). With no
  // extensions and no types, any file.
  std::vector<std::string> extensions;
  // Content types such as "video/*".
  std::vector<std::string> mimeTypes;
};

class FilePicker {
 public:
  virtual ~FilePicker() = default;
  // nullopt when the viewer cancelled.
  virtual base::Task<std::optional<PickedFile>> pickFile(PickFileOptions options) = 0;
  virtual base::Task<std::optional<std::filesystem::path>> pickFolder(std::string title = "Choose a folder") = 0;
  // Several files at once, in the chooser's order; empty when cancelled. A
  // picker that takes one at a time answers that one.
  virtual base::Task<std::vector<PickedFile>> pickFiles(PickFileOptions options);

  // The installed picker (GTK's unless a test installed another).
  static FilePicker& instance();
  // Installs a picker; nullptr restores GTK's. The caller keeps ownership.
  static void install(FilePicker* picker);
};

inline FilePicker& filePicker() { return FilePicker::instance(); }

// Modal over the program's active window (or its first shown one).
class GtkFilePicker final : public FilePicker {
 public:
  base::Task<std::optional<PickedFile>> pickFile(PickFileOptions options) override;
  base::Task<std::optional<std::filesystem::path>> pickFolder(std::string title = "Choose a folder") override;
  base::Task<std::vector<PickedFile>> pickFiles(PickFileOptions options) override;

 private:
  bool _open = false;
};

}  // namespace platform
