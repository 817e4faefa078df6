#pragma once
// The desktop clipboard (GTK's CLIPBOARD selection), on the loop thread.

#include <optional>
#include <string>
#include <string_view>

#include "base/async/task.h"

namespace platform {

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  // False when there is no display to hold it. Invalid UTF-8 is replaced.
  virtual bool setText(std::string_view text) = 0;
  // nullopt when the clipboard holds no text (or there is no display).
  virtual base::Task<std::optional<std::string>> getText() = 0;

  // The installed clipboard (the system one unless a test installed another).
  static Clipboard& instance();
  // Installs a clipboard; nullptr restores the system one. The caller keeps ownership.
  static void install(Clipboard* clipboard);
};

inline Clipboard& clipboard() { return Clipboard::instance(); }

// The text stays available to a clipboard manager after the program exits.
class SystemClipboard final : public Clipboard {
 public:
  bool setText(std::string_view text) override;
  base::Task<std::optional<std::string>> getText() override;
};

}  // namespace platform
