/*
 * Checks the text code from measured sizes down to pixels, through `measureText` and `Paragraph`
 * alone and through views mounted in a `Tester`. Expected sizes are mostly measured with the same
 * code rather than written as constants, so the tests compare relations such as "twice the line
 * height" and tolerate small differences between installed faces. A `Paragraph` is built, laid out
 * at a width and only then read or painted. The record of matched font styles and the layout cache
 * outlive a single test, so the tests read their counters before a step and compare differences,
 * not absolute totals.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "base/async/run_until.h"
#include "base/async/worker.h"
#include "layout_cache.h"
#include "ui/idle_work.h"
#include "ui/pixel_diff.h"
#include "ui/tester.h"
#include "ui/text_fit.h"
#include "ui/ui.h"
#include "ui/warm_up.h"

namespace {

// The family is named so that results do not hang on what the system picks as its default, and the
// size is one that later expectations compute with.
const ui::TextStyle kStyle{.family = "DejaVu Sans", .size = 16};

// The width comes back rounded up to a hundredth of a pixel.
double widthOf(const std::string& s, ui::TextStyle st = kStyle) {
  return ui::measureText({.text = s}, {.style = st}).size.width;
}

// Widths are built from measured words plus one pixel: enough for the rounding, too little for
// another word. At `two + 1`, for example, "word word" fits, a third word does not, and four words
// give two lines.
TEST(Text, LineCountsAndEllipsisForWidths) {
  const std::string four = "word word word word";
  const double one = widthOf("word"), two = widthOf("word word"), all = widthOf(four);
  struct Case {
    const char* name;
    ui::TextOptions o;
    double width;
    int lines;
    bool exceeded;
  };
  const std::vector<Case> cases = {
      {"fits on one line", {}, all + 1, 1, false},
      {"two words a line", {}, two + 1, 2, false},
      {"one word a line", {}, one + 1, 4, false},
      {"unbounded", {}, ui::kInfinity, 1, false},
      {"max lines clip", {.maxLines = 3}, one + 1, 3, true},
      {"max lines exactly met", {.maxLines = 2}, two + 1, 2, false},
      {"one line with ellipsis", {.maxLines = 1, .overflow = ui::TextOverflow::ellipsis}, two + 1, 1, true},
      {"two lines with ellipsis", {.maxLines = 2, .overflow = ui::TextOverflow::ellipsis}, one + 1, 2, true},
      {"no soft wrap", {.softWrap = false}, one + 1, 1, false},
      {"newlines break", {}, ui::kInfinity, 2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui::TextOptions o = c.o;
    o.style = kStyle;
    // The text is picked by the case's name, so renaming that case without changing this string
    // would test the four words instead and fail on the line count.
    std::string text = std::string(c.name) == "newlines break" ? "word\nword" : four;
    auto m = ui::measureText({.text = text}, o, c.width);
    EXPECT_EQ(m.lineCount, c.lines);
    EXPECT_EQ(m.didExceedMaxLines, c.exceeded);
    // Without soft wrap the one line may run past the width given, so the bound is only checked
    // where lines can break.
    if (std::isfinite(c.width) && o.softWrap) {
      EXPECT_LE(m.size.width, c.width);
    }
  }
}

// A text cut to its lines before layout looks as the whole one does: the same
// lines, the same ellipsis, and overflowing exactly when the whole one did.
TEST(Text, ACutToTheLinesShowsWhatTheWholeTextShows) {
  std::string prose;
  while (prose.size() < 200'000) prose += "The night train never stops at Addis, whatever its riders say. ";
  // A run of the letter i puts the most characters on a line, which tests the assumed narrowest
  // advance: if real glyphs were narrower than that share of the size, the cut would lose visible
  // text.
  std::string narrow(100'000, 'i');
  std::string ethiopic;
  while (ethiopic.size() < 60'000) ethiopic += "ሰላም ለዓለም ";
  std::string lines;
  // Here the line breaks, not the width, decide where the text may be cut. The fourth break starts
  // the allowance for one more line: 7 characters come before it, 251 more are allowed, and the
  // cut falls after 259 bytes.
  for (int i = 0; i < 5000; ++i) lines += "a\n";
  struct Case {
    const char* what;
    std::string text;
    int lines;
    double width;
    // An upper bound on the cut, in bytes rather than characters, so the Ethiopic case gets three
    // times the room of the Latin one.
    std::size_t mostBytes;
  };
  const Case cases[] = {
      {"prose in three lines", prose, 3, 400, 4'000},   {"prose in twenty lines", prose, 20, 300, 20'000},
      {"the narrowest letters", narrow, 3, 400, 4'000}, {"Ethiopic, three bytes a letter", ethiopic, 3, 400, 12'000},
      {"one letter a line", lines, 3, 400, 600},         {"short text whole", "A night train.", 3, 400, 100},
      {"two lines that fit", "a\nb", 2, 400, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // At size 16 the narrowest advance is 1.6 pixels, so a width of 400 allows 250 + 1 characters
    // a line. Three lines hold at most 753, and the cut keeps 754 so that it still overflows.
    const std::string cut = ui::cutToLines(c.text, kStyle, c.lines, c.width);
    EXPECT_LE(cut.size(), c.mostBytes);
    EXPECT_TRUE(c.text.starts_with(cut));
    // The cut advances by whole characters; a cut by bytes could split a three-byte Ethiopic
    // letter and leave invalid UTF-8.
    EXPECT_TRUE(g_utf8_validate(cut.data(), static_cast<gssize>(cut.size()), nullptr));
    const ui::TextOptions o{.style = kStyle, .maxLines = c.lines, .overflow = ui::TextOverflow::ellipsis};
    const ui::TextMetrics whole = ui::measureText({.text = c.text}, o, c.width);
    const ui::TextMetrics part = ui::measureText({.text = cut}, o, c.width);
    EXPECT_EQ(part.size, whole.size);
    EXPECT_EQ(part.lineCount, whole.lineCount);
    // This is what the one extra character is for: a text cut to exactly what fits would lose its
    // ellipsis and report that nothing was left out.
    EXPECT_EQ(part.didExceedMaxLines, whole.didExceedMaxLines);
  }
  // With no finite width there is no limit to characters on a line, so the text must come back
  // whole.
  EXPECT_EQ(ui::cutToLines(prose, kStyle, 3, ui::kInfinity), prose);
}

TEST(Text, AnEllipsisEndsTheLastLineAllowedEvenWhenMoreLinesFollowABreak) {
  // Three short lines, and a long one before a short one.
  for (const char* text : {"word\nword\nword", "word word word word word word word word\nword"}) {
    SCOPED_TRACE(text);
    ui::Paragraph p({.text = text, .style = kStyle}, {.maxLines = 2, .overflow = ui::TextOverflow::ellipsis});
    // Wide enough for one word but not two, so the long paragraph of the second text wraps at each
    // word and passes two lines before its break is reached.
    p.layout(widthOf("word wo"));
    EXPECT_EQ(p.lineCount(), 2);
    EXPECT_TRUE(p.didExceedMaxLines());
    // Plain clipping to the first lines also sets `didExceedMaxLines`, so the Pango layout itself
    // is asked whether it drew an ellipsis.
    EXPECT_TRUE(pango_layout_is_ellipsized(p.pangoLayout()));
    // Wide enough again, the breaks are back.
    p.layout(ui::kInfinity);
    // The layout that ended in an ellipsis had breaks turned into spaces, and a new width has to
    // start from the original text. The first text then has three lines clipped to two, the second
    // has just its own two; with the breaks still gone, either would be a single line.
    EXPECT_EQ(p.lineCount(), 2);
  }
}

TEST(Text, EllipsisCutsInsideItsBox) {
  ui::Tester t({.size = {400, 300}});
  const std::string title = "A very long title that cannot possibly fit in the card";
  t.mount(ui::Align(
      {.alignment = ui::Alignment::topLeft},
      ui::Sized({.width = 120},
                ui::Column(
                    {.crossAxis = ui::CrossAxisAlignment::start},
                    {ui::Text(title, {.style = kStyle, .maxLines = 1, .overflow = ui::TextOverflow::ellipsis}),
                     ui::Keyed("detail",
                               ui::Text(title + " " + title,
                                        {.style = kStyle, .maxLines = 2, .overflow = ui::TextOverflow::ellipsis}))}))));
  const double lineHeight = ui::measureText({.text = "x"}, {.style = kStyle}).size.height;
  // The view reports its whole plain text even when it is shown shortened, so the full title still
  // finds it.
  ui::Rect r = t.rect(ui::find::text(title));
  EXPECT_LE(r.width, 120);
  EXPECT_NEAR(r.height, lineHeight, 0.5);
  ui::Rect d = t.rect(ui::find::byKey("detail"));
  EXPECT_NEAR(d.height, 2 * lineHeight, 1);
  EXPECT_NEAR(d.y, r.bottom(), 1e-9);
}

TEST(Text, StyleFieldsChangeTheMeasure) {
  const double plain = widthOf("spacing");
  ui::TextStyle spaced = kStyle;
  spaced.letterSpacing = 2;
  // Seven letters at 2 pixels each add 14. The tolerance is a little over one letter's spacing,
  // which leaves room for how the spacing is shared out at the ends of the run.
  EXPECT_NEAR(widthOf("spacing", spaced) - plain, 7 * 2, 2.5);

  ui::TextStyle bold = kStyle;
  bold.weight = 700;
  EXPECT_GT(widthOf("weight", bold), widthOf("weight"));

  const double h1 = ui::measureText({.text = "a\nb"}, {.style = kStyle}).size.height;
  ui::TextStyle tall = kStyle;
  tall.height = 2;
  const double h2 = ui::measureText({.text = "a\nb"}, {.style = tall}).size.height;
  // The height is a multiple of the font size, not of the face's own line height: two lines, times
  // 2, times 16 make 64 pixels.
  EXPECT_NEAR(h2, 2 * 2 * 16, 1.5);
  EXPECT_GT(h2, h1);

  const auto big = ui::measureText({.text = "scale"}, {.style = kStyle, .textScale = 2});
  EXPECT_NEAR(big.size.width, 2 * widthOf("scale"), 1.5);
}

TEST(Text, WindowTextScaleAndInheritedStyleReachText) {
  ui::Tester t({.size = {400, 300}, .textScale = 1.5});
  // The inner style sets only the weight and must inherit the family and size from the outer one.
  // With the window's scale the text is drawn at 20 × 1.5 = 30 pixels, bold.
  t.mount(ui::DefaultTextStyle({.family = "DejaVu Sans", .size = 20, .color = ui::Color(0xFF102030)},
                               ui::Center(ui::DefaultTextStyle({.weight = 700}, ui::Text("Hello")))));
  // No view tree supplies a scale to a direct measurement, so it is passed in the options; without
  // it the text would be measured at 1.
  const double expected =
      ui::measureText({.text = "Hello"},
                      {.style = {.family = "DejaVu Sans", .size = 20, .weight = 700}, .textScale = 1.5})
          .size.width;
  EXPECT_NEAR(t.rect(ui::find::text("Hello")).width, expected, 0.01);
}

TEST(Text, RichSpansAreOneTextForFinders) {
  ui::Tester t;
  t.mount(ui::Center(
      ui::RichText({.text = "Watch ",
                    .style = kStyle,
                    .children = {{.text = "now", .style = {.weight = 800, .color = ui::Color(0xFFE8A13A)}}}})));
  EXPECT_TRUE(t.exists(ui::find::text("Watch now")));
  EXPECT_TRUE(t.exists(ui::find::textContaining("now")));
}

TEST(Text, EthiopicShapesWithTheNotoFace) {
  const std::string amharic = "ሰላም ዓለም፣ እንኳን ደህና መጡ";
  // The fallback uses the name without spaces, which a fontconfig alias maps to the real family.
  // The check below looks for the name with spaces, since the used families are read from the
  // fonts Pango really chose.
  ui::Paragraph p(
      {.text = amharic},
      {.style = {.family = "Urbanist", .fallback = std::vector<std::string>{"NotoSansEthiopic"}, .size = 18}});
  p.layout(ui::kInfinity);
  // Glyphs that no font could supply carry Pango's unknown flag, so zero means that every letter
  // and the Ethiopic comma found a face.
  EXPECT_EQ(p.unknownGlyphs(), 0);
  auto fams = p.usedFamilies();
  EXPECT_NE(std::find(fams.begin(), fams.end(), "Noto Sans Ethiopic"), fams.end());
  EXPECT_GT(p.size().width, 50);
}

}  // namespace

namespace {

// Outlined numerals: glyph outlines filled, then stroked, with tabular figures on.
class Numeral : public ui::Painter {
 public:
  void paint(ui::Canvas& c, ui::Size) const override {
    ui::Paragraph p(
        {.text = "18"},
        {.style = {
             .family = "DejaVu Sans", .size = 60, .weight = 800, .fontFeatures = std::vector<std::string>{"tnum"}}});
    p.layout(ui::kInfinity);
    c.drawTextOutline(p, {0, 0}, {.color = ui::Color(0xFFFF0000)});
    // Drawn after the fill, so blue covers the edges and red remains only inside the strokes of
    // the digits.
    c.drawTextOutline(p, {0, 0}, {.color = ui::Color(0xFF0000FF), .style = ui::PaintStyle::stroke, .strokeWidth = 3});
  }
};

TEST(Text, GlyphOutlinesFillAndStroke) {
  ui::Tester t({.size = {100, 80}});
  t.stage().setBackground(ui::Color::white);
  t.mount(ui::CustomPaint({.painter = std::make_shared<Numeral>(), .size = {100, 80}}));
  int red = 0, blue = 0;
  for (int y = 0; y < 80; ++y) {
    for (int x = 0; x < 100; ++x) {
      ui::Color c = t.pixel(x, y);
      // The white background is high in both red and blue, so each test also demands that the
      // other channel is low. Blended edge pixels count for neither.
      if (c.red() > 200 && c.blue() < 60) ++red;
      if (c.blue() > 200 && c.red() < 60) ++blue;
    }
  }
  EXPECT_GT(red, 200);
  EXPECT_GT(blue, 200);
}

// Warmed text: its faces count as matched, and the main loop's text measures and draws as it did
// before (a paragraph made before the warm-up too).
TEST(Text, WarmedTextCountsItsFacesAndDrawsAsBefore) {
  const ui::TextStyle bold{.family = "DejaVu Sans", .size = 17.5, .weight = 700};
  const ui::TextSpan rich{
      .text = "Title 12 · ★ 7.5 ",
      .style = bold,
      .children = {{.text = "and more", .style = {.family = "DejaVu Serif", .size = 11.5, .italic = true}}}};
  auto draw = [](ui::Paragraph& p) {
    p.layout(120);
    ui::testing::Surface s = ui::testing::canvasOf(240, 120, true);
    cairo_t* cr = cairo_create(s.get());
    cairo_scale(cr, 2, 2);
    p.paint(cr, {2, 2});
    cairo_destroy(cr);
    return s;
  };
  // Building a paragraph already records its font styles, before any layout, so both styles of the
  // rich span are in the count taken below.
  ui::Paragraph early(rich, {}, 1);
  const ui::testing::Surface earlyBefore = draw(early);
  const ui::Size earlySize = early.size();

  ui::measureText({.text = "a"});  // the default face
  const int before = ui::fontStylesMatched();
  auto warming = ui::warmUpText({rich, {.text = "Rail", .style = bold}}, 1, 2);
  ASSERT_TRUE(base::runUntil([&] { return warming.done(); }, 5000));
  // The two faces of the rich span were asked for before; the one at 17.5 and 700 was too.
  EXPECT_EQ(ui::fontStylesMatched(), before);
  // A size not used before gives one new entry, since family, size, weight and slant make up the
  // key. Colour does not, so a new colour alone would leave the count unchanged.
  auto fresh = ui::warmUpText({{.text = "Rail", .style = {.family = "DejaVu Sans", .size = 19.25}}}, 1, 2);
  ASSERT_TRUE(base::runUntil([&] { return fresh.done(); }, 5000));
  EXPECT_EQ(ui::fontStylesMatched(), before + 1);

  ui::Paragraph late(rich, {}, 1);
  const ui::testing::Surface lateDrawn = draw(late);
  EXPECT_EQ(late.size(), earlySize);
  EXPECT_EQ(ui::testing::largestDifference(earlyBefore.get(), lateDrawn.get()), 0);
  // The width is the same as before, so `layout` returns at once and this paints the layout made
  // before the warm-up.
  const ui::testing::Surface earlyAfter = draw(early);
  EXPECT_EQ(ui::testing::largestDifference(earlyBefore.get(), earlyAfter.get()), 0);
  ui::Paragraph warmed({.text = "Rail", .style = {.family = "DejaVu Sans", .size = 19.25}}, {}, 1);
  EXPECT_EQ(ui::fontStylesMatched(), before + 1);
}

// The warm-up runs on the main loop as its idle work, after what else the loop has to do: no text
// work runs beside the loop's own, and a frame or a reply waits at most one idle slice.
TEST(Text, AWarmUpRunsAsIdleWorkAfterTheLoopsOtherWork) {
  std::vector<ui::TextSpan> spans;
  // Three sizes of the default family, chosen so that no earlier text has recorded them; a size
  // already seen would make the final count fall short of three.
  for (double size : {21.25, 22.25, 23.25}) spans.push_back({.text = "Rail 12", .style = {.size = size}});
  const int before = ui::fontStylesMatched();
  int seenByUrgentWork = -1;
  // Posted before the warm-up is started, and it notes the count at the moment it runs. Had a span
  // been warmed ahead of it, the number would already be higher.
  base::postToLoop([&] { seenByUrgentWork = ui::fontStylesMatched(); });
  auto warming = ui::warmUpText(spans, 1, 2);
  EXPECT_EQ(ui::fontStylesMatched(), before);  // nothing before the loop turns
  EXPECT_TRUE(ui::IdleWork::pending());
  ASSERT_TRUE(base::runUntil([&] { return warming.done(); }, 5000));
  EXPECT_EQ(seenByUrgentWork, before);
  EXPECT_EQ(ui::fontStylesMatched(), before + 3);
}

// Paragraphs of equal content and width share one laid-out layout, and measure and draw exactly
// as paragraphs that lay themselves out do; one at another width keeps its own lines.
TEST(Text, SharedLayoutsMeasureAndDrawAsOwnOnes) {
  struct Case {
    const char* name;
    ui::TextSpan span;
    ui::TextOptions o;
    double width;
  };
  const ui::TextStyle sans{.family = "DejaVu Sans", .size = 15, .color = ui::Color(0xFF204060)};
  const std::string words = "Shared lines are broken once for every card that shows them";
  const std::vector<Case> cases = {
      {"short, unbounded", {.text = "7.5", .style = sans}, {}, ui::kInfinity},
      {"wrapped", {.text = words, .style = sans}, {}, 140},
      {"two lines and an ellipsis",
       {.text = words, .style = sans},
       {.maxLines = 2, .overflow = ui::TextOverflow::ellipsis},
       140},
      {"clipped to one line", {.text = words, .style = sans}, {.maxLines = 1}, 90},
      {"no soft wrap, centred",
       {.text = words, .style = sans},
       {.align = ui::TextAlign::center, .softWrap = false},
       200},
      {"rich", {.text = "Rail ", .style = sans, .children = {{.text = "12", .style = {.weight = 700}}}}, {}, 300},
  };
  struct Seen {
    ui::Size size;
    int lines;
    bool exceeded;
    double baseline, minWidth, maxWidth;
    ui::testing::Surface pixels;
  };
  auto see = [](const Case& c) {
    ui::Paragraph p(c.span, c.o, 1);
    // The intrinsic widths must be asked for before `layout`: each of them swaps in a layout
    // wrapped for its own measurement, and painting straight afterwards would show those lines.
    const double minWidth = p.minIntrinsicWidth(), maxWidth = p.maxIntrinsicWidth();
    p.layout(c.width);
    ui::testing::Surface s = ui::testing::canvasOf(320, 120, true);
    cairo_t* cr = cairo_create(s.get());
    p.paint(cr, {3, 2});
    cairo_destroy(cr);
    return Seen{p.size(), p.lineCount(), p.didExceedMaxLines(), p.firstBaseline(), minWidth, maxWidth, std::move(s)};
  };
  auto& cache = ui::detail::LayoutCache::instance();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The reference is made with the cache off, so it cannot come from a layout that the cached
    // runs share.
    cache.setEnabled(false);
    const Seen own = see(c);
    cache.setEnabled(true);
    const Seen first = see(c);
    // Read after the first cached run has filled the cache, so the increase counts only what the
    // second run found there: one hit each for the narrowest width, the widest width and the final
    // lines.
    const int shared = cache.shared();
    const Seen again = see(c);
    EXPECT_GE(cache.shared(), shared + 3);  // its widths and its lines, found laid out
    for (const Seen* s : {&first, &again}) {
      EXPECT_EQ(s->size, own.size);
      EXPECT_EQ(s->lines, own.lines);
      EXPECT_EQ(s->exceeded, own.exceeded);
      EXPECT_EQ(s->baseline, own.baseline);
      EXPECT_EQ(s->minWidth, own.minWidth);
      EXPECT_EQ(s->maxWidth, own.maxWidth);
      EXPECT_EQ(ui::testing::largestDifference(s->pixels.get(), own.pixels.get()), 0);
    }
  }
  // Equal text at two widths, drawn in turn: each keeps its own lines.
  ui::Paragraph narrow({.text = words, .style = sans}, {}, 1), wide({.text = words, .style = sans}, {}, 1);
  narrow.layout(100);
  wide.layout(300);
  const int narrowLines = narrow.lineCount();
  EXPECT_GT(narrowLines, wide.lineCount());
  // Asks the Pango layout, not the paragraph's stored count, which would stay right even if laying
  // out the wide one had rewrapped a layout they shared.
  EXPECT_EQ(pango_layout_get_line_count(narrow.pangoLayout()), narrowLines);
  EXPECT_NE(narrow.pangoLayout(), wide.pangoLayout());
  // Equal text in another colour is other content.
  ui::TextStyle red = sans;
  red.color = ui::Color(0xFFE03020);
  ui::Paragraph blue({.text = "7.5", .style = sans}, {}, 1), other({.text = "7.5", .style = red}, {}, 1);
  blue.layout(ui::kInfinity);
  other.layout(ui::kInfinity);
  // Colours are attributes inside the Pango layout, so sharing one here would paint both texts in
  // the same colour.
  EXPECT_NE(blue.pangoLayout(), other.pangoLayout());
}

// Solid blocks, black on white, so a pixel's darkness is the text's opacity there.
struct FadeCase {
  const char* name;
  std::string text;
  ui::TextOptions o;
  std::vector<std::pair<int, int>> inkAt;  // x, and the least (> 0) or most (<= 0, negated) ink
  bool exceeded;
};

// Reads one channel, which is enough because black on white gives only greys: 0 is bare background
// and 255 is solid text.
int inkAt(ui::Tester& t, int x, int y) { return 255 - t.pixel(x, y).red(); }

TEST(Text, AFadeTakesTheLineToTransparentAtTheBoxEnd) {
  const ui::TextStyle blocks{.family = "DejaVu Sans", .size = 20, .color = ui::Color::black};
  const std::string run = "████████████████████";  // far wider than the box
  using ui::TextOverflow;
  // The fade is two ems long but at most half the box: at size 20 in a box of 100 that is 40
  // pixels, from 60 to 100. So x = 50 is still solid and x = 99 nearly clear, while x = 104 shows
  // that nothing spills out. Right to left the band runs from 40 down to 0.
  const std::vector<FadeCase> cases = {
      {"one line runs on and fades", run, {.maxLines = 1, .overflow = TextOverflow::fade},
       {{2, 240}, {50, 240}, {99, -40}, {104, 0}}, true},
      {"no soft wrap fades too", run, {.softWrap = false, .overflow = TextOverflow::fade}, {{50, 240}, {99, -40}}, true},
      {"a clip stays opaque to the end", run, {.maxLines = 1, .overflow = TextOverflow::clip},
       {{50, 240}, {90, 240}}, true},
      {"a text that fits keeps its alignment, unfaded", "██",
       {.maxLines = 1, .align = ui::TextAlign::center, .overflow = TextOverflow::fade}, {{3, -0}, {50, 240}}, false},
      {"right to left shows its start and fades at the left", "\u200F" + run,
       {.maxLines = 1, .overflow = TextOverflow::fade}, {{97, 240}, {50, 240}, {0, -40}}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui::TextOptions o = c.o;
    o.style = blocks;
    ui::Tester t({.size = {200, 60}});
    t.stage().setBackground(ui::Color::white);
    t.mount(ui::Align({.alignment = ui::Alignment::topLeft},
                      ui::Sized({.width = 100}, ui::Keyed("t", ui::Text(c.text, o)))));
    const int y = int(t.rect(ui::find::byKey("t")).height / 2);
    for (auto [x, ink] : c.inkAt) {
      SCOPED_TRACE(x);
      // The sign picks the direction of the check. Zero falls in the second branch and demands no
      // ink at all, so `-0` and `0` mean the same.
      if (ink > 0) {
        EXPECT_GE(inkAt(t, x, y), ink);
      } else {
        EXPECT_LE(inkAt(t, x, y), -ink);
      }
    }
    EXPECT_EQ(ui::measureText({.text = c.text}, o, 100).didExceedMaxLines, c.exceeded);
  }
}

// With more lines, those above the last show whole and the last fades where it ends.
TEST(Text, AFadeOverMoreLinesTakesOnlyTheLastLineAllowed) {
  const ui::TextStyle blocks{.family = "DejaVu Sans", .size = 20, .color = ui::Color::black};
  const std::string words = "███ ███ ███ ███ ███ ███ ███ ███";
  ui::Tester t({.size = {200, 120}});
  t.stage().setBackground(ui::Color::white);
  t.mount(ui::Align(
      {.alignment = ui::Alignment::topLeft},
      ui::Sized({.width = 110}, ui::Keyed("t", ui::Text(words, {.style = blocks, .maxLines = 2,
                                                               .overflow = ui::TextOverflow::fade})))));
  const ui::Rect box = t.rect(ui::find::byKey("t"));
  // A little inside the line's last inked column (its edge is anti-aliased).
  auto lastInk = [&](int y) {
    // Starts at the last column of the 110-pixel box and stops at 2, so that stepping two pixels
    // further in never leaves the picture.
    int x = 109;
    while (x > 2 && inkAt(t, x, y) == 0) --x;
    return inkAt(t, x - 2, y);
  };
  // The box holds two lines, so a quarter and three quarters of its height are the middles of the
  // first and the second.
  EXPECT_GE(lastInk(int(box.height / 4)), 240);
  EXPECT_LE(lastInk(int(box.height * 3 / 4)), 60);
  // The fade covers only the final 40 pixels of the last line, so that line's beginning must still
  // be solid.
  EXPECT_GE(inkAt(t, 2, int(box.height * 3 / 4)), 240);
}

}  // namespace
