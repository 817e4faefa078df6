// Text through Pango: one shared context whose metrics do not depend on the pixel ratio, so a
// layout measured once paints crisply at any scale.
#include "ui/text.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <unordered_set>

#include "base/log/log.h"
#include "layout_cache.h"
#include "ui/decoration.h"
#include "ui/element.h"
#include "ui/idle_work.h"
#include "ui/media.h"
#include "ui/render_view.h"
#include "ui/semantics.h"
#include "ui/text_fit.h"
#include "ui/warm_up.h"

namespace ui {

// ---- fonts

namespace {

// Fontconfig only: safe on any thread.
bool addFontDir(const std::string& dir) {
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) return false;
  if (!FcConfigAppFontAddDir(FcConfigGetCurrent(), reinterpret_cast<const FcChar8*>(dir.c_str()))) {
    base::debugLog("[ui]", "could not register fonts in " + dir);
    return false;
  }
  // A folder may carry its own aliases (names the app uses for the faces it ships).
  const auto conf = std::filesystem::path(dir) / "fonts.conf";
  if (std::filesystem::is_regular_file(conf, ec) &&
      !FcConfigParseAndLoad(FcConfigGetCurrent(), reinterpret_cast<const FcChar8*>(conf.c_str()), FcFalse)) {
    base::debugLog("[ui]", "could not read " + conf.string());
  }
  return true;
}

// The calling thread's Pango font map (one per thread) forgets what it cached of the old set.
void fontsChanged() {
  PangoFontMap* map = pango_cairo_font_map_get_default();
  if (PANGO_IS_FC_FONT_MAP(map)) pango_fc_font_map_config_changed(PANGO_FC_FONT_MAP(map));
}

void addBundledFonts() {
  // The app names the Ethiopic face by its file-style name; fontconfig knows it with spaces.
  static const char* aliases = R"(<?xml version="1.0"?><!DOCTYPE fontconfig SYSTEM "fonts.dtd"><fontconfig>
    <alias binding="same"><family>NotoSansEthiopic</family><prefer><family>Noto Sans Ethiopic</family></prefer></alias>
    </fontconfig>)";
  FcConfigParseAndLoadFromMemory(FcConfigGetCurrent(), reinterpret_cast<const FcChar8*>(aliases), FcFalse);
  std::vector<std::filesystem::path> candidates;
  if (const char* env = std::getenv("BL_ASSETS_DIR")) candidates.emplace_back(std::filesystem::path(env) / "fonts");
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n > 0) {
    buf[n] = 0;
    auto exeDir = std::filesystem::path(buf).parent_path();
    candidates.push_back(exeDir / "assets" / "fonts");
    candidates.push_back(exeDir.parent_path() / "bundle" / "assets" / "fonts");
  }
  candidates.emplace_back("bundle/assets/fonts");
  for (const auto& c : candidates) {
    if (addFontDir(c.string())) break;
  }
}

GThread* g_fontLoader = nullptr;        // the preload, joined by ensureFonts
PangoFontMap* g_preparedMap = nullptr;  // made by the preload, handed to the main thread
bool g_fontsAsked = false;              // the preload started, or ensureFonts ran without it

// GObject can deadlock when two threads make new types at once: a class being set up (under
// GLib's class-init lock) asks for a type whose registration another thread is in the middle of,
// and that registration waits for the same lock. So the public Pango classes the preload's map is
// built from are set up on the calling thread before the worker starts; the worker is left only
// Pango's private classes, which refer to nothing but these.
void ensurePangoClasses() {
  for (GType t : {PANGO_TYPE_FONT_MAP, PANGO_TYPE_FC_FONT_MAP, PANGO_TYPE_FONT_FAMILY, PANGO_TYPE_FONT_FACE,
                  PANGO_TYPE_FONT, PANGO_TYPE_FC_FONT, PANGO_TYPE_FONTSET}) {
    g_type_class_unref(g_type_class_ref(t));
  }
  for (GType t : {PANGO_TYPE_CAIRO_FONT_MAP, PANGO_TYPE_CAIRO_FONT}) {
    g_type_default_interface_unref(g_type_default_interface_ref(t));
  }
}

}  // namespace

