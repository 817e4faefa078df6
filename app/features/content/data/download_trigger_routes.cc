/*
 * Maps a file's post ids, link and the viewer's entitlement to download routes, and maps failures
 * to the detail text shown for them.
 */
#include "features/content/data/download_trigger_routes.h"

#include "core/api/api_exception.h"
#include "core/i18n/tr.h"

namespace bl {

FileRoutes fileRoutes(const DownloadFile& file, bool entitled) {
  const bool ids = file.channelId && file.messageId;
  FileRoutes r;
  // With either id missing, inApp stays none, whatever the entitlement.
  if (ids) r.inApp = entitled ? FileRoutes::InApp::start : FileRoutes::InApp::premiumOffer;
  r.copyLink = ids && entitled;
  r.telegramLink = file.downloadUrl;
  r.locked = ids && !entitled;
  return r;
}

std::string copyLinkFailureDetail(std::exception_ptr failure) {
  try {
    if (failure) std::rethrow_exception(failure);
  } catch (const ApiException& e) {
    // Other statuses, foreign exceptions and a null pointer all reach the general text below.
    if (e.status() == 429) return tr("Monthly download allowance used. It resets on the 1st.");
  } catch (...) {
  }
  return tr("Try again in a moment.");
}

std::string startFailureDetail(const std::optional<std::string>& message) {
  if (message && !message->empty()) return *message;
  return tr("Something went wrong.");
}

}  // namespace bl
