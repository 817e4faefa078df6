#pragma once
// A round face of a person or chat: the picture, or the name's first letter
// in upper case ("?" for no name).

#include <optional>
#include <string>

#include "ui/view.h"

namespace bl::party {

ui::Ref PartyFace(double size, const std::optional<std::string>& image, const std::string& name);
// The first character of the name in upper case, "?" when empty.
std::string faceLetter(const std::string& name);

}  // namespace bl::party
