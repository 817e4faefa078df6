/*
 * Drives a widget stage from a test, with a fake clock in place of real time. A Finder walks the
 * element tree and hands back elements in tree order, which the tester's queries then measure,
 * count or print. Changes made through the tester, such as a new root, window or media, end in
 * pump, which moves the clock and paints at most one frame. Failures in views reach a process-wide
 * watch shared by the testers and by ExpectViewErrors scopes, which decides who hears of them.
 */
#include "ui/tester.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <utility>

#include "base/async/run_until.h"

#include "base/log/log.h"
#include "ui/input/input_hub.h"
#include "ui/view_error.h"

namespace ui {

// GoogleTest finds these by argument-dependent lookup, so they must stay in the namespace of the
// types they print.
void PrintTo(const Rect& r, std::ostream* os) {
  *os << "Rect{" << r.x << ", " << r.y << ", " << r.width << " x " << r.height << "}";
}
void PrintTo(const Size& s, std::ostream* os) { *os << "Size{" << s.width << " x " << s.height << "}"; }
void PrintTo(const Offset& o, std::ostream* os) { *os << "Offset{" << o.x << ", " << o.y << "}"; }
void PrintTo(const Color& c, std::ostream* os) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "#%08X", c.argb);
  *os << buf;
}

namespace {
// Parent before children, depth first; the order of a finder's results comes from this.
void walk(Element& e, const std::function<void(Element&)>& fn) {
  fn(e);
  e.visitChildren([&](Element& c) { walk(c, fn); });
}
}  // namespace

std::vector<Element*> Finder::evaluate(Element& root) const {
  // A search takes over the whole walk, for finders such as descendant that can't judge an element
  // by itself.
  if (_search) return _search(root);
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
  // A type_info lives as long as the program, so the lambda may keep a pointer to it.
  const std::type_info* t = &type;
  // Compares the exact dynamic type: a view of a derived class is not found by its base.
  return {"type " + name, [t](const Element& e) { return typeid(*e.viewRef()) == *t; }};
}

Finder byPredicate(std::string description, std::function<bool(const Element&)> match) {
  return {std::move(description), std::move(match)};
}

Finder descendant(Finder of, Finder matching) {
  std::string description = matching.description + " below " + of.description;
  return {std::move(description), Finder::Search([of = std::move(of), m = std::move(matching)](Element& root) {
            std::vector<Element*> out;
            for (Element* anc : of.evaluate(root)) {
              // Starts at the children, so an ancestor never counts as its own descendant.
              anc->visitChildren([&](Element& c) {
                walk(c, [&](Element& e) {
                  // Ancestors that match may nest: with X inside B inside A, and both A and B
                  // matching, X is reached twice but listed once.
                  if (m.matches(e) && std::find(out.begin(), out.end(), &e) == out.end()) out.push_back(&e);
                });
              });
            }
            return out;
          })};
}

}  // namespace find

// ---- failing views while a test runs

namespace {

struct Watch {
  int testers = 0;
  ExpectViewErrors* expected = nullptr;  // the innermost
  Tester::FailureReporter report;
};

Watch& watch() {
  static Watch w;
  return w;
}

}  // namespace

void Tester::watchViewErrors() {
  // The static's initialiser runs once per process, so each tester and scope may call this freely.
  static const bool installed = (detail::setViewErrorWatch(&Tester::viewFailed), true);
  (void)installed;
}

void Tester::viewFailed(const ViewError& e) {
  Watch& w = watch();
  // The innermost scope takes the error even when no tester is alive, and the reporter then hears
  // nothing of it. With neither a scope nor a tester, the error is dropped here.
  if (w.expected) {
    w.expected->_texts.push_back(viewErrorText(e));
  } else if (w.testers > 0) {
    const std::string message = "a view failed: " + viewErrorText(e);
    if (w.report)
      w.report(message);
    else
      base::debugLog("tester", message);
  }
}

// Scopes form a stack through _outer, so they must end in the reverse of the order they began.
ExpectViewErrors::ExpectViewErrors() : _outer(watch().expected) {
  Tester::watchViewErrors();
  watch().expected = this;
}

ExpectViewErrors::~ExpectViewErrors() { watch().expected = _outer; }

bool ExpectViewErrors::heard(const std::string& part) const {
  return std::any_of(_texts.begin(), _texts.end(),
                     [&](const std::string& t) { return t.find(part) != std::string::npos; });
}

