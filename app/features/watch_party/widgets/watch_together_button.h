#pragma once
// The title page's "Watch together" pill: shown only when the service offers
// this viewer a party (asked once per viewer for every button of the process,
// fresh for 300 s). A tap opens the start sheet; a started party opens its
// join screen, a refused one its limit sheet or a message.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/async/task.h"
#include "base/observe/notifier.h"
#include "features/watch_party/data/party_state.h"
#include "ui/view.h"

namespace bl::party {

struct PartyOffer {
  bool offer = false;
  bool premium = false;
  std::optional<PartyRules> rules;
};

// The availability answer shared by every button.
class PartyOfferCache {
 public:
  static constexpr std::int64_t kFreshMs = 300'000;
  struct Pending : base::Notifier {
    bool done = false;
    std::optional<PartyOffer> offer;  // none after a failure
  };
  // The answer for this viewer, asked again when absent, stale or another viewer's.
  static std::shared_ptr<Pending> ask(const std::string& viewerId);
  static void resetForTest();
};

class WatchTogetherButton : public ui::StatefulView {
 public:
  WatchTogetherButton(std::int64_t contentId, std::string title, std::optional<std::string> poster)
      : contentId(contentId), title(std::move(title)), poster(std::move(poster)) {}
  const std::int64_t contentId;
  const std::string title;
  const std::optional<std::string> poster;
  std::unique_ptr<ui::StateBase> createState() const override;
};

}  // namespace bl::party
