#include "features/amharic/screen/am_home_warm_up.h"

#include <glib.h>

#include <utility>

#include "core/theme/app_typography.h"
#include "features/home/screen/home_warm_up.h"
#include "ui/warm_up.h"

namespace bl {

namespace {

// The syllables Amharic writes (unassigned points left out: they would only ask for fallbacks),
// the word space and punctuation, and the Ethiopic digits.
struct Range {
  gunichar from, to;
};
constexpr Range kLetters[] = {
    {0x1200, 0x1248}, {0x124A, 0x124D}, {0x1250, 0x1256}, {0x1258, 0x1258}, {0x125A, 0x125D}, {0x1260, 0x1288},
    {0x128A, 0x128D}, {0x1290, 0x12B0}, {0x12B2, 0x12B5}, {0x12B8, 0x12BE}, {0x12C0, 0x12C0}, {0x12C2, 0x12C5},
    {0x12C8, 0x12D6}, {0x12D8, 0x1310}, {0x1312, 0x1315}, {0x1318, 0x135A}, {0x1361, 0x1368}, {0x1369, 0x137C},
};
constexpr int kPerPiece = 48;

}  // namespace

std::vector<std::string> ethiopicSamples() {
  std::vector<std::string> pieces(1);
  int inPiece = 0;
  for (const Range& r : kLetters) {
    for (gunichar ch = r.from; ch <= r.to; ++ch) {
      if (inPiece == kPerPiece) {
        pieces.emplace_back();
        inPiece = 0;
      }
      char utf8[6];
      pieces.back().append(utf8, std::size_t(g_unichar_to_utf8(ch, utf8)));
      ++inPiece;
    }
  }
  return pieces;
}

base::Task<void> warmUpAmHomeText(double textScale, double pixelRatio) {
  std::vector<ui::TextStyle> styles = homeTextStyles();
  // The cards' type label (the "all" tab shows it) and the translation state: the corner tag's
  // word and the title panel's label.
  styles.push_back(AppTypography::body(10, {.weight = 500}));
  styles.push_back(AppTypography::body(10, {.weight = 600}));
  styles.push_back(AppTypography::body(12, {.weight = 600}));
  const std::vector<std::string> samples = ethiopicSamples();
  std::vector<ui::TextSpan> spans;
  for (const ui::TextStyle& st : styles)
    for (const std::string& piece : samples) spans.push_back({.text = piece, .style = st});
  auto warming = ui::warmUpText(std::move(spans), textScale, pixelRatio);
  co_await warming;
}

}  // namespace bl
