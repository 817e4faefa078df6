/*
 * Builds a still picture of one moment of a party at a fixed 400-wide layout. StageWords lays out
 * the wordmark, title and caption, and both paints them and reports the rectangles they need.
 * MomentCard::build takes those rectangles first, has place() scatter the moment's reactions
 * around them, then stacks the floats over a StagePainter and puts the chat sheet below. The
 * painter lays the same words out again, so both must get the same cue style or the floats would
 * avoid the wrong places.
 */
#include "features/watch_party/recap/moment_card.h"

#include <glib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "core/theme/app_typography.h"
#include "features/watch_party/recap/recap_cards.h"
#include "features/watch_party/recap/recap_chat_sheet.h"
#include "features/watch_party/widgets/party_float.h"
#include "ui/canvas_effects.h"
#include "ui/layout.h"
#include "ui/media.h"

namespace bl::party {

using namespace recap_colors;

// Reactions are queued by person and then dealt one per person per round until 12 are out or a
// whole round adds none. With A reacting five times and B once, A's queue is cut to 3 and the
// result is A, B, A, A. The emoji counts are used when there are no reactors, and those floats
// carry no name.
std::vector<RecapRiser> rising(const RecapMoment& moment, const std::optional<std::string>& viewerId) {
  std::vector<RecapRiser> out;
  if (!moment.reactors.empty()) {
    std::vector<std::string> order;
    std::map<std::string, std::vector<RecapRiser>> groups;
    for (const RecapReactor& r : moment.reactors) {
      // The map sorts by id, so the order of first appearance is kept apart; it decides who is
      // dealt first.
      if (!groups.contains(r.userId)) order.push_back(r.userId);
      auto& g = groups[r.userId];
      const std::string name = viewerId && r.userId == *viewerId ? "You" : r.name;
      // The cap of 3 is per reactor entry, so a person listed with two emojis can queue up to six
      // floats.
      for (std::int64_t i = 0; i < std::min<std::int64_t>(r.n, 3); ++i) g.push_back({r.color, r.emoji, name});
    }
    std::map<std::string, std::size_t> taken;
    bool any = true;
    while (out.size() < 12 && any) {
      any = false;
      for (const std::string& user : order) {
        auto& g = groups[user];
        std::size_t& t = taken[user];
        if (t >= g.size() || out.size() >= 12) continue;
        out.push_back(g[t++]);
        any = true;
      }
    }
    return out;
  }
  for (const EmojiCount& e : moment.emojis) {
    for (std::int64_t i = 0; i < std::min<std::int64_t>(e.n, 3) && out.size() < 12; ++i) {
      out.push_back({kInk, e.emoji, ""});
    }
  }
  return out;
}

// Whole numbers below 1e21 print in full, at most 21 digits and a sign, which fits the buffer.
// Others try growing precision until the text reads back equal: 125.5 gives 1e+02, 1.3e+02, 126
// and then 125.5. The text is part of the seed in place(), so changing its form moves the floats
// of existing cards.
std::string jsNumber(double n) {
  if (std::isfinite(n) && n == std::trunc(n) && std::abs(n) < 1e21) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f", n);
    return buf;
  }
  // The shortest form that reads back as the same number.
  char buf[40];
  for (int digits = 1; digits <= 17; ++digits) {
    std::snprintf(buf, sizeof buf, "%.*g", digits, n);
    if (std::strtod(buf, nullptr) == n) break;
  }
  return buf;
}

// ---- the stage's words

StageWords::StageWords(const PartyRecap& recap, const RecapMoment& moment, const ui::TextStyle& cueStyle)
    : _cueStyle(cueStyle) {
  ui::TextSpan mark{.children = {{.text = "Brisa", .style = serif(ui::Color(0xFFFFFFFF), 17)},
                                 {.text = "lune", .style = serif(kGold, 17, true)}}};
  // The wordmark is laid out before the title because its width limits the title. The title starts
  // at 92 and may reach 360 minus the mark's width, while the mark starts at 380 minus that width,
  // which leaves 20 between them.
  _mark = laid(mark);
  const std::string label = moment.label.value_or(recap.item.label.value_or(""));
  const std::string title = label.empty() ? recap.item.title : recap.item.title + " · " + label;
  _title = laid({.text = title, .style = lufga(600, ui::Color(0xFFFFFFFF), 20)},
                {.maxLines = 1, .maxWidth = kW - 92 - _mark->size().width - 40});
  const std::string cue = moment.cue.value_or("");
  // The trimmed copy serves just to tell a blank cue from a real one; the cue is laid out as it
  // came. For a blank cue _cue stays null, so cueAt() must not be called without checking it.
  gchar* trimmed = g_strstrip(g_strdup(cue.c_str()));
  if (*trimmed)
    _cue =
        laid({.text = cue, .style = cueStyle}, {.align = ui::TextAlign::center, .maxLines = 3, .maxWidth = 0.86 * kW});
  g_free(trimmed);
}

