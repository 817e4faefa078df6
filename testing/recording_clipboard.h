#pragma once
// A clipboard of this process alone, installed while it lives: test programs run side by
// side on one display, where the system clipboard is everyone's.

#include <optional>
#include <string>
#include <string_view>

#include "platform/clipboard/clipboard.h"

namespace bl::test {

class RecordingClipboard final : public platform::Clipboard {
 public:
  RecordingClipboard() { platform::Clipboard::install(this); }
  ~RecordingClipboard() override { platform::Clipboard::install(nullptr); }
  RecordingClipboard(const RecordingClipboard&) = delete;
  RecordingClipboard& operator=(const RecordingClipboard&) = delete;

  bool setText(std::string_view t) override {
    text = std::string(t);
    return true;
  }
  base::Task<std::optional<std::string>> getText() override { co_return text; }

  std::optional<std::string> text;
};

}  // namespace bl::test
