#pragma once
// The party card's painter and the drawing the recap cards share: their faces and type, the
// seeded generator that places their decorations, and the picture helpers that make the glow
// and the light colour of a party's picture.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "features/watch_party/data/party_recap.h"
#include "features/watch_party/recap/recap_words.h"
#include "ui/canvas.h"
#include "ui/image/raster_image.h"

namespace bl::party {

namespace recap_colors {
inline constexpr ui::Color kPaper{0xFFF6F3EE};
inline constexpr ui::Color kTeal{0xFF81D8D0};
inline constexpr ui::Color kGold{0xFFFFD54F};
inline constexpr ui::Color kInk{0xFF111111};
inline constexpr ui::Color kFilmBlack{0xFF060606};
inline constexpr ui::Color kShade{0x8C000000};
}  // namespace recap_colors

enum class TextAt { left, right, centre };

// A deterministic generator of numbers in [0, 1) seeded by a text: a party's cards look the
// same every time.
std::function<double()> seeded(const std::string& text);

ui::TextStyle serif(ui::Color color, double size, bool italic = false);
ui::TextStyle lufga(int weight, ui::Color color, double size, double spacing = 0);

struct LaidOptions {
  ui::TextAlign align = ui::TextAlign::left;
  std::optional<int> maxLines;
  double maxWidth = ui::kInfinity;
};
std::unique_ptr<ui::Paragraph> laid(const ui::TextSpan& span, LaidOptions o = {});
// Draws text with its alphabetic baseline at baseline; answers its width.
double drawText(ui::Canvas& c, const std::string& text, const ui::TextStyle& style, TextAt at, double x,
                double baseline);
Measure measureIn(const ui::TextStyle& style);
void caps(ui::Canvas& c, const std::string& text, ui::Color color, double x, double baseline, double size,
          TextAt at = TextAt::left);
// The rectangle filled in the shade colour, blurred by blur / 2.
void shadowRect(ui::Canvas& c, const ui::Rect& rect, double blur);
void disc(ui::Canvas& c, const std::string& letter, ui::Color color, ui::Offset centre);
void wordmark(ui::Canvas& c, double right);
ui::Path screenPath();
void filmStrip(ui::Canvas& c, const ui::ImageRef& picture, const ui::Rect& rect, double progress);

// The picture stretched into width × height pixels.
ui::ImageRef shrink(const ui::ImageRef& picture, int width, int height);
ui::ImageRef glowOf(const ui::ImageRef& picture);
std::optional<ui::Color> pictureLight(const ui::ImageRef& picture);

// The party card, 1080 × 1620 units.
class PartyPainter : public ui::Painter {
 public:
  PartyPainter(std::shared_ptr<const PartyRecap> recap, ui::ImageRef picture, ui::ImageRef glow, ui::Color light)
      : _recap(std::move(recap)), _picture(std::move(picture)), _glow(std::move(glow)), _light(light) {}
  static constexpr ui::Size kSize{1080, 1620};
  void paint(ui::Canvas& c, ui::Size size) const override;
  bool shouldRepaint(const ui::Painter& old) const override;

 private:
  // The title's box inside the screen when it is drawn there.
  std::optional<ui::Rect> screen(ui::Canvas& c) const;
  void halo(ui::Canvas& c) const;
  void emojis(ui::Canvas& c, const std::optional<ui::Rect>& keepClear) const;
  void discs(ui::Canvas& c) const;
  void lowerBlock(ui::Canvas& c) const;
  std::shared_ptr<const PartyRecap> _recap;
  ui::ImageRef _picture, _glow;
  ui::Color _light;
};

}  // namespace bl::party
