/*
 * Checks the route table and the failure texts with hand-built files and exceptions, without a
 * service. The first test starts from one complete post and derives variants by removing an id or
 * adding a link, so each row shows what a single input changes.
 */
#include "features/content/data/download_trigger_routes.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "core/api/api_exception.h"

namespace bl {
namespace {

TEST(FileRoutes, ByPostLinkAndMembership) {
  using InApp = FileRoutes::InApp;
  DownloadFile post;
  post.fileName = "Some.Film.2023.1080p.BluRay.x264-GRP.mkv";
  post.channelId = -1001;
  post.messageId = 42;
  DownloadFile linked = post;
  // One missing id already rules out the in-app and copy routes, so only the link is left to
  // offer.
  linked.channelId.reset();
  linked.downloadUrl = "https://t.me/films/42";
  DownloadFile halfPost = post;
  halfPost.messageId.reset();
  struct Case {
    const char* what;
    // Held by reference: the files above must outlive the table.
    const DownloadFile& file;
    bool entitled;
    InApp inApp;
    bool copy;
    bool telegram;
    bool locked;
  };
  const Case cases[] = {
      {"a post with Premium: in the app and copy", post, true, InApp::start, true, false, false},
      {"a post without Premium: locked behind the offer", post, false, InApp::premiumOffer, false, false, true},
      {"a link alone: Telegram only", linked, true, InApp::none, false, true, false},
      {"half a post and no link: nothing", halfPost, true, InApp::none, false, false, false},
  };
  for (const auto& c : cases) {
    FileRoutes r = fileRoutes(c.file, c.entitled);
    EXPECT_EQ(r.inApp, c.inApp) << c.what;
    EXPECT_EQ(r.copyLink, c.copy) << c.what;
    EXPECT_EQ(r.telegramLink.has_value(), c.telegram) << c.what;
    EXPECT_EQ(r.locked, c.locked) << c.what;
  }
}

TEST(FileRoutes, FailureDetails) {
  // The generic parameter keeps the concrete exception type, which the ApiException handler needs
  // in order to match.
  const auto detail = [](auto error) { return copyLinkFailureDetail(std::make_exception_ptr(error)); };
  EXPECT_EQ(detail(ApiException("limit", {.status = 429})), "Monthly download allowance used. It resets on the 1st.");
  EXPECT_EQ(detail(ApiException("busy", {.status = 503})), "Try again in a moment.");
  EXPECT_EQ(detail(std::runtime_error("x")), "Try again in a moment.");
  EXPECT_EQ(startFailureDetail("Not enough space on the disk."), "Not enough space on the disk.");
  EXPECT_EQ(startFailureDetail(std::nullopt), "Something went wrong.");
  // An empty message counts as none, so the viewer does not get a blank detail.
  EXPECT_EQ(startFailureDetail(""), "Something went wrong.");
}

}  // namespace
}  // namespace bl
