#pragma once
// The full player screen's quality choice: automatic quality, a resolution or
// one particular file of the title, grouped by resolution, and the entry that
// reports the playing file as unplayable.

#include <optional>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "features/player/data/playback_connection.h"
#include "features/player/data/stream_option.h"
#include "ui/view.h"

namespace bl {

struct QualityPanelInput {
  std::vector<StreamOption> options;
  // The option playing now; outside the list: none of them.
  int current = -1;
  // The automatic entry: whether it is on and the resolution it plays now; none when not offered.
  struct Automatic {
    bool on = false;
    std::optional<std::string> label;
  };
  std::optional<Automatic> automatic;
  // With more than one audio language the files show their languages.
  std::size_t audioChoiceCount = 0;
};

// One meaning per answer: automatic quality, an option index, or a problem report.
struct QualityPanelPick {
  bool automatic = false;
  std::optional<int> option;
  std::optional<PlaybackProblem> problem;
};

// "1080p", "Other", "4" (a label of one character stays).
std::string qualityGroupLabel(const std::optional<std::string>& heightLabel);
// "1.4 GB · 4.2 Mbps · GROUP · HEVC · Dual audio": the detail line of a resolution's row.
std::string qualityTierDetail(const StreamOption& described, const std::optional<std::string>& audio);

class QualityPanel : public ui::StatefulView {
 public:
  explicit QualityPanel(QualityPanelInput input) : input(std::move(input)) {}
  const QualityPanelInput input;
  std::unique_ptr<ui::StateBase> createState() const override;
};

}  // namespace bl
