/*
 * Puts the text on the clipboard and turns its yes or no into a ShareOutcome.
 */
#include "platform/share/share.h"

#include "platform/clipboard/clipboard.h"

namespace platform {

ShareOutcome shareText(std::string_view text, std::string_view subject) {
  (void)subject;
  return clipboard().setText(text) ? ShareOutcome::copied : ShareOutcome::failed;
}

}  // namespace platform
