#pragma once
// A party's card among a circle's messages: the recap's first card, small, which opens the
// recap; a dark frame while the recap loads, a plain card with the title when there is none.
// PartyCard paints the party card at its full size here and on the recap screen.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "features/watch_party/data/party_recap.h"
#include "ui/image/raster_image.h"
#include "ui/view.h"

namespace bl::party {

// Only ASCII letters and digits name a party; anything else never reaches a request path.
bool isRecapCode(const std::string& code);

class PartyCard : public ui::StatelessView {
 public:
  PartyCard(std::shared_ptr<const PartyRecap> recap, ui::ImageRef picture, ui::ImageRef glow,
            std::optional<ui::Color> light)
      : recap(std::move(recap)), picture(std::move(picture)), glow(std::move(glow)), light(light) {}
  const std::shared_ptr<const PartyRecap> recap;
  const ui::ImageRef picture, glow;
  const std::optional<ui::Color> light;
  ui::Ref build(ui::Context& cx) const override;
};

class PartyCardMessage : public ui::StatefulView {
 public:
  PartyCardMessage(std::string code, std::optional<std::string> title, std::optional<std::string> image,
                   std::int64_t circleId, ui::Key key = {})
      : ui::StatefulView(std::move(key)),
        code(std::move(code)),
        title(std::move(title)),
        image(std::move(image)),
        circleId(circleId) {}
  const std::string code;
  const std::optional<std::string> title, image;
  const std::int64_t circleId;
  std::unique_ptr<ui::StateBase> createState() const override;
};

}  // namespace bl::party