void preloadFontConfig() {
  // Once, and only before ensureFonts has done the work itself.
  if (g_fontsAsked) return;
  g_fontsAsked = true;
  ensurePangoClasses();
  // The system's configuration and the bundle's faces, while GTK starts up: fontconfig
  // installs the first complete configuration atomically.
  g_fontLoader = g_thread_try_new(
      "bl-fontconfig",
      [](gpointer) -> gpointer {
        FcInit();
        addBundledFonts();
        // Pango's font maps are per thread; making the main thread's here, with the faces
        // listed once, spares the first frame that work.
        g_preparedMap = pango_cairo_font_map_new();
        PangoFontFamily** families = nullptr;
        int n = 0;
        pango_font_map_list_families(g_preparedMap, &families, &n);
        g_free(families);
        return nullptr;
      },
      nullptr, nullptr);
}

void ensureFonts() {
  static bool done = false;
  if (done) return;
  done = true;
  g_fontsAsked = true;
  if (g_fontLoader) {
    g_thread_join(g_fontLoader);
    g_fontLoader = nullptr;
    if (g_preparedMap) {
      // Made after the bundle's faces were added: nothing to forget.
      pango_cairo_font_map_set_default(PANGO_CAIRO_FONT_MAP(g_preparedMap));
      g_clear_object(&g_preparedMap);
      return;
    }
  } else {
    addBundledFonts();
  }
  fontsChanged();
}

namespace {

// Metrics that do not depend on the pixel ratio.
PangoContext* newContext(PangoFontMap* map) {
  PangoContext* c = pango_font_map_create_context(map);
  cairo_font_options_t* fo = cairo_font_options_create();
  cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_antialias(fo, CAIRO_ANTIALIAS_GRAY);
  pango_cairo_context_set_font_options(c, fo);
  cairo_font_options_destroy(fo);
  pango_context_set_round_glyph_positions(c, FALSE);
  return c;
}

PangoContext* sharedContext() {
  static PangoContext* ctx = [] {
    ensureFonts();
    return newContext(pango_cairo_font_map_get_default());
  }();
  return ctx;
}

guint16 c16(std::uint8_t v) { return guint16(v) * 257; }

}  // namespace

// ---- styles

TextStyle TextStyle::merge(const TextStyle& o) const {
  TextStyle r = *this;
  if (o.family) r.family = o.family;
  if (o.fallback) r.fallback = o.fallback;
  if (o.size) r.size = o.size;
  if (o.weight) r.weight = o.weight;
  if (o.italic) r.italic = o.italic;
  if (o.color) r.color = o.color;
  if (o.letterSpacing) r.letterSpacing = o.letterSpacing;
  if (o.height) r.height = o.height;
  if (o.decoration) r.decoration = o.decoration;
  if (o.decorationColor) r.decorationColor = o.decorationColor;
  if (o.shadows) r.shadows = o.shadows;
  if (o.fontFeatures) r.fontFeatures = o.fontFeatures;
  return r;
}

TextStyle defaultTextStyle() {
  return {.family = "sans-serif", .size = 14, .weight = 400, .italic = false, .color = Color::black};
}

std::string TextSpan::plainText() const {
  std::string s = text;
  for (const auto& c : children) s += c.plainText();
  return s;
}

// ---- Paragraph

