#pragma once
// The library import card: pick the source, follow its export steps, attach
// the exported file or files, choose what comes across, and start; the
// service's job then shows in a panel, asked about every 2 s while it runs.
//
//   ImportSection()

#include "features/me/data/import_api.h"
#include "ui/view.h"

namespace bl {

ui::Ref ImportSection();

// The panel's title and detail for a job.
std::string importJobTitle(const ImportJob& job);
std::string importJobDetail(const ImportJob& job);
// The share of the bar a running job fills: 0.04 to 1.
double importJobProgress(const ImportJob& job);

}  // namespace bl
