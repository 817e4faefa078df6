#include "ui/tester.h"

#include <functional>

namespace ui {

namespace {
void walk(Element& e, const std::function<void(Element&)>& fn) {
  fn(e);
  e.visitChildren([&](Element& c) { walk(c, fn); });
}
}  // namespace

std::vector<Element*> Finder::evaluate(Element& root) const {
  std::vector<Element*> out;
  walk(root, [&](Element& e) {
    if (matches(e)) out.push_back(&e);
  });
  return out;
}

namespace find {

Finder text(std::string s) {
  return {"text \"" + s + "\"", [s](const Element& e) {
            const std::string* t = e.viewRef()->shownText();
            return t && *t == s;
          }};
}

Finder textContaining(std::string s) {
  return {"text containing \"" + s + "\"", [s](const Element& e) {
            const std::string* t = e.viewRef()->shownText();
            return t && t->find(s) != std::string::npos;
          }};
}

Finder byKey(Key key) {
  return {"key " + key.debugString(), [key](const Element& e) { return e.viewRef()->key == key; }};
}

Finder byType(const std::type_info& type, std::string name) {
  const std::type_info* t = &type;
  return {"type " + name, [t](const Element& e) { return typeid(*e.viewRef()) == *t; }};
}

Finder byPredicate(std::string description, std::function<bool(const Element&)> match) {
  return {std::move(description), std::move(match)};
}

namespace {
class DescendantFinder final : public Finder {
 public:
  DescendantFinder(Finder of, Finder matching)
      : Finder(matching.description + " below " + of.description, nullptr),
        _of(std::move(of)),
        _m(std::move(matching)) {}
  std::vector<Element*> evaluate(Element& root) const override {
    std::vector<Element*> out;
    for (Element* anc : _of.evaluate(root)) {
      anc->visitChildren([&](Element& c) {
        walk(c, [&](Element& e) {
          if (_m.matches(e) && std::find(out.begin(), out.end(), &e) == out.end()) out.push_back(&e);
        });
      });
    }
    return out;
  }

 private:
  Finder _of, _m;
};
}  // namespace

Finder descendant(Finder of, Finder matching) { return DescendantFinder(std::move(of), std::move(matching)); }

}  // namespace find

Tester::Tester(Options o) {
  if (auto* fake = dynamic_cast<base::FakeClock*>(&base::Clock::instance())) {
    _clock = fake;
  } else {
    _ownClock.emplace();
    _clock = &_ownClock->clock;
  }
  MediaData m;
  m.size = o.size;
  m.devicePixelRatio = o.devicePixelRatio;
  m.textScaleFactor = o.textScale;
  _stage.setMedia(m);
}

Tester::~Tester() { _stage.setRoot(nullptr); }

void Tester::setWindow(Size size, double dpr) {
  _stage.setWindow(size, dpr);
  pump();
}

void Tester::setMedia(const MediaData& media) {
  _stage.setMedia(media);
  pump();
}

void Tester::mount(Ref view) {
  _stage.setRoot(std::move(view));
  pump();
}

void Tester::pump(std::int64_t ms) {
  _clock->advance(ms);
  if (_stage.needsFrame()) _stage.frame(_clock->nowMs());
}

int Tester::pumpAndSettle(std::int64_t stepMs, std::int64_t timeoutMs) {
  int frames = 0;
  const std::int64_t end = _clock->nowMs() + timeoutMs;
  pump();
  while (_stage.needsFrame()) {
    if (_clock->nowMs() >= end) throw std::runtime_error("ui::Tester::pumpAndSettle: still animating");
    pump(stepMs);
    ++frames;
  }
  return frames;
}

std::vector<Element*> Tester::all(const Finder& f) {
  if (!_stage.rootElement()) return {};
  return f.evaluate(*_stage.rootElement());
}

Element& Tester::one(const Finder& f) {
  auto found = all(f);
  if (found.size() != 1) {
    throw std::logic_error("ui::Tester: " + f.description + " found " + std::to_string(found.size()) +
                           " elements, wanted one");
  }
  return *found.front();
}

Rect Tester::rect(const Finder& f) {
  auto r = one(f).rect();
  if (!r) throw std::logic_error("ui::Tester::rect: " + f.description + " is not laid out");
  return *r;
}

bool Tester::paintPng(const std::string& path) {
  if (_stage.needsFrame()) _stage.frame(_clock->nowMs());
  return _stage.surface() && cairo_surface_write_to_png(_stage.surface(), path.c_str()) == CAIRO_STATUS_SUCCESS;
}

Color Tester::pixel(int x, int y) {
  if (_stage.needsFrame()) _stage.frame(_clock->nowMs());
  cairo_surface_t* s = _stage.surface();
  if (!s || x < 0 || y < 0 || x >= cairo_image_surface_get_width(s) || y >= cairo_image_surface_get_height(s)) {
    return Color::transparent;
  }
  cairo_surface_flush(s);
  auto* row =
      reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s));
  std::uint32_t p = row[x];
  std::uint32_t a = p >> 24;
  if (a == 0) return Color::transparent;
  auto un = [a](std::uint32_t c) { return std::min<std::uint32_t>(255, (c * 255 + a / 2) / a); };
  return Color((a << 24) | (un((p >> 16) & 0xFF) << 16) | (un((p >> 8) & 0xFF) << 8) | un(p & 0xFF));
}

}  // namespace ui
