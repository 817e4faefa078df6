#pragma once
// The back control at the top of pages pushed over the tabs: a round chevron
// and "Back" that close the page; on the desktop layout a page shown as a
// shell library destination keeps only 12 of space instead.

#include "ui/view.h"

namespace bl {

ui::Ref BackRow();

}  // namespace bl
