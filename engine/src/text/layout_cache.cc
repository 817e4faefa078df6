/*
 * Finds or makes a Pango layout for a given content and line settings. noteContent attaches a
 * content key to a layout; take puts the settings before it, looks the result up, and on a miss
 * sets up a layout and hands it to keep. Layouts marked as shared are copied before being set up
 * differently. The list runs from most to least recently used, and the map points into it.
 */
#include "layout_cache.h"

#include <cstdio>

namespace ui::detail {

namespace {

const GQuark kContent = g_quark_from_static_string("bl-layout-content");
const GQuark kShared = g_quark_from_static_string("bl-layout-shared");

const std::string* contentOf(PangoLayout* layout) {
  return static_cast<const std::string*>(g_object_get_qdata(G_OBJECT(layout), kContent));
}

void setContent(PangoLayout* layout, std::string key) {
  g_object_set_qdata_full(G_OBJECT(layout), kContent, new std::string(std::move(key)),
                          [](gpointer p) { delete static_cast<std::string*>(p); });
}

void apply(PangoLayout* layout, const LineSettings& s) {
  pango_layout_set_wrap(layout, s.wrap);
  pango_layout_set_width(layout, s.width);
  pango_layout_set_ellipsize(layout, s.ellipsize);
  pango_layout_set_height(layout, s.height);
}

}  // namespace

LayoutCache& LayoutCache::instance() {
  static auto* cache = new LayoutCache();
  return *cache;
}

void LayoutCache::noteContent(PangoLayout* layout) {
  std::string key;
  if (PangoAttrList* attrs = pango_layout_get_attributes(layout)) {
    char* text = pango_attr_list_to_string(attrs);
    key = text;
    g_free(text);
  }
  key += '\x1f';
  key += std::to_string(int(pango_layout_get_alignment(layout)));
  key += pango_layout_get_justify(layout) ? 'j' : '-';
  key += pango_layout_get_auto_dir(layout) ? 'a' : '-';
  key += '\x1f';
  key += pango_layout_get_text(layout);
  setContent(layout, std::move(key));
}

PangoLayout* LayoutCache::take(PangoLayout* current, const LineSettings& s) {
  const std::string* content = contentOf(current);
  // A layout without a noted content cannot be looked up, so it bypasses the cache, though a
  // shared one is still copied first.
  if (!_enabled || !content) {
    PangoLayout* own = current;
    if (g_object_get_qdata(G_OBJECT(current), kShared)) {
      own = pango_layout_copy(current);
      g_object_unref(current);
    }
    apply(own, s);
    return own;
  }
  char settings[64];
  // Default settings give "-1|2|0|-1" and a separator. Four ints of up to 11 characters fit the
  // buffer.
  std::snprintf(settings, sizeof settings, "%d|%d|%d|%d\x1f", s.width, int(s.wrap), int(s.ellipsize), s.height);
  const std::string key = settings + *content;
  if (auto it = _index.find(key); it != _index.end()) {
    // Splicing moves the node without invalidating the iterators kept in the index.
    _order.splice(_order.begin(), _order, it->second);
    PangoLayout* found = it->second->second;
    if (found != current) {
      g_object_ref(found);
      g_object_unref(current);
    }
    ++_shared;
    return found;
  }
  PangoLayout* made = current;
  if (g_object_get_qdata(G_OBJECT(current), kShared)) {
    // Held by the cache and perhaps by other paragraphs: left as it is.
    made = pango_layout_copy(current);
    // The copy does not carry the attached key. This must precede the unref, which may free the
    // string content points to.
    setContent(made, *content);
    g_object_unref(current);
  }
  apply(made, s);
  ++_made;
  keep(key, made);
  return made;
}

void LayoutCache::keep(const std::string& key, PangoLayout* layout) {
  g_object_set_qdata(G_OBJECT(layout), kShared, GINT_TO_POINTER(1));
  g_object_ref(layout);
  _order.emplace_front(key, layout);
  _index[key] = _order.begin();
  if (_order.size() > kMax) {
    // The index entry goes before the node, whose key the erase still reads.
    g_object_unref(_order.back().second);
    _index.erase(_order.back().first);
    _order.pop_back();
  }
}

void LayoutCache::setEnabled(bool on) {
  _enabled = on;
  // Drops only the cache's own references; paragraphs keep theirs.
  for (auto& [key, layout] : _order) g_object_unref(layout);
  _order.clear();
  _index.clear();
}

}  // namespace ui::detail