// Hands back the reporter it replaces, so a caller can restore it later.
Tester::FailureReporter Tester::setFailureReporter(FailureReporter report) {
  return std::exchange(watch().report, std::move(report));
}

Tester::Tester(Options o) {
  watchViewErrors();
  // Tests see every item a list wants built in the frame that wants it (a test of spreading sets a budget).
  _stage.setLazyBuildBudget(std::nullopt);
  ++watch().testers;
  // A fake clock already in place is shared: time advanced here also passes for whoever else holds
  // it.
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
  // Tickers nobody gave a provider (a route's transition) run on this stage's frames, so
  // pump and pumpAndSettle drive them as the window's frame clock would.
  FrameSource::install(&_stage.scheduler());
}

Tester::~Tester() {
  // The root goes while this tester is still counted and its frame source installed, so a view
  // that fails on the way out is still reported.
  _stage.setRoot(nullptr);
  FrameSource::uninstall(&_stage.scheduler());
  --watch().testers;
}

void Tester::setWindow(Size size, double dpr) {
  _stage.setWindow(size, dpr);
  pump();
}

void Tester::setMedia(const MediaData& media) {
  _stage.setMedia(media);
  pump();
}

void Tester::setDesktopSettings(const DesktopSettings& settings) {
  setMedia(withDesktopSettings(_stage.media(), settings));
}

void Tester::setLifecycle(AppLifecycle state) {
  _stage.input().lifecycle().set(state);
  pump();
}

void Tester::mount(Ref view) {
  _stage.setRoot(std::move(view));
  pump();
}

// The clock moves even when no frame is due, and a long step is still one frame: pump(1000) paints
// once, a second later, not the frames between.
void Tester::pump(std::int64_t ms) {
  _clock->advance(ms);
  if (_stage.needsFrame()) _stage.frame(_clock->nowMs());
}

bool Tester::pumpUntil(const std::function<bool()>& done, std::int64_t stepMs, std::int64_t maxRealMs) {
  return base::runUntil(
      [&] {
        pump(stepMs);
        return done();
      },
      maxRealMs);
}

// The deadline is in fake time, and the count leaves out the first pump. A frame still needed at
// the deadline throws, so an endless animation can't hang the test.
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

std::string Tester::dumpTree() {
  std::string out;
  std::function<void(Element&, int)> visit = [&](Element& e, int depth) {
    out.append(std::size_t(depth) * 2, ' ');
    out += e.viewRef()->debugName();
    if (!e.viewRef()->key.empty()) out += " key=" + e.viewRef()->key.debugString();
    if (const std::string* t = e.viewRef()->shownText()) out += " \"" + *t + "\"";
    // A box awaiting layout has no current rectangle, so its line goes without one.
    if (RenderBox* b = e.ownRenderBox(); b && !b->needsLayout()) {
      Rect r = b->globalRect();
      char buf[96];
      std::snprintf(buf, sizeof buf, " [%g,%g %gx%g]", r.x, r.y, r.width, r.height);
      out += buf;
    }
    out += "\n";
    e.visitChildren([&](Element& c) { visit(c, depth + 1); });
  };
  if (Element* root = _stage.rootElement()) visit(*root, 0);
  return out;
}

// Paints a frame that is due without moving the clock; false when there is no surface or the write
// fails.
bool Tester::paintPng(const std::string& path) {
  if (_stage.needsFrame()) _stage.frame(_clock->nowMs());
  return _stage.surface() && cairo_surface_write_to_png(_stage.surface(), path.c_str()) == CAIRO_STATUS_SUCCESS;
}

// Reads the surface's own pixels by index; a point outside gives transparent, just as a clear
// pixel does.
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
  // Cairo stores colour premultiplied by alpha; this divides it out, rounding to nearest. With a =
  // 128 and c = 64, (64 * 255 + 64) / 128 = 128. Alpha 0 has returned by now, so the division
  // holds.
  auto un = [a](std::uint32_t c) { return std::min<std::uint32_t>(255, (c * 255 + a / 2) / a); };
  return Color((a << 24) | (un((p >> 16) & 0xFF) << 16) | (un((p >> 8) & 0xFF) << 8) | un(p & 0xFF));
}

}  // namespace ui