namespace {

using FontStyles = std::unordered_set<std::string>;

// The faces the main loop's text asked for, as Pango matches them (its font map keeps each match).
FontStyles& fontStyles() {
  static auto* seen = new FontStyles();
  return *seen;
}

void noteFontStyle(FontStyles& seen, const std::string& families, int sizePango, int weight, bool italic) {
  seen.insert(families + '|' + std::to_string(sizePango) + '|' + std::to_string(weight) + (italic ? "|i" : "|n"));
}

void addAttrs(PangoAttrList* list, const TextSpan& span, const TextStyle& parent, std::string& plain, double scale,
              FontStyles& seen) {
  const TextStyle st = parent.merge(span.style);
  const guint start = guint(plain.size());
  plain += span.text;
  const guint end = guint(plain.size());
  if (end > start) {
    auto add = [&](PangoAttribute* a) {
      a->start_index = start;
      a->end_index = end;
      pango_attr_list_insert(list, a);
    };
    std::string fam = st.family.value_or("sans-serif");
    if (st.fallback) {
      for (const auto& f : *st.fallback) fam += "," + f;
    }
    const int sizePango = int(std::lround(st.size.value_or(14) * scale * PANGO_SCALE));
    const int weight = std::clamp(st.weight.value_or(400), 100, 1000);
    const bool italic = st.italic.value_or(false);
    noteFontStyle(seen, fam, sizePango, weight, italic);
    add(pango_attr_family_new(fam.c_str()));
    add(pango_attr_size_new_absolute(sizePango));
    add(pango_attr_weight_new(PangoWeight(weight)));
    add(pango_attr_style_new(italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL));
    Color c = st.color.value_or(Color::black);
    add(pango_attr_foreground_new(c16(c.red()), c16(c.green()), c16(c.blue())));
    add(pango_attr_foreground_alpha_new(c16(c.alpha())));
    if (st.letterSpacing && *st.letterSpacing != 0) {
      add(pango_attr_letter_spacing_new(int(std::lround(*st.letterSpacing * scale * PANGO_SCALE))));
    }
    // A multiple of the font size (not of the face's own line height).
    if (st.height) {
      add(pango_attr_line_height_new_absolute(
          int(std::lround(*st.height * st.size.value_or(14) * scale * PANGO_SCALE))));
    }
    if (st.fontFeatures && !st.fontFeatures->empty()) {
      std::string features;
      for (const auto& f : *st.fontFeatures) features += (features.empty() ? "" : ",") + f;
      add(pango_attr_font_features_new(features.c_str()));
    }
    if (st.decoration && *st.decoration != TextDecoration::none) {
      if (*st.decoration == TextDecoration::underline) add(pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
      if (*st.decoration == TextDecoration::lineThrough) add(pango_attr_strikethrough_new(TRUE));
      if (*st.decoration == TextDecoration::overline) add(pango_attr_overline_new(PANGO_OVERLINE_SINGLE));
      if (st.decorationColor) {
        Color d = *st.decorationColor;
        add(pango_attr_underline_color_new(c16(d.red()), c16(d.green()), c16(d.blue())));
        add(pango_attr_strikethrough_color_new(c16(d.red()), c16(d.green()), c16(d.blue())));
        add(pango_attr_overline_color_new(c16(d.red()), c16(d.green()), c16(d.blue())));
      }
    }
  }
  for (const auto& child : span.children) addAttrs(list, child, st, plain, scale, seen);
}

}  // namespace

Paragraph::Paragraph(const TextSpan& span, const TextOptions& o, double textScale) : _o(o) {
  _layout = pango_layout_new(sharedContext());
  PangoAttrList* attrs = pango_attr_list_new();
  const TextStyle base = defaultTextStyle().merge(o.style);
  const double scale = o.textScale.value_or(textScale);
  addAttrs(attrs, span, base, _plain, scale, fontStyles());
  _shadows = base.merge(span.style).shadows.value_or(std::vector<TextShadow>{});
  // Two ems of the text's own size: a few letters, at any scale.
  _fadeLength = 2 * base.size.value_or(14) * scale;
  pango_layout_set_text(_layout, _plain.c_str(), int(_plain.size()));
  pango_layout_set_attributes(_layout, attrs);
  pango_attr_list_unref(attrs);
  pango_layout_set_auto_dir(_layout, TRUE);
  switch (o.align) {
    case TextAlign::start:
    case TextAlign::left:
      pango_layout_set_alignment(_layout, PANGO_ALIGN_LEFT);
      break;
    case TextAlign::end:
    case TextAlign::right:
      pango_layout_set_alignment(_layout, PANGO_ALIGN_RIGHT);
      break;
    case TextAlign::center:
      pango_layout_set_alignment(_layout, PANGO_ALIGN_CENTER);
      break;
    case TextAlign::justify:
      pango_layout_set_alignment(_layout, PANGO_ALIGN_LEFT);
      pango_layout_set_justify(_layout, TRUE);
      break;
  }
  detail::LayoutCache::noteContent(_layout);
}

Paragraph::~Paragraph() { g_object_unref(_layout); }

namespace {
// Gives the layout this text in place of its own, of the same length (so the attributes' byte
// ranges still hold); a layout shared through the cache is copied first.
void replaceText(PangoLayout*& layout, const std::string& text) {
  PangoLayout* own = pango_layout_copy(layout);
  g_object_unref(layout);
  layout = own;
  pango_layout_set_text(layout, text.c_str(), int(text.size()));
  detail::LayoutCache::noteContent(layout);
}
}  // namespace

double Paragraph::naturalWidth(int wrapWidthPango) {
  _layout = detail::LayoutCache::instance().take(_layout, {.width = wrapWidthPango, .wrap = PANGO_WRAP_WORD});
  PangoRectangle logical;
  pango_layout_get_extents(_layout, nullptr, &logical);
  _width = -2;  // the next layout() must set things up again
  return double(logical.width) / PANGO_SCALE;
}

double Paragraph::maxIntrinsicWidth() { return naturalWidth(-1); }
double Paragraph::minIntrinsicWidth() { return naturalWidth(1); }

namespace {
// The bottom of the line'th line (from 1), in Pango units.
int bottomOfLine(PangoLayout* layout, int line) {
  PangoLayoutIter* it = pango_layout_get_iter(layout);
  PangoRectangle r{};
  int i = 0;
  do {
    pango_layout_iter_get_line_extents(it, nullptr, &r);
  } while (++i < line && pango_layout_iter_next_line(it));
  pango_layout_iter_free(it);
  return r.y + r.height;
}
}  // namespace

namespace {
// Whether a line within the first max lines + 1 starts by wrapping, not after a line break.
bool wrapsWithin(PangoLayout* layout, std::optional<int> maxLines) {
  const int count = pango_layout_get_line_count(layout);
  const int upTo = maxLines ? std::min(count, *maxLines + 1) : count;
  for (int i = 1; i < upTo; ++i)
    if (!pango_layout_get_line_readonly(layout, i)->is_paragraph_start) return true;
  return false;
}
}  // namespace

void Paragraph::layout(double maxWidth) {
  if (maxWidth == _width) return;
  _width = maxWidth;
  const bool bounded = std::isfinite(maxWidth);
  const bool ellipsis = _o.overflow == TextOverflow::ellipsis;
  const bool fade = _o.overflow == TextOverflow::fade && bounded;
  const int widthPango = bounded ? int(std::floor(std::max(0.0, maxWidth) * PANGO_SCALE)) : -1;
  // A fade lays out at the width first, so that a line that fits keeps its alignment.
  detail::LineSettings settings{.width = _o.softWrap || (ellipsis && bounded) || fade ? widthPango : -1};
  if (ellipsis && bounded) {
    settings.ellipsize = PANGO_ELLIPSIZE_END;
    settings.height = _o.softWrap ? -std::max(1, _o.maxLines.value_or(INT_MAX / 2)) : -1;
  }
  if (pango_layout_get_text(_layout) != _plain) replaceText(_layout, _plain);
  _layout = detail::LayoutCache::instance().take(_layout, settings);
  // Pango ellipsizes within a paragraph only: where more lines follow a line break, the breaks from
  // the last line allowed on become spaces, so that line goes on and ends with the ellipsis.
  if (ellipsis && bounded && _o.softWrap && _o.maxLines &&
      pango_layout_get_line_count(_layout) > std::max(1, *_o.maxLines)) {
    const int last = std::max(1, *_o.maxLines);
    std::string joined = _plain;
    const auto from = std::size_t(pango_layout_get_line_readonly(_layout, last - 1)->start_index);
    for (std::size_t i = from; i < joined.size(); ++i)
      if (joined[i] == '\n') joined[i] = ' ';
    settings.height = bottomOfLine(_layout, last);
    if (joined != _plain) replaceText(_layout, joined);
    _layout = detail::LayoutCache::instance().take(_layout, settings);
  }
  // A one-line text that does not fit runs on unwrapped under its fade.
  if (fade && (!_o.softWrap || _o.maxLines == 1) && wrapsWithin(_layout, _o.maxLines)) {
    settings.width = -1;
    _layout = detail::LayoutCache::instance().take(_layout, settings);
  }
  PangoRectangle logical;
  pango_layout_get_extents(_layout, nullptr, &logical);
  int lines = pango_layout_get_line_count(_layout);
  double height = double(logical.height) / PANGO_SCALE;
  _exceeded = pango_layout_is_ellipsized(_layout);
  _clipHeight = -1;
  if (_o.maxLines && lines > *_o.maxLines) {
    // Clip mode: keep the first lines only.
    _exceeded = true;
    PangoLayoutIter* it = pango_layout_get_iter(_layout);
    int i = 0;
    PangoRectangle lineRect{};
    do {
      pango_layout_iter_get_line_extents(it, nullptr, &lineRect);
      if (++i == *_o.maxLines) break;
    } while (pango_layout_iter_next_line(it));
    pango_layout_iter_free(it);
    height = double(lineRect.y + lineRect.height) / PANGO_SCALE;
    _clipHeight = height;
    lines = *_o.maxLines;
  }
  _lines = _plain.empty() ? 0 : lines;
  // The box is the longest line; alignment happens within the width given.
  double w = 0;
  PangoLayoutIter* it = pango_layout_get_iter(_layout);
  int i = 0;
  do {
    PangoRectangle lr;
    pango_layout_iter_get_line_extents(it, nullptr, &lr);
    w = std::max(w, double(lr.width) / PANGO_SCALE);
    if (++i >= lines) break;
  } while (pango_layout_iter_next_line(it));
  pango_layout_iter_free(it);
  if (bounded && (_o.align != TextAlign::start && _o.align != TextAlign::left)) w = std::max(w, maxWidth);
  _size = {std::ceil(w * 100) / 100, height};
  _baseline = double(pango_layout_get_baseline(_layout)) / PANGO_SCALE;
  findFade(maxWidth, lines);
}

void Paragraph::findFade(double maxWidth, int lines) {
  _fadeFrom = _fadeTo = _fadeTop = _shift = 0;
  if (_o.overflow != TextOverflow::fade || !std::isfinite(maxWidth) || _plain.empty()) return;
  // The shown lines' widest reach, and the last one's extents.
  double left = kInfinity, right = -kInfinity;
  PangoRectangle last{};
  PangoLayoutIter* it = pango_layout_get_iter(_layout);
  int i = 0;
  do {
    pango_layout_iter_get_line_extents(it, nullptr, &last);
    left = std::min(left, double(last.x) / PANGO_SCALE);
    right = std::max(right, double(last.x + last.width) / PANGO_SCALE);
  } while (++i < lines && pango_layout_iter_next_line(it));
  pango_layout_iter_free(it);
  const bool rtl = pango_layout_get_line_readonly(_layout, 0)->resolved_dir == PANGO_DIRECTION_RTL;
  const double length = std::min(_fadeLength, std::max(0.0, maxWidth) / 2);
  if (right - left > maxWidth + 0.5) {
    // Run on past the box: every line fades at the box's end (its start, right to left).
    _shift = rtl ? maxWidth - right : -left;
    _fadeTo = rtl ? 0 : maxWidth;
    _fadeFrom = rtl ? length : maxWidth - length;
  } else if (_exceeded) {
    // Cut by max lines: the last line shown fades where it ends.
    _fadeTop = double(last.y) / PANGO_SCALE;
    const double start = double(last.x) / PANGO_SCALE, end = double(last.x + last.width) / PANGO_SCALE;
    _fadeTo = rtl ? std::max(0.0, start) : std::min(maxWidth, end);
    _fadeFrom = rtl ? _fadeTo + length : _fadeTo - length;
  }
  if (_fadeFrom != _fadeTo) _exceeded = true;
}

void Paragraph::paint(cairo_t* cr, Offset at) const {
  if (_fadeFrom == _fadeTo) {
    paintText(cr, at);
    return;
  }
  cairo_push_group(cr);
  paintText(cr, {at.x + _shift, at.y});
  cairo_pattern_t* text = cairo_pop_group(cr);
  cairo_pattern_t* mask = cairo_pattern_create_linear(at.x + _fadeFrom, 0, at.x + _fadeTo, 0);
  cairo_pattern_add_color_stop_rgba(mask, 0, 0, 0, 0, 1);
  cairo_pattern_add_color_stop_rgba(mask, 1, 0, 0, 0, 0);
  cairo_save(cr);
  cairo_set_source(cr, text);
  if (_fadeTop > 0) {
    // The lines above the last one show whole.
    cairo_save(cr);
    cairo_rectangle(cr, at.x - 4096, at.y - 4096, 8192 + _size.width, 4096 + _fadeTop);
    cairo_clip(cr);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_rectangle(cr, at.x - 4096, at.y + _fadeTop, 8192 + _size.width, 4096 + _size.height);
    cairo_clip(cr);
  }
  cairo_mask(cr, mask);
  cairo_restore(cr);
  cairo_pattern_destroy(mask);
  cairo_pattern_destroy(text);
}

void Paragraph::paintText(cairo_t* cr, Offset at) const {
  cairo_save(cr);
  if (_clipHeight >= 0) {
    cairo_rectangle(cr, at.x - 4096, at.y, 8192 + _size.width, _clipHeight);
    cairo_clip(cr);
  }
  for (const TextShadow& s : _shadows) {
    cairo_save(cr);
    cairo_move_to(cr, at.x + s.offset.x, at.y + s.offset.y);
    pango_cairo_layout_path(cr, _layout);
    setSourceColor(cr, s.color);
    if (s.blur > 0) {
      // Soften the shadow: fill into a group and paint it a few times spread out.
      cairo_push_group(cr);
      cairo_fill(cr);
      cairo_pattern_t* g = cairo_pop_group(cr);
      const double r = s.blur / 2;
      const Offset taps[] = {{-r, 0}, {r, 0}, {0, -r}, {0, r}, {0, 0}};
      for (Offset t : taps) {
        cairo_save(cr);
        cairo_translate(cr, t.x, t.y);
        cairo_set_source(cr, g);
        cairo_paint_with_alpha(cr, 0.3);
        cairo_restore(cr);
      }
      cairo_pattern_destroy(g);
    } else {
      cairo_fill(cr);
    }
    cairo_restore(cr);
  }
  cairo_move_to(cr, at.x, at.y);
  pango_cairo_show_layout(cr, _layout);
  cairo_restore(cr);
}

int Paragraph::unknownGlyphs() const {
  int unknown = 0;
  for (GSList* l = pango_layout_get_lines_readonly(_layout); l; l = l->next) {
    auto* line = static_cast<PangoLayoutLine*>(l->data);
    for (GSList* r = line->runs; r; r = r->next) {
      auto* run = static_cast<PangoGlyphItem*>(r->data);
      for (int i = 0; i < run->glyphs->num_glyphs; ++i) {
        if (run->glyphs->glyphs[i].glyph & PANGO_GLYPH_UNKNOWN_FLAG) ++unknown;
      }
    }
  }
  return unknown;
}

std::vector<std::string> Paragraph::usedFamilies() const {
  std::set<std::string> out;
  for (GSList* l = pango_layout_get_lines_readonly(_layout); l; l = l->next) {
    auto* line = static_cast<PangoLayoutLine*>(l->data);
    for (GSList* r = line->runs; r; r = r->next) {
      auto* run = static_cast<PangoGlyphItem*>(r->data);
      PangoFontDescription* d = pango_font_describe(run->item->analysis.font);
      if (const char* f = pango_font_description_get_family(d)) out.insert(f);
      pango_font_description_free(d);
    }
  }
  return {out.begin(), out.end()};
}

int fontStylesMatched() { return int(fontStyles().size()); }

// ---- warm-up

namespace {

// Lays out and paints one span with the main loop's own context, so its font map keeps what was
// matched, shaped and rasterised.
void warmSpan(const TextSpan& span, double textScale, double pixelRatio) {
  PangoLayout* layout = pango_layout_new(sharedContext());
  PangoAttrList* attrs = pango_attr_list_new();
  std::string plain;
  addAttrs(attrs, span, defaultTextStyle(), plain, textScale, fontStyles());
  pango_layout_set_text(layout, plain.c_str(), int(plain.size()));
  pango_layout_set_attributes(layout, attrs);
  pango_attr_list_unref(attrs);
  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  const int w = std::max(1, int(std::ceil(double(logical.width) / PANGO_SCALE * pixelRatio)));
  const int h = std::max(1, int(std::ceil(double(logical.height) / PANGO_SCALE * pixelRatio)));
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, pixelRatio, pixelRatio);
  pango_cairo_show_layout(cr, layout);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  g_object_unref(layout);
}

}  // namespace

