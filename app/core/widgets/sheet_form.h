#pragma once
// What a control needs to know of the sheet around it without including the
// shell: whether it stands in a dialog-form sheet, and whether inside that
// sheet's compact action row. Defined beside the sheet presenter.

#include "ui/view.h"

namespace bl {

bool inDialogSheet(ui::Context& cx);
bool inCompactSheetActions(ui::Context& cx);

}  // namespace bl
