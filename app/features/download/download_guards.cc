/*
 * Decides whether a download may start, on two grounds: the cost of mobile data and the room on
 * disk. The space check only compares numbers and builds a sentence, while the metered check is a
 * coroutine that loads the preferences, asks the device and may then ask the viewer. Both write
 * sizes through the same formatter.
 */
#include "download_guards.h"

#include <cmath>
#include <utility>

#include "core/i18n/tr.h"
#include "core/utils/pattern.h"
#include "core/widgets/question_dialog.h"
#include "features/download/download_prefs.h"

namespace bl {

namespace {

struct MeteredQuestion {
  std::string title, body;
};

MeteredQuestion meteredQuestion(std::int64_t bytes, int files) {
  // Zero files read like one, as "This download"; only from 2 is the number named.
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

// Divides by 1024 per unit and shows one decimal only below 100 and above plain bytes: 1572864
// becomes "1.5 MB", 268435456 becomes "256 MB". TB is the last unit, so larger values just grow.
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

// The queue length only picks the wording; the needed bytes are compared as passed and so must
// already include the queued files.
std::optional<std::string> spaceComplaint(std::int64_t freeBytes, std::int64_t needed, int queued) {
  // An unknown size never refuses. An exact fit passes: 100 MB needs 356 MB free.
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
  // A network whose kind is unknown counts as unmetered and is not asked about.
  if (metered != true) co_return true;
  // The view may have gone during the two waits above, so this stands before the context is used.
  // An empty alive function counts as still there.
  if (!ask.context || (ask.alive && !ask.alive())) co_return false;
  MeteredQuestion m = meteredQuestion(ask.bytes, ask.files);
  Question q{.title = std::move(m.title),
             .text = std::move(m.body),
             .yes = {tr("Download anyway"), "download-anyway"},
             .no = {tr("Cancel"), "cancel"}};
  auto asked = askQuestion(*ask.context, std::move(q));
  co_return co_await asked;
}

}  // namespace bl
