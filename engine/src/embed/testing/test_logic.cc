// A small logic library for the view widget's tests. It shows a green box
// (120 x 80 at 20, 20) above a white text, and its channel
// "bl.test/logic" answers:
//   "arguments"  the entry-point arguments, as a list of texts
//   "plugin"     what the test plug-in's greeter says, or null when absent
//   "echo"       its argument
//   "seen"       what its views last saw of the window: a map of "width", "height",
//                "pixelRatio", "textScale", "animations" and "lifecycle"
//   "push"       after 50 ms, pushes a page that fades in over 300 ms, all blue (0x3366CC)
//   "boom"       pushes a page with a box (0xCC3366, 120 x 80 at 0, 0) above a view whose
//                build throws and a painter that throws
//   "trap"       pushes a page with a box (0x3399CC, 120 x 80 at 0, 0) whose tap handler throws
//                "tap failed", and that has the focus with a key handler that throws "key failed"
//   "focus"      pushes a page with two focusable buttons, "First" and "Second", one above the other,
//                inside a key handler that holds the focus first
//   "live"       pushes a page with a polite live region that reads "Checking the code", "On the TV"
//   "liveNews"   adds "Ready to play" to that region
//   "viewErrors" what the view-error handler heard since the logic started, as a list of texts
#include <memory>
#include <stdexcept>

#include "base/async/clock.h"
#include "base/async/task.h"

#include "test_service.h"
#include "ui/canvas.h"
#include "ui/channels/method_channel.h"
#include "ui/decoration.h"
#include "ui/embed/logic_context.h"
#include "ui/focus/focus.h"
#include "ui/gestures/gesture_detector.h"
#include "ui/layout.h"
#include "ui/lifecycle.h"
#include "ui/media.h"
#include "ui/navigation/navigator.h"
#include "ui/semantics.h"
#include "ui/text.h"
#include "ui/view_error.h"

namespace {

ui::MediaData& seenMedia() {
  static ui::MediaData m;
  return m;
}

ui::AppLifecycle& seenLifecycle() {
  static ui::AppLifecycle s = ui::AppLifecycle::resumed;
  return s;
}

ui::GlobalKey& navigatorKey() {
  static ui::GlobalKey key;
  return key;
}

std::shared_ptr<ui::Route> bluePage() {
  return ui::pageRoute(
      {.builder = [](ui::Context&) { return ui::Box({.decoration = {.color = ui::Color(0xFF3366CC)}}); },
       .durations = {300},
       .transition = ui::PageTransition::fade});
}

base::Task<> pushLater() {
  co_await base::delay(50);
  if (auto* nav = navigatorKey().currentState<ui::NavigatorState>()) base::spawn(nav->push(bluePage()));
}

ui::EncodableList& viewErrors() {
  static ui::EncodableList heard;
  return heard;
}

class Boom : public ui::StatelessView {
 public:
  ui::Ref build(ui::Context&) const override { throw std::runtime_error("boom in build"); }
};

struct BoomPainter final : ui::Painter {
  void paint(ui::Canvas&, ui::Size) const override { throw std::runtime_error("boom in paint"); }
};

std::shared_ptr<ui::Route> boomPage() {
  return ui::pageRoute(
      {.builder =
           [](ui::Context&) {
             return ui::Column(
                 {.crossAxis = ui::CrossAxisAlignment::start},
                 {ui::Box({.width = 120, .height = 80, .decoration = {.color = ui::Color(0xFFCC3366)}}),
                  ui::make<Boom>(), ui::CustomPaint({.painter = std::make_shared<BoomPainter>(), .size = {40, 40}})});
           },
       .durations = {0},
       .transition = ui::PageTransition::none});
}

// A view of the program's own, so failures name it.
class Trap : public ui::StatelessView {
 public:
  ui::Ref build(ui::Context&) const override {
    return ui::Focus(
        {.autofocus = true,
         .onKey = [](const ui::KeyEvent&) -> ui::KeyResult { throw std::runtime_error("key failed"); }},
        ui::GestureDetector({.onTap = [] { throw std::runtime_error("tap failed"); }},
                            ui::Box({.width = 120, .height = 80, .decoration = {.color = ui::Color(0xFF3399CC)}})));
  }
};

std::shared_ptr<ui::Route> trapPage() {
  return ui::pageRoute(
      {.builder = [](ui::Context&) { return ui::Align({.alignment = ui::Alignment::topLeft}, ui::make<Trap>()); },
       .durations = {0},
       .transition = ui::PageTransition::none});
}

std::shared_ptr<ui::Route> focusPage() {
  auto button = [](const char* label) {
    return ui::Semantics(
        {.label = label, .role = ui::SemanticsRole::button, .flags = {.focusable = true}},
        ui::Focus({}, ui::Box({.width = 120, .height = 40, .decoration = {.color = ui::Color(0xFF3399CC)}})));
  };
  return ui::pageRoute(
      {.builder =
           [button](ui::Context&) {
             // The page's own key handler holds the focus first, as a shell's
             // shortcuts do.
             return ui::Focus(
                 {.autofocus = true, .onKey = [](const ui::KeyEvent&) { return ui::KeyResult::ignored; }},
                 ui::Semantics({.container = true}, ui::Column({.crossAxis = ui::CrossAxisAlignment::start},
                                                               {button("First"), ui::Gap(8), button("Second")})));
           },
       .durations = {0},
       .transition = ui::PageTransition::none});
}

class LiveStatus : public ui::StatefulView {
 public:
  std::unique_ptr<ui::StateBase> createState() const override;
};
class LiveStatusState : public ui::State<LiveStatus> {
 public:
  static LiveStatusState*& current() {
    static LiveStatusState* state = nullptr;
    return state;
  }
  void initState() override { current() = this; }
  void dispose() override {
    if (current() == this) current() = nullptr;
  }
  ui::Ref build(ui::Context&) override {
    ui::Refs rows = {ui::Text("Checking the code"), ui::Text("On the TV")};
    if (news) rows.push_back(ui::Text("Ready to play"));
    return ui::Semantics({.container = true, .live = ui::SemanticsLive::polite},
                         ui::Column({.crossAxis = ui::CrossAxisAlignment::start}, std::move(rows)));
  }
  void addNews() {
    setState([&] { news = true; });
  }
  bool news = false;
};
std::unique_ptr<ui::StateBase> LiveStatus::createState() const { return std::make_unique<LiveStatusState>(); }

std::shared_ptr<ui::Route> livePage() {
  return ui::pageRoute({.builder = [](ui::Context&) { return ui::make<LiveStatus>(); },
                        .durations = {0},
                        .transition = ui::PageTransition::none});
}

}  // namespace

