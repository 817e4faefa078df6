#pragma once
// A window with a navigator for the panel tests: a page standing in for the
// picture, a way to open a panel from it, and the gallery's pictures.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "base/async/run_until.h"
#include "base/async/task.h"
#include "core/theme/app_theme.h"
#include "platform/picker/picker.h"
#include "testing/pictures.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/snack_bar.h"
#include "ui/tester.h"

namespace bl::testing {

// The platform file picker answering one file (none: cancelled), or failing.
class OnePick : public platform::FilePicker {
 public:
  std::optional<platform::PickedFile> file;
  bool fail = false;
  base::Task<std::optional<platform::PickedFile>> pickFile(platform::PickFileOptions) override {
    if (fail) throw platform::PickerError("unavailable", "no portal");
    co_return file;
  }
  base::Task<std::optional<std::filesystem::path>> pickFolder(std::string) override { co_return std::nullopt; }
};

class PanelWindow {
 public:
  explicit PanelWindow(ui::Size size = {1280, 720}) : t({.size = size}) {
    t.mount(Themed(AppTheme::dark(), ui::make<ui::SnackBarMessenger>(ui::make<ui::Navigator>(ui::NavigatorOptions{
                                         .initialRoutes = {ui::pageRoute({.builder = [this](ui::Context& cx) {
                                           page = &cx;
                                           return ui::ColoredBox(ui::Color(0xFF203040));
                                         }})}}))));
    t.pump();
  }
  ~PanelWindow() {
    t.mount(ui::Nothing());
    t.pumpAndSettle();
  }

  // Starts opening from the page and lets the panel come in (frames for 320 ms: a
  // spinner inside it may turn for ever).
  template <typename T>
  void open(std::function<base::Task<T>(ui::Context&)> show) {
    base::spawn(run(std::move(show)));
    for (int i = 0; i < 20; ++i) t.pump(16);
  }
  bool closed() const { return _closed; }
  // Waits (on the fake clock) until a text shows.
  bool shows(const std::string& text, std::int64_t ms = 5000) {
    return base::runUntil(
        [&] {
          t.pump(16);
          return t.exists(ui::find::text(text));
        },
        ms);
  }
  void picture(const std::string& name) { EXPECT_TRUE(testing_pictures::matches(t, "docs/pictures/player/" + name)); }

  ui::Tester t;
  ui::Context* page = nullptr;
  std::any answer;

 private:
  template <typename T>
  base::Task<> run(std::function<base::Task<T>(ui::Context&)> show) {
    auto shown = show(*page);
    T value = co_await shown;
    answer = std::move(value);
    _closed = true;
  }
  bool _closed = false;
};

}  // namespace bl::testing
