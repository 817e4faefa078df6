#pragma once
// The recap of one watch party as a deck of cards: the party card, then one card per moment.
// Each card saves as a PNG into Downloads; an unfinished circle party of a Premium viewer can
// start again where it stopped.
//
//   co_await openPartyRecap(cx, code, {.circleId = circle, .justEnded = true});

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "base/observe/slot.h"
#include "ui/image/raster_image.h"
#include "ui/view.h"

namespace ui {
class NavigatorState;
}

namespace bl::party {

class RecapDoors {
 public:
  // The party screens' one way into a party by its code, on the root navigator (the recap has
  // closed by then); ends when that screen closes.
  static base::Slot<base::Task<>(ui::NavigatorState& root, std::string code)> openWatchParty;
};

struct RecapOpenOptions {
  std::optional<std::int64_t> circleId;
  bool justEnded = false;
};

// Pushes the recap screen on the root navigator; ends when it is closed.
base::Task<> openPartyRecap(ui::Context& cx, std::string code, RecapOpenOptions o = {});

// "brisalune-<title>-party.png" for the party card, "...-moment-<index>.png" for a moment's.
std::string recapFileName(const std::optional<std::string>& title, int index);
// The picture at an http address, or none; gives up after 8 s.
base::Task<ui::ImageRef> decodePicture(std::optional<std::string> address);
// Writes bytes into folder under name, or the first free of name-2, name-3, … (before ".png"),
// created exclusively: an earlier file is never replaced. Answers the path written; throws
// std::system_error when the folder refuses.
std::filesystem::path writeFresh(const std::filesystem::path& folder, const std::string& name,
                                 const std::vector<std::uint8_t>& bytes);

class PartyRecapScreen : public ui::StatefulView {
 public:
  PartyRecapScreen(std::string code, bool justEnded = false, std::optional<std::int64_t> circleId = std::nullopt)
      : code(std::move(code)), justEnded(justEnded), circleId(circleId) {}
  const std::string code;
  const bool justEnded;
  const std::optional<std::int64_t> circleId;
  std::unique_ptr<ui::StateBase> createState() const override;

  static constexpr std::int64_t kTryStepMs = 900;
  static constexpr int kTries = 5;
  static constexpr std::int64_t kPictureLimitMs = 8000;
};

}  // namespace bl::party
