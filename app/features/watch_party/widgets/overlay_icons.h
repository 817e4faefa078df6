#pragma once
// The line icons of the views over the film: the microphone, the speaker on
// and off, and the chat bubble of the people pill.

#include "core/widgets/app_icons.h"

namespace bl::OverlayIcons {

using AppIcons::detail::path;

inline const IconData mic = {
    path("M12 3.5C13.4 3.5 14.5 4.6 14.5 6V11.5C14.5 12.9 13.4 14 12 14C10.6 14 9.5 12.9 9.5 11.5"
         "V6C9.5 4.6 10.6 3.5 12 3.5Z"),
    path("M6 11C6 14.3 8.7 17 12 17C15.3 17 18 14.3 18 11"), path("M12 17V20.5")};
inline const IconData speaker = {path("M4 9.5H7.5L12 5.5V18.5L7.5 14.5H4Z"),
                                 path("M15.5 9C16.4 9.8 16.9 10.9 16.9 12C16.9 13.1 16.4 14.2 15.5 15"),
                                 path("M18 6.5C19.6 7.9 20.5 9.9 20.5 12C20.5 14.1 19.6 16.1 18 17.5")};
inline const IconData speakerOff = {path("M4 9.5H7.5L12 5.5V18.5L7.5 14.5H4Z"), path("M15.5 9.5L20.5 14.5"),
                                    path("M20.5 9.5L15.5 14.5")};
inline const IconData chat = {path("M4.5 5.5H19.5V16H10L6 19.5V16H4.5Z")};

}  // namespace bl::OverlayIcons