base::Task<void> warmUpText(std::vector<TextSpan> spans, double textScale, double pixelRatio) {
  // On the main loop, in its idle slices: Pango's faces are shared by the whole process (cairo opens
  // and closes them under its own cache lock, not theirs), so text never runs on two threads.
  for (const TextSpan& span : spans) {
    co_await IdleWork::turn();
    warmSpan(span, textScale, pixelRatio);
  }
}

TextMetrics measureText(const TextSpan& span, const TextOptions& o, double maxWidth) {
  Paragraph p(span, o, o.textScale.value_or(1));
  p.layout(maxWidth);
  return {p.size(), p.lineCount(), p.didExceedMaxLines(), p.firstBaseline()};
}

std::string cutToLines(std::string_view text, const TextStyle& style, int lines, double width, double textScale) {
  if (lines <= 0 || !std::isfinite(width)) return std::string(text);
  // No glyph of a shown text is narrower than this share of its size, so a line
  // never holds more characters than the width over it.
  constexpr double kNarrowestAdvance = 0.1;
  const double size = std::max(1.0, defaultTextStyle().merge(style).size.value_or(14) * textScale);
  const double perLine = std::ceil(std::max(0.0, width) / (size * kNarrowestAdvance)) + 1;
  double most = perLine * lines;
  std::size_t at = 0;
  double chars = 0;
  int breaks = 0;
  bool pastLast = false;
  while (at < text.size()) {
    // One character past what the lines hold keeps the cut text overflowing.
    if (chars > most) break;
    // The breaks after the last line allowed become spaces on it (so it can end with the
    // ellipsis): that line goes on for one more line's worth of characters.
    if (text[at] == '\n' && !pastLast && ++breaks > lines) {
      pastLast = true;
      most = chars + perLine;
    }
    const char* next = g_utf8_find_next_char(text.data() + at, text.data() + text.size());
    at = next ? std::size_t(next - text.data()) : text.size();
    ++chars;
  }
  return std::string(text.substr(0, at));
}

