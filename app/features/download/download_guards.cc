#include "download_guards.h"

#include <any>
#include <cmath>
#include <utility>

#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/utils/pattern.h"
#include "core/widgets/tactile.h"
#include "features/download/download_prefs.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/popup.h"
#include "ui/text.h"

namespace bl {

namespace {

struct MeteredQuestion {
  std::string title, body;
};

ui::Ref choice(ui::Context& cx, const std::string& label, bool go) {
  const AppColors& c = AppColors::of(cx);
  return Tactile({.onTap = [&cx, go] { ui::Navigator::of(cx).pop(go); }, .scale = 0.955},
                 ui::Box({.height = 44,
                          .padding = {20, 0, 20, 0},
                          .decoration = {.color = go ? c.ring : ui::Color::transparent,
                                         .radius = 22,
                                         .border = go ? ui::Border{} : ui::Border::all(c.line, 1)},
                          .alignment = ui::Alignment::center},
                         ui::Text(label, {.style = AppTypography::head(14, {.color = go ? c.background : c.text})})),
                 ui::Key(go ? "download-anyway" : "cancel"));
}

ui::Ref questionCard(ui::Context& cx, const MeteredQuestion& q) {
  const AppColors& c = AppColors::of(cx);
  return ui::Center(ui::Box(
      {.width = 420,
       .padding = ui::Insets::all(24),
       .decoration = {.color = c.sheet, .radius = 20, .border = ui::Border::all(c.line, 1)}},
      ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min, .spacing = 12},
                 {ui::Text(q.title, {.style = AppTypography::head(18, {.color = c.text})}),
                  ui::Text(q.body, {.style = AppTypography::body(14, {.color = c.mutedText})}), ui::Gap(8),
                  ui::Row({.mainAxis = ui::MainAxisAlignment::end, .spacing = 10},
                          {choice(cx, tr("Cancel"), false), choice(cx, tr("Download anyway"), true)})})));
}

MeteredQuestion meteredQuestion(std::int64_t bytes, int files) {
  std::string what = files < 2 ? tr("This download") : std::to_string(files) + " files";
  std::string body =
      bytes < 1 ? trf("{0} will use your data allowance. Switch on Wi-Fi-only downloads in Settings to always wait "
                      "for Wi-Fi.",
                      {what})
                : trf("{0} will use about {1} of your data allowance. Switch on Wi-Fi-only downloads in Settings to "
                      "always wait for Wi-Fi.",
                      {what, downloadBytesText(bytes)});
  return {tr("You're on mobile data"), std::move(body)};
}

}  // namespace

std::string downloadBytesText(std::int64_t bytes) {
  static const char* units[] = {"B", "KB", "MB", "GB", "TB"};
  double value = static_cast<double>(bytes);
  int unit = 0;
  while (value >= 1024 && unit < 4) {
    value /= 1024;
    ++unit;
  }
  std::string number = value < 100 && unit > 0 ? fixedText(value, 1) : fixedText(value, 0);
  return number + " " + units[unit];
}

std::optional<std::string> spaceComplaint(std::int64_t freeBytes, std::int64_t needed, int queued) {
  if (needed < 1 || freeBytes >= needed + kDownloadReserveBytes) return std::nullopt;
  std::string lead = queued == 0   ? tr("This needs")
                     : queued == 1 ? tr("This and the file already queued need")
                                   : trf("This and the {0} files already queued need", {queued});
  std::string reserve = trf(" plus {0} kept free for the device,", {downloadBytesText(kDownloadReserveBytes)});
  return trf("{0} {1}{2} and only {3} is free. Clear some space and try again.",
             {lead, downloadBytesText(needed), reserve, downloadBytesText(freeBytes)});
}

base::Task<bool> confirmMeteredStart(MeteredStart ask) {
  co_await DownloadPrefs::instance().load();
  if (DownloadPrefs::instance().wifiOnly()) co_return true;
  std::optional<bool> metered = co_await DownloadDevice::metered();
  if (metered != true) co_return true;
  if (!ask.context || (ask.alive && !ask.alive())) co_return false;
  MeteredQuestion q = meteredQuestion(ask.bytes, ask.files);
  auto route = ui::dialogRoute({.builder = [q](ui::Context& cx) { return questionCard(cx, q); }});
  auto shown = ui::Navigator::rootOf(*ask.context).push(std::move(route));
  const std::any picked = co_await shown;
  const bool* go = std::any_cast<bool>(&picked);
  co_return go&&* go;
}

}  // namespace bl
