/*
 * Tells the views of a download sheet which title and way they serve, and combines that with the
 * viewer's membership to decide on fast downloads and the Premium offer.
 */
#include "features/content/download_sheets/download_scope.h"

#include "core/api/premium_status.h"

namespace bl {

std::optional<DownloadScopeData> DownloadScope::of(ui::Context& cx) {
  if (const auto* s = cx.dependOn<DownloadScope>()) return s->data;
  return std::nullopt;
}

std::optional<DownloadScopeData> DownloadScope::peek(ui::Context& cx) {
  if (const auto* s = cx.find<DownloadScope>()) return s->data;
  return std::nullopt;
}

bool telegramWay(ui::Context& cx) {
  auto scope = DownloadScope::peek(cx);
  // A missing scope and a scope without a way both give false.
  return scope && scope->way == DownloadWay::telegram;
}

base::Task<bool> entitledToFastDownload() {
  if (!PremiumStatus::instance().known()) {
    auto reading = PremiumStatus::instance().refresh();
    co_await reading;
  }
  // Looked up again after the wait: a test's reset replaces the status.
  co_return PremiumStatus::instance().premium();
}

base::Task<bool> entitledHere(ui::Context& cx) {
  // The scope is read before any wait, so cx is not touched after the coroutine resumes.
  if (telegramWay(cx)) co_return false;
  auto asking = entitledToFastDownload();
  co_return co_await asking;
}

std::optional<PremiumUnlock> fullSpeedUnlock(ui::Context& cx) {
  auto scope = DownloadScope::peek(cx);
  if (!scope) return std::nullopt;
  // The backdrop fills in when there is no unlock poster, and the result may still be empty.
  return PremiumUnlock{.title = scope->title,
                       .posterUrl = scope->unlockPosterUrl ? scope->unlockPosterUrl : scope->backdropUrl,
                       .download = true};
}

}  // namespace bl