// ---- views

namespace {

struct RenderParagraph final : RenderBox {
  struct Props {
    TextSpan span;
    TextOptions o;
    double scale = 1;
    bool operator==(const Props&) const = default;
  };
  explicit RenderParagraph(const Props& p) : _p(p) {}
  void setProps(const Props& p) {
    if (p == _p) return;
    const bool sameLayout = p.span.plainText() == _p.span.plainText() && p.o == _p.o && p.scale == _p.scale &&
                            onlyColorsDiffer(p.span, _p.span);
    _p = p;
    _para.reset();
    if (sameLayout) {
      markNeedsPaint();
    } else {
      markNeedsLayout();
    }
  }
  static bool onlyColorsDiffer(const TextSpan& a, const TextSpan& b) {
    TextStyle x = a.style, y = b.style;
    x.color = y.color = std::nullopt;
    if (!(x == y) || a.text != b.text || a.children.size() != b.children.size()) return false;
    for (std::size_t i = 0; i < a.children.size(); ++i) {
      if (!onlyColorsDiffer(a.children[i], b.children[i])) return false;
    }
    return true;
  }
  Paragraph& para() {
    if (!_para) _para = std::make_unique<Paragraph>(_p.span, _p.o, _p.scale);
    return *_para;
  }
  void performLayout() override {
    Paragraph& p = para();
    p.layout(constraints().maxWidth);
    setSize(constraints().constrain(p.size()));
  }
  void paint(PaintContext& cx, Offset offset) override {
    Paragraph& p = para();
    p.layout(constraints().maxWidth);
    const bool overflows = p.size().width > size().width + 0.5 || p.size().height > size().height + 0.5;
    cairo_t* cr = cx.cr();
    if (overflows) {
      cairo_save(cr);
      cairo_rectangle(cr, offset.x, offset.y, size().width, size().height);
      cairo_clip(cr);
    }
    p.paint(cr, offset);
    if (overflows) cairo_restore(cr);
  }
  Rect paintBounds() const override {
    // Glyphs may reach a little past the line box; shadows further.
    Rect r = Rect::fromOffsetSize({}, size()).inflate(2);
    for (const TextShadow& s : _p.o.style.merge(_p.span.style).shadows.value_or(std::vector<TextShadow>{})) {
      r = r.expandToInclude(Rect::fromOffsetSize({}, size()).translate(s.offset).inflate(s.blur + 2));
    }
    return r;
  }
  std::optional<double> baseline() const override { return const_cast<RenderParagraph*>(this)->para().firstBaseline(); }
  double minIntrinsicWidth(double) const override {
    return const_cast<RenderParagraph*>(this)->para().minIntrinsicWidth();
  }
  double maxIntrinsicWidth(double) const override {
    return const_cast<RenderParagraph*>(this)->para().maxIntrinsicWidth();
  }
  double heightFor(double w) const {
    auto& p = const_cast<RenderParagraph*>(this)->para();
    p.layout(w);
    double h = p.size().height;
    return h;
  }
  double minIntrinsicHeight(double w) const override { return heightFor(w); }
  double maxIntrinsicHeight(double w) const override { return heightFor(w); }
  bool hitTestSelf(Offset) override { return true; }
  void describeSemantics(SemanticsConfig& c) const override {
    c.label = _p.span.plainText();
    if (!c.label.empty()) c.role = SemanticsRole::text;
  }
  Props _p;
  std::unique_ptr<Paragraph> _para;
};

class DefaultTextStyleView final : public InheritedView {
 public:
  DefaultTextStyleView(TextStyle s, Ref child) : InheritedView(std::move(child)), style(std::move(s)) {}
  const TextStyle style;
  bool updateShouldNotify(const InheritedView& old) const override {
    return !(static_cast<const DefaultTextStyleView&>(old).style == style);
  }
};

class DefaultTextStyleMerge final : public StatelessView {
 public:
  DefaultTextStyleMerge(TextStyle s, Ref child) : _style(std::move(s)), _child(std::move(child)) {}
  Ref build(Context& cx) const override {
    const auto* above = cx.dependOn<DefaultTextStyleView>();
    TextStyle merged = above ? above->style.merge(_style) : _style;
    return make<DefaultTextStyleView>(merged, _child);
  }

