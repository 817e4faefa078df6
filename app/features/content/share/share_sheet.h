#pragma once
// The app's share sheet for a link: "Share <label>", a note, and two actions,
// "Copy link" (which then reads "Copied") and "More", the system share, which
// on this desktop copies the label and link and says so.
//
//   co_await showShareSheet(cx, review.name + " on " + title, siteRoot() + "/");

#include <string>

#include "base/async/task.h"
#include "ui/view.h"

namespace bl {

base::Task<> showShareSheet(ui::Context& cx, std::string label, std::string link);

class ShareSheet : public ui::StatefulView {
 public:
  ShareSheet(std::string label, std::string link) : label(std::move(label)), link(std::move(link)) {}
  const std::string label, link;
  std::unique_ptr<ui::StateBase> createState() const override;
};

}  // namespace bl
