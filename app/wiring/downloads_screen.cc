// The Downloads screen: the shell's destination, the root page of the narrow layout (never
// a second one on stage), the toasts' quiet while it is in front, and a Telegram history
// row's link.
#include "wiring/wiring.h"

#include "features/content/download_sheets/telegram_route.h"
#include "features/download/download_feedback.h"
#include "features/download/screen/downloads_screen.h"
#include "features/shell/shell_links.h"

namespace bl::wiring {

void downloadsScreen(base::Subscriptions& fills) {
  fills += ShellLinks::downloadsScreen.fill([] { return ui::make<DownloadsScreen>(); });
  fills += ShellLinks::openDownloadsOnRoot.fill(DownloadsScreen::openOnRoot);
  fills += DownloadFeedback::downloadsInFront.fill(DownloadsScreen::frontCount);
  fills += DownloadsScreenHooks::openTelegram.fill(TelegramRoute::takeFromHistory);
}

}  // namespace bl::wiring