// The mark ends 20 from the right edge with its baseline at 46, the title starts at 92 on baseline
// 47, and the cue is centred with its bottom 16 above the stage's edge, at 209.
ui::Offset StageWords::markAt() const { return {kW - 20 - _mark->size().width, 46 - _mark->firstBaseline()}; }
ui::Offset StageWords::titleAt() const { return {92, 47 - _title->firstBaseline()}; }
ui::Offset StageWords::cueAt() const { return {kW / 2 - _cue->size().width / 2, kH - 16 - _cue->size().height}; }

void StageWords::paint(ui::Canvas& c) const {
  c.drawParagraph(*_mark, markAt());
  c.drawParagraph(*_title, titleAt());
  if (!_cue) return;
  const ui::Offset at = cueAt();
  const ui::Color back(0xB3000000);  // black at 70 %
  // Each line gets its own backing as wide as its words, and all are drawn before the text so that
  // none covers a neighbouring line.
  for (const ui::ParagraphLine& l : ui::paragraphLines(*_cue)) {
    c.drawRect({at.x + l.left, at.y + l.baseline - l.ascent, l.width, l.height}, {.color = back});
  }
  c.drawParagraph(*_cue, at);
}

std::vector<ui::Rect> StageWords::clear() const {
  // Room for the back chevron that StagePainter draws: its points span 46 to 56 across and 30 to
  // 50 down, and 10 is added on each side. Moving the chevron means moving this too.
  std::vector<ui::Rect> out{ui::Rect::fromLTRB(36, 20, 66, 60)};
  for (const auto& [p, at] : {std::pair{_mark.get(), markAt()}, std::pair{_title.get(), titleAt()}}) {
    out.push_back(ui::Rect::fromLTRB(at.x - 10, 26, at.x + p->size().width + 10, 54));
  }
  if (_cue) {
    const ui::Offset at = cueAt();
    for (const ui::ParagraphLine& l : ui::paragraphLines(*_cue)) {
      const double left = at.x + l.left - 12, top = at.y + l.baseline - l.ascent;
      out.push_back({left, top - 6, l.width + 24, l.height + 12});
    }
  }
  return out;
}

// ---- the stage

void StagePainter::paint(ui::Canvas& c, ui::Size size) const {
  // Black goes down first, so a moment without a picture still has a full stage.
  c.drawRect({0, 0, size.width, size.height}, {.color = ui::Color(0xFF000000)});
  if (_picture) {
    ui::drawImageFit(c, _picture->surface(), {0, 0, size.width, size.height}, ui::BoxFit::cover,
                     ui::FilterQuality::medium);
  }
  // The shade darkens the top 40 % so the white title and mark stay readable; on the 225-high
  // stage that is 90, well under the 190 cap of the gradient.
  const double shade = size.height * 0.4;
  c.drawRect({0, 0, size.width, shade},
             {.gradient = ui::Gradient::linear({ui::Color(0x9E000000), ui::Color(0)}, ui::Alignment::topCenter,
                                               ui::Alignment::bottomCenter),
              .shaderRect = {0, 0, size.width, std::min(shade, 190.0)}});
  ui::Path chevron;
  chevron.moveTo(56, 30).lineTo(46, 40).lineTo(56, 50);
  c.drawPath(chevron, {.color = ui::Color(0xFFFFFFFF),
                       .style = ui::PaintStyle::stroke,
                       .strokeWidth = 2.2,
                       .cap = ui::StrokeCap::round,
                       .join = ui::StrokeJoin::round});
  StageWords(*_recap, _recap->moments[_moment], _cueStyle).paint(c);
}

bool StagePainter::shouldRepaint(const ui::Painter& old) const {
  const auto& o = static_cast<const StagePainter&>(old);
  // Recap and picture are compared by pointer, which suffices as the recap is const and shared; a
  // new recap object repaints even with equal contents.
  return o._recap != _recap || o._moment != _moment || o._picture != _picture || !(o._cueStyle == _cueStyle);
}

// ---- the card

ui::TextStyle MomentCard::cueStyle(const ui::TextStyle& base) {
  ui::TextStyle s = base;
  s.color = ui::Color(0xFFFFFFFF);
  s.size = 16;
  s.weight = 500;
  s.letterSpacing = 0;
  s.height = 1.4;
  return s;
}

