#pragma once
// The edition's translation-state views: the label of a title's state, the
// small tag in a poster's corner, the panel of a title page, and the marker of
// the home row a card sits in. The state views show nothing outside the
// edition and for titles the edition's catalogue lacks, and follow its changes.
//
//   AmLabel::of(contentId), ui::make<AmCornerTag>(contentId), ui::make<AmTitlePanel>(contentId, isSeries)

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "features/amharic/data/am_catalog.h"
#include "ui/view.h"

namespace bl {

// The state in words ("በአማርኛ ተተርጉሟል"), empty for none; short: the corner tag's word.
std::string amStateText(AmState state, bool isSeries = false);
std::string amStateShort(AmState state);
ui::Color amStateColor(AmState state);

class AmLabel {
 public:
  static ui::Ref of(std::int64_t contentId);
};

class AmCornerTag : public ui::StatefulView {
 public:
  explicit AmCornerTag(std::int64_t contentId) : contentId(contentId) {}
  const std::int64_t contentId;
  std::unique_ptr<ui::StateBase> createState() const override;
};

class AmTitlePanel : public ui::StatefulView {
 public:
  AmTitlePanel(std::int64_t contentId, bool isSeries) : contentId(contentId), isSeries(isSeries) {}
  const std::int64_t contentId;
  const bool isSeries;
  std::unique_ptr<ui::StateBase> createState() const override;
};

// Around each row of the edition's home: the row's id, for the row-tap statistic.
class AmRowScope : public ui::InheritedView {
 public:
  AmRowScope(std::string row, ui::Ref child) : ui::InheritedView(std::move(child)), row(std::move(row)) {}
  const std::string row;
  bool updateShouldNotify(const ui::InheritedView& old) const override {
    return static_cast<const AmRowScope&>(old).row != row;
  }
  // The row a context lies in, none outside the edition's home rows.
  static std::optional<std::string> rowOf(ui::Context& cx);
  // Records the tap of a title in the context's row, when it lies in one.
  static void noteTap(ui::Context& cx, std::int64_t contentId);
};

}  // namespace bl
