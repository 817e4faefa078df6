// A viewport whose content moved in part since it painted: what lies before a line (a header that
// grew or shrank in place) stays where it was, and only the content past that line moved.
#pragma once

#include <optional>

#include "ui/geometry.h"

namespace ui::detail {

class ShiftsInPart {
 public:
  virtual ~ShiftsInPart() = default;
  // The part of the viewport (local) whose pixels move by its content shift: the rest stands,
  // changed only where its boxes are marked. None: the whole viewport moves.
  virtual std::optional<Rect> shiftingPart() const = 0;
};

}  // namespace ui::detail
