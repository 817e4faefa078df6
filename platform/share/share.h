#pragma once
// Sharing. The Linux desktop has no system share sheet, so sharing copies the
// text to the clipboard and answers that it did, for the app to say so.

#include <string_view>

namespace platform {

enum class ShareOutcome { copied, failed };

// subject names what is shared where a share sheet would show it; the
// clipboard has no place for it.
ShareOutcome shareText(std::string_view text, std::string_view subject = {});

}  // namespace platform
