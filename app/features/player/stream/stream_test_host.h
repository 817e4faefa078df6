#pragma once
// The stream player screen's tests: the screen from a page of a navigator, on
// a fake native-video engine (a host that serves the engine's two channels,
// answers its calls and sends its events). Time goes through the fake clock.
#include <gtest/gtest.h>

#include "base/async/run_until.h"
#include "core/api/api_test_fixture.h"
#include "core/mac_window.h"
#include "core/theme/app_theme.h"
#include "features/player/stream/stream_player_state.h"
#include "ui/channels/event_channel.h"
#include "ui/channels/method_channel.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/snack_bar.h"
#include "ui/tester.h"

namespace bl::testing {

class Page : public ui::StatefulView {
 public:
  std::unique_ptr<ui::StateBase> createState() const override;
};

class PageState : public ui::State<Page> {
 public:
  LaunchView view() { return LaunchView(&context(), _alive.guard()); }
  ui::Ref build(ui::Context&) override { return ui::Nothing(); }

 private:
  base::AliveFlag _alive;
};

inline std::unique_ptr<ui::StateBase> Page::createState() const { return std::make_unique<PageState>(); }

// The engine's host: "create" answers id 7; every call is recorded. The
// engine listens to its events for the whole process, so the host lives as
// long; serve(false) takes its method handler away, as on this desktop.
class FakeEngineHost {
 public:
  static FakeEngineHost& instance() {
    static auto* host = new FakeEngineHost();
    return *host;
  }
  void serve(bool on) {
    calls.clear();
    seeks.clear();
    qualities.clear();
    if (!on) return commands->setMethodCallHandler(nullptr);
    commands->setMethodCallHandler([this](const ui::MethodCall& call, ui::MethodResult result) {
      calls.push_back(call.method);
      if (call.method == "seek") seeks.push_back(call.arguments.find("ms")->asInt());
      if (call.method == "maxHeight") return result.notImplemented();
      if (call.method == "quality") qualities.push_back(call.arguments.find("height")->asInt());
      if (call.method == "create") return result.success(ui::EncodableMap{{"id", 7}});
      result.success();
    });
  }
  void send(ui::EncodableMap e) {
    e.insert(e.begin(), {"id", 7});
    ASSERT_TRUE(sink);
    sink->success(ui::Encodable(std::move(e)));
    base::drainLoop();
  }
  bool called(const std::string& method) const { return std::find(calls.begin(), calls.end(), method) != calls.end(); }

  std::unique_ptr<ui::MethodChannel> commands;
  std::unique_ptr<ui::EventChannel> events;
  std::shared_ptr<ui::EventSink> sink;
  std::vector<std::string> calls;
  std::vector<std::int64_t> seeks;
  std::vector<std::int64_t> qualities;

 private:
  FakeEngineHost() {
    ui::BinaryMessenger& host = ui::Messenger::instance().host();
    commands = std::make_unique<ui::MethodChannel>(host, NativeVideo::kChannel);
    events = std::make_unique<ui::EventChannel>(host, NativeVideo::kEvents);
    events->setStreamHandler(
        {.onListen = [this](const ui::Encodable&, std::shared_ptr<ui::EventSink> s) { sink = std::move(s); }});
  }
};

class StreamScreen : public ApiClientTest {
 protected:
  void SetUp() override {
    ApiClientTest::SetUp();
    engine.serve(true);
    auto home = ui::pageRoute({.builder = [](ui::Context&) { return ui::make<Page>(); }});
    t.mount(Themed(AppTheme::dark(), ui::make<ui::SnackBarMessenger>(
                                         ui::make<ui::Navigator>(ui::NavigatorOptions{.initialRoutes = {home}}))));
  }
  void TearDown() override {
    t.mount(ui::Nothing());
    t.pump(16);
    ApiClientTest::TearDown();
  }
  PageState& page() { return t.state<PageState>(ui::find::byType<Page>()); }
  bool showing() { return t.exists(ui::find::byType<StreamPlayerScreen>()); }
  StreamPlayerScreenState& screen() { return t.state<StreamPlayerScreenState>(ui::find::byType<StreamPlayerScreen>()); }

  base::Task<std::optional<StreamPlayerExit>> present(StreamPlayerArgs args) {
    args.onProgress = [this](std::int64_t at, std::int64_t of) {
      progress.push_back(std::to_string(at) + "/" + std::to_string(of));
    };
    return presentStreamPlayer(page().view(), std::move(args));
  }
  // Frames and the loop until the screen has its engine.
  void opened() {
    ASSERT_TRUE(base::runUntil([&] {
      t.pump(16);
      return showing() && screen().engineOpen();
    }));
  }
  std::optional<StreamPlayerExit> exitOf(base::Task<std::optional<StreamPlayerExit>>& task) {
    EXPECT_TRUE(base::runUntil([&] {
      t.pump(16);
      return task.done();
    }));
    t.pump(200);  // the fade out
    EXPECT_FALSE(showing());
    return task.result();
  }
  // The host window's player command, as the window host sends it.
  static void windowCommand(const std::string& command) {
    ui::MethodChannel window(ui::Messenger::instance().host(), "brisalune/window");
    auto sending = window.invokeMethod("player", ui::Encodable(command));
    base::runUntil(sending);
  }
  static StreamPlayerArgs hls() {
    return {.address = "https://cdn/master.m3u8",
            .hls = true,
            .title = "Film",
            .startMs = 1'500,
            .firstFrameLimitMs = 30'000};
  }

  ui::Tester t{{.size = {1280, 720}}};
  FakeEngineHost& engine = FakeEngineHost::instance();
  std::vector<std::string> progress;
};

}  // namespace bl::testing
