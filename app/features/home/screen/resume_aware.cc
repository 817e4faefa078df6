/*
 * Turns the entries of the hero's ids into one text and rebuilds only when a notice from the store
 * changes that text.
 */
#include "features/home/screen/resume_aware.h"

#include "features/home/data/continue_watching.h"

namespace bl {

// An entry without a label still gives "+", so gaining or losing an entry always shows: "+E2|-"
// becomes "+E2|+".
std::string ResumeAware::signatureOf(const std::vector<std::int64_t>& ids) {
  std::string out;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (i) out += "|";
    auto entry = ContinueWatching::instance().entryFor(ids[i]);
    out += entry ? "+" + entry->episodeLabel.value_or("") : "-";
  }
  return out;
}

std::unique_ptr<ui::StateBase> ResumeAware::createState() const { return std::make_unique<ResumeAwareState>(); }

void ResumeAwareState::initState() {
  _seen = ResumeAware::signatureOf(view().ids);
  _sub = ContinueWatching::instance().listen([this] {
    std::string now = ResumeAware::signatureOf(view().ids);
    if (now != _seen) setState([&] { _seen = std::move(now); });
  });
}

void ResumeAwareState::didUpdateView(const ResumeAware&) { _seen = ResumeAware::signatureOf(view().ids); }

}  // namespace bl