BL_LOGIC_EXPORT int bl_logic_main(ui::LogicContext* context) {
  ui::setViewErrorHandler([](const ui::ViewError& e) { viewErrors().emplace_back(ui::viewErrorText(e)); });
  static std::unique_ptr<ui::MethodChannel> channel;
  channel = std::make_unique<ui::MethodChannel>(context->messenger(), "bl.test/logic");
  channel->setMethodCallHandler([context](const ui::MethodCall& call, ui::MethodResult result) {
    if (call.method == "arguments") {
      ui::EncodableList args;
      for (const auto& a : context->arguments()) args.emplace_back(a);
      return result.success(args);
    }
    if (call.method == "plugin") {
      auto greeter = context->plugins().find<GreeterService>();
      return result.success(greeter ? ui::Encodable(greeter->greet("logic")) : ui::Encodable());
    }
    if (call.method == "echo") return result.success(call.arguments);
    if (call.method == "seen") {
      const ui::MediaData& m = seenMedia();
      return result.success(ui::EncodableMap{{"width", m.size.width},
                                             {"height", m.size.height},
                                             {"pixelRatio", m.devicePixelRatio},
                                             {"textScale", m.textScaleFactor},
                                             {"animations", !m.disableAnimations},
                                             {"lifecycle", ui::lifecycleName(seenLifecycle())}});
    }
    if (call.method == "push") {
      // As a screen does once an answer comes: a task wakes on the main loop, outside any frame.
      base::spawn(pushLater());
      return result.success(ui::Encodable());
    }
    if (call.method == "boom" || call.method == "trap" || call.method == "focus" || call.method == "live") {
      auto page = call.method == "boom"    ? boomPage()
                  : call.method == "trap"  ? trapPage()
                  : call.method == "focus" ? focusPage()
                                           : livePage();
      if (auto* nav = navigatorKey().currentState<ui::NavigatorState>()) base::spawn(nav->push(std::move(page)));
      return result.success(ui::Encodable());
    }
    if (call.method == "liveNews") {
      if (LiveStatusState* s = LiveStatusState::current()) s->addNews();
      return result.success(ui::Encodable());
    }
    if (call.method == "viewErrors") return result.success(viewErrors());
    result.notImplemented();
  });
  ui::Ref watcher = ui::LifecycleListener({.onChange = [](ui::AppLifecycle s) { seenLifecycle() = s; }},
                                          ui::Builder([](ui::Context& cx) {
                                            seenMedia() = ui::MediaQuery::of(cx);
                                            return ui::Nothing();
                                          }));
  ui::Ref home = ui::Padding(
      {.all = 20},
      ui::Column({.crossAxis = ui::CrossAxisAlignment::start},
                 {ui::Box({.width = 120, .height = 80, .decoration = {.color = ui::Color(0xFF22AA44)}}), ui::Gap(12),
                  ui::Text("Brisalune ሰላም", {.style = {.size = 28, .weight = 700, .color = ui::Color(0xFFFFFFFF)}}),
                  watcher}));
  context->setRootView(ui::make<ui::Navigator>(
      ui::NavigatorOptions{.initialRoutes = {ui::pageRoute({.builder = [home](ui::Context&) { return home; },
                                                            .durations = {0},
                                                            .transition = ui::PageTransition::none})}},
      navigatorKey()));
  return 0;
}
