/*
 * Draws the party card on a canvas 1080 wide, with the text, film strip and picture helpers it
 * needs. PartyPainter::paint works from back to front at fixed coordinates, so the order of its
 * calls decides what covers what. When there is no picture, screen() writes the title on the
 * screen and answers the area it fills, which emojis() then avoids; with a picture the title goes
 * to lowerBlock() instead. Text is measured through the same laid() that draws it, so fitted lines
 * keep their width on the canvas.
 */
#include "features/watch_party/recap/recap_cards.h"

#include <glib.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/service_host.h"
#include "ui/canvas_effects.h"
#include "ui/image/paint_to_image.h"

namespace bl::party {

using namespace recap_colors;

namespace {

// The box around the curved screen, 960 by 420. It has to match the corners in screenPath(), which
// clips what is drawn into it.
constexpr ui::Rect kScreen = ui::Rect::fromLTRB(60, 150, 1020, 570);

// Answers "?" for an empty or blank name. g_strstrip edits in place and returns the same pointer,
// hence the copy and the one g_free. g_unichar_to_utf8 writes no terminator; the zeroed buffer
// supplies it. The name must be valid UTF-8.
std::string firstUpper(const std::string& name) {
  gchar* trimmed = g_strstrip(g_strdup(name.c_str()));
  std::string out = "?";
  if (*trimmed) {
    char buf[8] = {};
    g_unichar_to_utf8(g_unichar_toupper(g_utf8_get_char(trimmed)), buf);
    out = buf;
  }
  g_free(trimmed);
  return out;
}

bool endsCut(const std::vector<std::string>& lines) {
  return !lines.empty() && lines.back().ends_with("…");
}

// The lines were broken for this size, so the two must be used together.
struct Fitted {
  double size;
  std::vector<std::string> lines;
};

// The largest size from `from` down to `to` (by 4) at which the title wraps uncut.
Fitted fitTitle(const std::string& title, double from, double to, int maxLines, double width) {
  // When no size fits, the last one tried stays, with its cut text. From 84 to 52 that is nine
  // sizes, 84, 80, … 52; the range should be a multiple of 4 for `to` itself to be tried.
  Fitted f{to, {}};
  for (double size = from; size >= to; size -= 4) {
    f = {size, wrap(measureIn(serif(kPaper, size, true)), title, maxLines, width)};
    if (!endsCut(f.lines)) break;
  }
  return f;
}

}  // namespace

// A repeatable source of numbers from 0 up to but not including 1: the same text gives the same
// sequence. The text is hashed by UTF-16 units; if it isn't valid UTF-8 the conversion gives null
// and the starting hash is used as it is.
std::function<double()> seeded(const std::string& text) {
  std::uint32_t h = 0x811C9DC5u;
  glong n = 0;
  gunichar2* units = g_utf8_to_utf16(text.c_str(), glong(text.size()), nullptr, &n, nullptr);
  for (glong i = 0; units && i < n; ++i) {
    h ^= units[i];
    h *= 16777619u;
  }
  g_free(units);
  // Shared, so copies of the returned function carry on one sequence instead of each starting
  // again.
  auto state = std::make_shared<std::uint32_t>(h);
  return [state] {
    std::uint32_t x = *state;
    x ^= x >> 15;
    x *= 0x85EBCA6Bu;
    x ^= x >> 13;
    x *= 0xC2B2AE35u;
    x ^= x >> 16;
    *state = x;
    return double(x) / 4294967296.0;
  };
}

ui::TextStyle serif(ui::Color color, double size, bool italic) {
  return {.family = "Fraunces", .size = size, .weight = 600, .italic = italic, .color = color};
}

ui::TextStyle lufga(int weight, ui::Color color, double size, double spacing) {
  return {.family = "Lufga", .size = size, .weight = weight, .color = color, .letterSpacing = spacing};
}

// The text scale is fixed at 1, so a card's layout doesn't follow the reader's text size. The
// paragraph comes back already laid out, ready for its size and baseline to be read.
std::unique_ptr<ui::Paragraph> laid(const ui::TextSpan& span, LaidOptions o) {
  ui::TextSpan full = span;
  full.style = ui::defaultTextStyle().merge(span.style);
  ui::TextOptions t{.style = full.style, .maxLines = o.maxLines, .align = o.align, .textScale = 1};
  if (o.maxLines) t.overflow = ui::TextOverflow::ellipsis;
  auto p = std::make_unique<ui::Paragraph>(full, t, 1);
  p->layout(o.maxWidth);
  return p;
}

// `x` is the left edge, right edge or middle of the text, as `at` says: 200 wide and centred on
// 540, it starts at 440. The canvas takes the top of a paragraph, so the baseline is subtracted.
// Answers the width, for placing a neighbour.
double drawText(ui::Canvas& c, const std::string& text, const ui::TextStyle& style, TextAt at, double x,
                double baseline) {
  auto p = laid({.text = text, .style = style});
  const double w = p->size().width;
  const double left = at == TextAt::left ? x : at == TextAt::right ? x - w : x - w / 2;
  c.drawParagraph(*p, {left, baseline - p->firstBaseline()});
  return w;
}

Measure measureIn(const ui::TextStyle& style) {
  return [style](const std::string& text) { return laid({.text = text, .style = style})->size().width; };
}

void caps(ui::Canvas& c, const std::string& text, ui::Color color, double x, double baseline, double size, TextAt at) {
  drawText(c, text, lufga(700, color, size, std::round(size * 0.16)), at, x, baseline);
}

void shadowRect(ui::Canvas& c, const ui::Rect& rect, double blur) {
  ui::fillRect(c, rect, {.color = kShade}, {.blurSigma = blur / 2});
}

void disc(ui::Canvas& c, const std::string& letter, ui::Color color, ui::Offset centre) {
  c.drawCircle(centre, 50, {.color = color});
  auto p = laid({.text = letter, .style = lufga(700, kInk, 45)});
  c.drawParagraph(*p, {centre.x - p->size().width / 2, centre.y - p->size().height / 2 + 3});
}

// Built from the right: the width of the second half tells where the first half must end.
void wordmark(ui::Canvas& c, double right) {
  const double lune = drawText(c, "lune", serif(kGold, 42, true), TextAt::right, right, 104);
  drawText(c, "Brisa", serif(ui::Color(0xFFFFFFFF), 42), TextAt::right, right - lune, 104);
}

// The edges bow inwards by 12 at the middle: the top runs from 150 to 162 and the bottom from 570
// to 558.
ui::Path screenPath() {
  ui::Path p;
  p.moveTo(60, 150).quadTo(540, 174, 1020, 150).lineTo(1020, 570).quadTo(540, 546, 60, 570).close();
  return p;
}

// `progress` runs from 0 to 1. Below 1 the rest of the strip is darkened and a marker stands at
// the cut, reaching above and below `rect`, so the caller must leave room. Without a picture the
// window is plain teal.
void filmStrip(ui::Canvas& c, const ui::ImageRef& picture, const ui::Rect& rect, double progress) {
  c.drawRRect(rect, ui::Radius(10), {.color = kFilmBlack});
  const ui::Rect window = ui::Rect::fromLTRB(rect.x + 10, rect.y + 22, rect.right() - 10, rect.bottom() - 22);
  c.save();
  c.clipRect(window);
  if (picture) {
    ui::drawImageFit(c, picture->surface(), window, ui::BoxFit::cover, ui::FilterQuality::medium);
  } else {
    c.drawRect(window, {.color = kTeal.withOpacity(0.55)});
  }
  for (int i = 1; i <= 8; ++i) {
    const double x = window.x + window.width * i / 9;
    c.drawRect({x - 3, window.y, 6, window.height}, {.color = kFilmBlack});
  }
  const double cut = window.x + window.width * progress;
  if (cut < window.right()) {
    c.drawRect(ui::Rect::fromLTRB(cut, window.y, window.right(), window.bottom()), {.color = ui::Color(0xC2060606)});
  }
  // The clip must end here: the holes and the marker lie outside the window.
  c.restore();
  for (double x = rect.x + 16; x + 16 <= rect.right(); x += 30) {
    for (double top : {rect.y + 6, rect.bottom() - 16}) {
      c.drawRRect({x, top, 16, 10}, ui::Radius(3), {.color = ui::Color(0x33FFFFFF)});
    }
  }
  if (progress < 1) {
    const double px = window.x + window.width * progress;
    c.drawRect(ui::Rect::fromLTRB(px - 2, rect.y - 12, px + 2, rect.bottom() + 12), {.color = kTeal});
    c.drawCircle({px, rect.y - 14}, 9, {.color = kTeal});
  }
}

// Stretches to the given size without keeping proportions; no picture in, none out.
ui::ImageRef shrink(const ui::ImageRef& picture, int width, int height) {
  if (!picture) return nullptr;
  return ui::paintToImage(width, height, [&](ui::Canvas& c) {
    ui::drawImageFit(c, picture->surface(), {0, 0, double(width), double(height)}, ui::BoxFit::fill,
                   ui::FilterQuality::medium);
  });
}

ui::ImageRef glowOf(const ui::ImageRef& picture) { return shrink(picture, 16, 9); }

std::optional<ui::Color> pictureLight(const ui::ImageRef& picture) {
  ui::ImageRef small = shrink(picture, 48, 27);
  if (!small) return std::nullopt;
  const std::vector<std::uint8_t> bytes = small->toRgba();
  return lightOf(bytes);
}

// ---- the party card

bool PartyPainter::shouldRepaint(const ui::Painter& old) const {
  // The cast relies on the old painter being a PartyPainter. Another field read while painting has
  // to be compared here too, or its changes won't show.
  const auto& o = static_cast<const PartyPainter&>(old);
  return o._recap != _recap || o._picture != _picture || o._glow != _glow || !(o._light == _light);
}

void PartyPainter::paint(ui::Canvas& c, ui::Size size) const {
  c.drawRect({0, 0, size.width, size.height}, {.color = roomOf()});
  halo(c);
  const std::optional<ui::Rect> keepClear = screen(c);
  caps(c, "WATCH TOGETHER", kTeal, 60, 98, 24);
  wordmark(c, 1020);
  emojis(c, keepClear);
  discs(c);
  lowerBlock(c);
  drawText(c, nudge(*_recap), serif(kTeal, 50, true), TextAt::centre, 540, 1516);
  drawText(c, std::string(kServiceHost), lufga(600, kPaper.withOpacity(0.55), 26), TextAt::centre, 540, 1570);
}

void PartyPainter::halo(ui::Canvas& c) const {
  // The light needs its own layer: the dstIn fill below fades whatever is under it, and without
  // the layer that would include the room colour. The finished layer is then added to the card.
  ui::saveLayer(c, 0.8, ui::BlendMode::plus);
  if (_glow) {
    ui::drawImageFit(c, _glow->surface(), ui::Rect::fromLTRB(-160, -20, 1240, 860), ui::BoxFit::fill,
                   ui::FilterQuality::high);
  } else {
    c.drawRect({0, 0, PartyPainter::kSize.width, PartyPainter::kSize.height}, {.color = _light});
  }
  c.save();
  c.translate(540, 390);
  c.scale(1, 0.62);
  // The scale turns the gradient's radius of 900 into an ellipse 900 by 558. The rectangle reaches
  // past the whole card, because light that the mask didn't cover would stay at full strength.
  ui::fillRect(c, ui::Rect::fromLTRB(-1080, -3240, 1080, 3240),
               {.gradient = ui::Gradient::radial({ui::Color(0xB3000000), ui::Color(0x47000000), ui::Color(0)},
                                                 ui::Alignment::center, 0.5, {0, 0.45, 1}),
                .shaderRect = ui::Rect::fromLTRB(-900, -900, 900, 900)},
               {.blend = ui::BlendMode::dstIn});
  c.restore();
  ui::restoreLayer(c);
}

std::optional<ui::Rect> PartyPainter::screen(ui::Canvas& c) const {
  std::optional<ui::Rect> keepClear;
  c.save();
  c.clipPath(screenPath());
  if (!_picture) {
    c.drawRect(kScreen, {.color = _light.withOpacity(0.3)});
    const Fitted t = fitTitle(_recap->item.title, 84, 52, 3, 800);
    const double f = t.size, n = double(t.lines.size());
    // Centres the lines in the top 330 of the screen, clear of the discs that start at 520. Two
    // lines at 84 take 178.08, so the first baseline is 150 + 75.96 + 67.2 = 293.16.
    const double first = 150 + (330 - n * 1.06 * f) / 2 + 0.8 * f;
    ui::TextStyle style = serif(kPaper, f, true);
    style.shadows = std::vector<ui::TextShadow>{{.color = _light.withOpacity(0.8), .blur = 36}};
    double widest = 0;
    for (std::size_t i = 0; i < t.lines.size(); ++i) {
      widest = std::max(widest, drawText(c, t.lines[i], style, TextAt::centre, 540, first + double(i) * 1.06 * f));
    }
    const double top = first - 0.8 * f;
    keepClear = ui::Rect::fromLTRB(540 - widest / 2, top, 540 + widest / 2, top + (n - 1) * 1.06 * f + 1.05 * f);
  } else if (_picture->width() <= _picture->height()) {
    if (_glow) {
      ui::drawImageFit(c, _glow->surface(), kScreen.inflate(40), ui::BoxFit::fill, ui::FilterQuality::high);
    }
    // A poster keeps its proportions at a height of 364: one of 2:3 becomes about 243 wide, over
    // the glow that fills the sides.
    const double w = 364.0 * _picture->width() / _picture->height();
    const ui::Rect box{540 - w / 2, 178, w, 364};
    shadowRect(c, box, 40);
    ui::drawImageFit(c, _picture->surface(), box, ui::BoxFit::fill, ui::FilterQuality::medium);
  } else {
    ui::drawImageFit(c, _picture->surface(), kScreen, ui::BoxFit::cover, ui::FilterQuality::medium);
  }
  const ui::Color room = roomOf();
  c.drawRect(kScreen, {.gradient = ui::Gradient::linear({room.withOpacity(0), room.withOpacity(0.72)},
                                                         ui::Alignment::topCenter, ui::Alignment::bottomCenter),
                       .shaderRect = ui::Rect::fromLTRB(60, 360, 1020, 570)});
  c.restore();
  return keepClear;
}

namespace {

struct Discs {
  int shown = 0, hidden = 0;
  int count() const { return shown + (hidden > 0 ? 1 : 0); }
  // Centres the row on 540, the "+N" disc included: two discs stand at 482 and 598.
  double x(int i) const { return 540 + (i - (count() - 1) / 2.0) * 116; }
};

Discs discsOf(const PartyRecap& r) {
  const int n = int(r.people.size());
  Discs d;
  // At most seven discs. Seven people all show; eight become six and "+2", so "+1" never appears.
  d.shown = n <= 7 ? n : 6;
  d.hidden = n - d.shown;
  return d;
}

}  // namespace

void PartyPainter::emojis(ui::Canvas& c, const std::optional<ui::Rect>& keepClear) const {
  const std::vector<std::string> list = risers(_recap->topEmojis);
  if (list.empty()) return;
  const Discs d = discsOf(*_recap);
  // Reaches 170 past the outer discs but stays within 110 to 970: two discs give 312 to 768.
  const double left = d.count() ? std::max(110.0, d.x(0) - 170) : 428;
  const double right = d.count() ? std::min(970.0, d.x(d.count() - 1) + 170) : 652;
  auto nearOf = [](double y) { return (y - 220) / 270; };
  auto sizeAt = [&](double y) { return std::round(nearOf(y) * 28 + 48); };
  // Seeded by the party's code, so a repaint puts the emojis in the same places. Each attempt
  // takes x and then y; another order would move them.
  auto next = seeded(_recap->code + ":rise");
  struct Spot {
    std::string emoji;
    double x, y;
  };
  std::vector<Spot> placed;
  for (const std::string& e : list) {
    std::optional<ui::Offset> spot;
    // A spot on the title is never kept. One closer than 84 to another emoji is kept as a fallback
    // while better ones are sought; if all 16 attempts hit the title, the emoji is left out.
    for (int attempt = 0; attempt < 16; ++attempt) {
      const double x = left + next() * (right - left);
      const double y = 220 + next() * 270;
      if (keepClear && keepClear->inflate(sizeAt(y) / 2 + 10).contains({x, y})) continue;
      spot = ui::Offset{x, y};
      const bool apart = std::all_of(placed.begin(), placed.end(),
                                     [&](const Spot& s) { return std::hypot(s.x - x, s.y - y) > 84; });
      if (apart) break;
    }
    if (spot) placed.push_back({e, spot->x, spot->y});
  }
  // Lower emojis are larger and more opaque, so they are drawn last, over the ones behind.
  std::stable_sort(placed.begin(), placed.end(), [](const Spot& a, const Spot& b) { return a.y < b.y; });
  for (const Spot& s : placed) {
    ui::TextStyle style{.size = sizeAt(s.y)};
    style.shadows = std::vector<ui::TextShadow>{{.color = ui::Color(0x73000000), .offset = {0, 6}, .blur = 18}};
    auto p = laid({.text = s.emoji, .style = style});
    const ui::Rect box{s.x - p->size().width / 2, s.y - p->size().height / 2, p->size().width, p->size().height};
    c.save();
    c.clipRect(box.inflate(40));
    ui::saveLayer(c, nearOf(s.y) * 0.5 + 0.5);
    c.drawParagraph(*p, {box.x, box.y});
    ui::restoreLayer(c);
    c.restore();
  }
}

void PartyPainter::discs(ui::Canvas& c) const {
  const Discs d = discsOf(*_recap);
  for (int i = 0; i < d.count(); ++i) {
    const double x = d.x(i);
    ui::fillCircle(c, {x, 586}, 56, {.color = kShade}, {.blurSigma = 14});
    c.drawCircle({x, 576}, 56, {.color = roomOf()});
    c.drawArc({x - 55, 576 - 55, 110, 110}, 1.18 * std::numbers::pi, 0.64 * std::numbers::pi, false,
              {.color = _light.withOpacity(0.6), .style = ui::PaintStyle::stroke, .strokeWidth = 3});
    if (i < d.shown) {
      const RecapPerson& p = _recap->people[std::size_t(i)];
      disc(c, firstUpper(p.name), p.color, {x, 576});
    } else {
      c.drawCircle({x, 576}, 50, {.color = kPaper.withOpacity(0.16)});
      drawText(c, "+" + std::to_string(d.hidden), lufga(700, kPaper, d.hidden <= 9 ? 40 : 34), TextAt::centre, x, 590);
    }
  }
  const ui::TextStyle nameStyle = lufga(600, kPaper.withOpacity(0.85), 34);
  drawText(c, names(measureIn(nameStyle), _recap->people, d.shown, 960), nameStyle, TextAt::centre, 540, 684);
}

void PartyPainter::lowerBlock(ui::Canvas& c) const {
  const PartyRecap& r = *_recap;
  Fitted title{60, {}};
  // With no picture the title is already on the screen, so there are no lines here and b becomes
  // 30.
  if (_picture) title = fitTitle(r.item.title, 92, 60, 2, 960);
  const double d = title.size, m = double(title.lines.size());
  const double b = m >= 1 ? 0.78 * d + (m - 1) * 1.06 * d + 62 : 30;
  std::string details;
  auto add = [&](const std::string& part) { details += (details.empty() ? "" : " · ") + part; };
  if (r.item.label && !r.item.label->empty()) add(*r.item.label);
  if (r.runtimeMin && *r.runtimeMin > 0) add(span(*r.runtimeMin * 60000));
  add(day(r.startedAt));
  const ui::TextStyle detailStyle = lufga(500, kPaper.withOpacity(0.62), 30);
  details = fit(measureIn(detailStyle), details, 960);

  const std::vector<StatEntry> all = stats(r);
  const double w = 960.0 / double(all.size());
  const double v = all.size() <= 3 ? 118 : 100;
  const ui::TextStyle labelStyle = lufga(700, kPaper.withOpacity(0.6), 21, 3);
  std::vector<std::vector<std::string>> labels;
  std::size_t lines = 1;
  bool crowns = false;
  for (const StatEntry& s : all) {
    labels.push_back(wrap(measureIn(labelStyle), s.label, 2, w - 30));
    lines = std::max(lines, labels.back().size());
    crowns = crowns || s.top.has_value();
  }
  // Each column reserves the tallest label and, if one has a crown, its 70 (a gap of 24 and a pill
  // of 46), so the crowns line up.
  const double X = double(lines);
  const double J = 0.74 * v + 46 + 28 * (X - 1) + (crowns ? 70 : 6);
  const std::optional<double> share = r.share();
  const double Z = b + 76 + J + (share ? 212 : 0);
  // Centres the block in the 706 below 724; a taller one starts at 724. With b = 133.76, J =
  // 139.32 and a share, Z is 561.08 and T is 796.46. The 212 is the gap of 76 plus the 136 down to
  // the strip's end.
  const double T = 724 + std::max(0.0, (706 - Z) / 2);

  for (std::size_t j = 0; j < title.lines.size(); ++j) {
    drawText(c, title.lines[j], serif(kPaper, d, true), TextAt::centre, 540, T + 0.78 * d + double(j) * 1.06 * d);
  }
  drawText(c, details, detailStyle, TextAt::centre, 540, T + b - 8);

  const double S = T + b + 76;
  for (std::size_t a = 0; a < all.size(); ++a) {
    const double cx = 60 + (double(a) + 0.5) * w;
    if (a > 0) {
      c.drawRect({60 + double(a) * w - 1, S - 6, 2, 0.74 * v + 46 + 28 * (X - 1) + 12},
                 {.color = kPaper.withOpacity(0.14)});
    }
    drawText(c, all[a].value, serif(a == 0 ? kTeal : kPaper, v), TextAt::centre, cx, S + 0.74 * v);
    for (std::size_t k = 0; k < labels[a].size(); ++k) {
      drawText(c, labels[a][k], labelStyle, TextAt::centre, cx, S + 0.74 * v + 46 + 28 * double(k));
    }
    if (const auto& top = all[a].top) {
      const ui::TextStyle crownStyle = lufga(700, kInk, 24);
      const Measure measure = measureIn(crownStyle);
      // The pill adds 40 to the text, so it is at most w - 18 wide and neighbours don't touch.
      const std::string text = fit(measure, "👑 " + top->name + " · " + top->value, w - 58);
      const double pill = measure(text) + 40;
      const double P = S + 0.74 * v + 46 + 28 * (X - 1) + 24;
      c.drawRRect({cx - pill / 2, P, pill, 46}, ui::Radius(23), {.color = top->color});
      drawText(c, text, crownStyle, TextAt::centre, cx, P + 31);
    }
  }
  if (!share) return;
  const double F = S + J + 76;
  const bool whole = *share >= 0.9;
  // Reads runtimeMin unchecked: a share has to imply a running time.
  const std::string runtime = clock(double(*r.runtimeMin) * 60);
  caps(c, whole ? "WATCHED TO THE END" : "STOPPED AT " + clock(r.to), kPaper, 60, F + 20, 22);
  caps(c, whole ? runtime : std::to_string(std::lround(*share * 100)) + "% OF " + runtime, kPaper.withOpacity(0.55),
       1020, F + 20, 22, TextAt::right);
  // Only a landscape picture goes into the strip, whose window is 940 by 52; a poster leaves it
  // teal. From 0.9 on it is drawn as fully watched, without a marker.
  const bool landscape = _picture && _picture->width() > _picture->height();
  filmStrip(c, landscape ? _picture : nullptr, ui::Rect::fromLTRB(60, F + 40, 1020, F + 136), whole ? 1 : *share);
}

}  // namespace bl::party
