#pragma once
// The pieces the step-by-step download sheets are built from: a header with
// a close control, a bar of step segments, choice rows and chips, a loading
// placeholder and a footer with Back and the main button. Each shows what it
// is given and reports taps; the sheets keep all state.
//
//   StepRow(cx, {.label = "1080p", .trailing = "1.2 GB", .on = true, .single = true, .onTap = pick})

#include <functional>
#include <optional>
#include <string>

#include "core/widgets/app_icon.h"
#include "ui/geometry.h"
#include "ui/view.h"

namespace bl {

struct StepSheetHeaderOptions {
  std::string heading;
  std::string subtitle;
  std::optional<std::string> posterUrl;  // shown only when it begins with "http"
  IconData icon;
  std::optional<ui::Color> iconColor;
};
ui::Ref StepSheetHeader(ui::Context& cx, StepSheetHeaderOptions o);

// Segments up to and including the current one are lit.
ui::Ref StepSheetBar(ui::Context& cx, int steps, int index);

struct StepRowOptions {
  std::string label;
  std::optional<std::string> detail;
  std::optional<std::string> trailing;
  bool on = false;
  bool single = false;  // one of many (a tick when on); else a check box
  std::function<void()> onTap;
  std::string key;
};
ui::Ref StepRow(ui::Context& cx, StepRowOptions o);

ui::Ref StepChip(ui::Context& cx, std::string label, bool on, std::function<void()> onTap, std::string key = {});

ui::Ref StepSheetLoading(ui::Context& cx);

struct StepSheetFooterOptions {
  std::string label;
  bool enabled = true;
  std::function<void()> onMain;
  std::function<void()> onBack;  // none: no Back button
  std::optional<IconData> icon;
  ui::Ref extra;  // under the buttons, when given
};
ui::Ref StepSheetFooter(ui::Context& cx, StepSheetFooterOptions o);

}  // namespace bl
