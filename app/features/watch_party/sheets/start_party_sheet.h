#pragma once
// The sheet that starts a party from a title: pick the chats, friends and
// circles to invite (at most 30, searchable past 6), then start. It answers
// the new party's code or the service's refusal; closing it answers nothing.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "core/api/api_exception.h"
#include "ui/view.h"

namespace bl::party {

struct StartAnswer {
  std::optional<std::string> code;
  std::optional<ApiException> error;
};

struct StartPartyInput {
  std::int64_t contentId = 0;
  std::string title;
  std::optional<std::string> poster;
  std::optional<std::string> hint;
};

class StartPartySheet : public ui::StatefulView {
 public:
  explicit StartPartySheet(StartPartyInput input) : input(std::move(input)) {}
  const StartPartyInput input;
  static constexpr std::size_t kMaxSelected = 30;
  std::unique_ptr<ui::StateBase> createState() const override;
};

base::Task<std::optional<StartAnswer>> showStartPartySheet(ui::Context& cx, StartPartyInput input);

// The circle name a start sends: the first 40 characters (code points) of the title.
std::string partyCircleName(const std::string& title);

}  // namespace bl::party
