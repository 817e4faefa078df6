#pragma once
// The lower part of a moment card: a still of the party sheet as it looked at the moment, with
// the moment's chat lines. Every control in it is inert.

#include <memory>
#include <optional>
#include <string>

#include "features/circle/data/circle_models.h"
#include "features/watch_party/data/party_recap.h"
#include "ui/view.h"

namespace bl::party {

class RecapSheet : public ui::StatelessView {
 public:
  RecapSheet(std::shared_ptr<const PartyRecap> recap, std::size_t moment, std::optional<std::string> viewerId)
      : recap(std::move(recap)), moment(moment), viewerId(std::move(viewerId)) {}
  const std::shared_ptr<const PartyRecap> recap;
  const std::size_t moment;
  const std::optional<std::string> viewerId;
  ui::Ref build(ui::Context& cx) const override;

  // A chat line as the message the chat row shows.
  static CircleMessage message(const RecapLine& line, std::int64_t index);
};

}  // namespace bl::party