// Each float gets up to 60 random tries at a spot that clears the words and the floats already
// placed, and is left out if none fits. The generator is seeded from the party's code and the
// moment's position, so the same card scatters alike on screen and in a saved image. Both draws
// are taken before any test, and changing their number or order changes the scatter.
std::vector<PlacedRiser> MomentCard::place(const PartyRecap& recap, const RecapMoment& moment,
                                           const std::optional<std::string>& viewerId,
                                           const std::vector<ui::Rect>& clear, const ui::TextStyle& base) {
  ui::TextStyle emojiStyle = base;
  emojiStyle.size = 40;
  // Sizes are measured in the same base style that build() hands to the floats, then taken at 0.8,
  // the scale the floats are shown at.
  const double e = laid({.text = "😂", .style = emojiStyle})->size().height;
  const ui::TextStyle nameStyle = base.merge(PartyFloat::nameStyle());
  const double t = laid({.text = "You", .style = nameStyle})->size().height + 2;
  const double A = 193 - 0.8 * e - 0.8 * t;
  auto next = seeded(recap.code + ":" + jsNumber(moment.pos));
  std::vector<ui::Rect> placed;
  std::vector<PlacedRiser> out;
  for (const RecapRiser& f : rising(moment, viewerId)) {
    double width = laid({.text = f.emoji, .style = emojiStyle})->size().width;
    if (!f.name.empty()) width = std::max(width, laid({.text = f.name, .style = nameStyle})->size().width + 14);
    const double w = 0.8 * width, h = 0.8 * e + (f.name.empty() ? 0 : 0.8 * t);
    for (int attempt = 0; attempt < 60; ++attempt) {
      const double r1 = next(), r2 = next();
      const double centre = (0.08 + 0.84 * r1) * StageWords::kW;
      // q is how far the float has risen, from 0.04 to 0.98 for draws between 0 and 1. The height
      // gained is 1 - (1 - q)² of the travel A, fast at first: at q = 0.5 the float has covered
      // 0.75 of A above its start at 201.
      const double q = 0.04 + 0.94 * r2;
      const double left = centre - w / 2 - 6;
      const double top = 201 - (1 - (1 - q) * (1 - q)) * A - h - 6;
      const ui::Rect box = ui::Rect::fromLTRB(left, top, left + w + 12, top + h + 12);
      auto overlaps = [&](const ui::Rect& o) {
        return box.right() > o.x && o.right() > box.x && box.bottom() > o.y && o.bottom() > box.y;
      };
      // The box carries a margin of 6 on all sides, so a float's own top edge stays at 14 or
      // lower.
      if (top < 8 || std::any_of(clear.begin(), clear.end(), overlaps) ||
          std::any_of(placed.begin(), placed.end(), overlaps)) {
        continue;
      }
      placed.push_back(box);
      // The margin comes off again here. Past q = 0.78 the float fades, to 0.5 at 0.89 and never
      // under 0.35; below 0.1 it is still growing, so q = 0.04 gives a scale of 0.91.
      out.push_back({box.inflate(-6), f.color, f.emoji, q <= 0.78 ? 1 : std::max(0.35, 1 - (q - 0.78) / 0.22),
                     q >= 0.1 ? 1 : 0.85 + 1.5 * q, f.name});
      break;
    }
  }
  return out;
}

ui::Ref MomentCard::build(ui::Context& cx) const {
  const ui::TextStyle base = ui::defaultTextStyle().merge(AppTypography::body(14, {.weight = 500}));
  const ui::TextStyle cue = cueStyle(base);
  const RecapMoment& m = recap->moments[moment];
  const std::vector<ui::Rect> clear = StageWords(*recap, m, cue).clear();
  ui::Refs stage{
      ui::PositionedFill(ui::CustomPaint({.painter = std::make_shared<StagePainter>(recap, moment, picture, cue),
                                          .size = {StageWords::kW, StageWords::kH}}))};
  for (const PlacedRiser& f : place(*recap, m, viewerId, clear, base)) {
    stage.push_back(ui::Positioned(
        {.left = f.box.x, .top = f.box.y, .width = f.box.width, .height = f.box.height},
        ui::Opacity(f.fade,
                    ui::Transform({.scale = f.lift}, ui::FittedBox({.fit = ui::BoxFit::scaleDown},
                                                                   ui::make<PartyFloat>(f.emoji, f.name, f.color))))));
  }
  // The reader's text scale is pinned to 1, since place() measured at that size and the card has
  // to look the same on each device.
  ui::MediaData media = ui::MediaQuery::of(cx);
  media.textScaleFactor = 1;
  ui::Ref card = ui::Box(
      {.width = kSize.width, .height = kSize.height, .decoration = {.color = ui::Color(0xFF000000)}},
      ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch},
                 {ui::Sized({.width = StageWords::kW, .height = StageWords::kH}, ui::ClipRect(ui::Stack(stage))),
                  ui::Expanded(ui::make<RecapSheet>(recap, moment, viewerId))}));
  return ui::IgnorePointer(ui::make<ui::MediaQuery>(media, ui::DefaultTextStyle(base, card)));
}

}  // namespace bl::party
