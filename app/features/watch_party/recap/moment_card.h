#pragma once
// A moment of the party as a phone showed it: the player stage with the moment's picture,
// title, wordmark and caption, the moment's reactions floating over it, and the party sheet
// with the chat of that moment below.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "features/watch_party/data/party_recap.h"
#include "ui/canvas.h"
#include "ui/image/raster_image.h"
#include "ui/view.h"

namespace bl::party {

// A floating reaction before placement, and once placed in the stage.
struct RecapRiser {
  ui::Color color;
  std::string emoji;
  std::string name;
  bool operator==(const RecapRiser&) const = default;
};
struct PlacedRiser {
  ui::Rect box;
  ui::Color color;
  std::string emoji;
  double fade = 1, lift = 1;
  std::string name;
};

// The floats of a moment, at most 12: its reactors round-robin by person, else its emoji counts.
std::vector<RecapRiser> rising(const RecapMoment& moment, const std::optional<std::string>& viewerId);
// The number as text: 125 without a point, 125.5 as it stands.
std::string jsNumber(double n);

// The stage's laid-out words; made for one paint or measurement.
class StageWords {
 public:
  static constexpr double kW = 400, kH = 225;
  StageWords(const PartyRecap& recap, const RecapMoment& moment, const ui::TextStyle& cueStyle);
  void paint(ui::Canvas& c) const;
  // What the floats keep clear of.
  std::vector<ui::Rect> clear() const;

 private:
  ui::Offset markAt() const;
  ui::Offset titleAt() const;
  ui::Offset cueAt() const;
  std::unique_ptr<ui::Paragraph> _mark, _title, _cue;
  ui::TextStyle _cueStyle;
};

class StagePainter : public ui::Painter {
 public:
  StagePainter(std::shared_ptr<const PartyRecap> recap, std::size_t moment, ui::ImageRef picture,
               ui::TextStyle cueStyle)
      : _recap(std::move(recap)), _moment(moment), _picture(std::move(picture)), _cueStyle(std::move(cueStyle)) {}
  void paint(ui::Canvas& c, ui::Size size) const override;
  bool shouldRepaint(const ui::Painter& old) const override;

 private:
  std::shared_ptr<const PartyRecap> _recap;
  std::size_t _moment;
  ui::ImageRef _picture;
  ui::TextStyle _cueStyle;
};

class MomentCard : public ui::StatelessView {
 public:
  static constexpr ui::Size kSize{400, 400.0 * 16 / 9};
  MomentCard(std::shared_ptr<const PartyRecap> recap, std::size_t moment, ui::ImageRef picture,
             std::optional<std::string> viewerId)
      : recap(std::move(recap)), moment(moment), picture(std::move(picture)), viewerId(std::move(viewerId)) {}
  const std::shared_ptr<const PartyRecap> recap;
  const std::size_t moment;
  const ui::ImageRef picture;
  const std::optional<std::string> viewerId;
  ui::Ref build(ui::Context& cx) const override;

  static std::vector<PlacedRiser> place(const PartyRecap& recap, const RecapMoment& moment,
                                        const std::optional<std::string>& viewerId,
                                        const std::vector<ui::Rect>& clear, const ui::TextStyle& base);
  static ui::TextStyle cueStyle(const ui::TextStyle& base);
};

}  // namespace bl::party