 private:
  TextStyle _style;
  Ref _child;
};

class TextView final : public StatelessView {
 public:
  TextView(TextSpan span, TextOptions o) : _span(std::move(span)), _o(std::move(o)), _plain(_span.plainText()) {}
  const std::string* shownText() const override { return &_plain; }
  Ref build(Context& cx) const override {
    const auto* inherited = cx.dependOn<DefaultTextStyleView>();
    TextOptions o = _o;
    o.style = defaultTextStyle().merge(inherited ? inherited->style : TextStyle{}).merge(_o.style);
    const MediaData* media = MediaQuery::maybeOf(cx);
    double scale = o.textScale.value_or(media ? media->textScaleFactor : 1);
    o.textScale.reset();
    return make<RenderView<RenderParagraph>>(RenderParagraph::Props{_span, o, scale});
  }

 private:
  TextSpan _span;
  TextOptions _o;
  std::string _plain;
};

}  // namespace

Ref Text(std::string text, TextOptions o) { return make<TextView>(TextSpan{.text = std::move(text)}, std::move(o)); }
Ref RichText(TextSpan span, TextOptions o) { return make<TextView>(std::move(span), std::move(o)); }
Ref DefaultTextStyle(TextStyle style, Ref child) {
  return make<DefaultTextStyleMerge>(std::move(style), std::move(child));
}

}  // namespace ui
