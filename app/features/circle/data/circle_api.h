#pragma once
// The service's social endpoints under "/api/social": circles, chats and the
// activity feed. Static calls only; every one goes through the process-wide
// client and lets its failures (and records that do not read) reach the caller.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "features/circle/data/circle_models.h"

namespace bl {

struct MessagePage {
  bool hasMore = false;
  std::vector<CircleMessage> items;  // oldest first
  std::vector<SocialUser> seenBy;
};

// A newest page read fresh, with the body it was read from (none when the read joined another).
struct PolledPage {
  MessagePage page;
  std::shared_ptr<const std::string> body;
};

struct ShareTargets {
  std::vector<SocialUser> friends;
  std::vector<ShareTargetItem> items;
};

struct MessagesOptions {
  std::optional<std::int64_t> before;
  bool fresh = false;
};

class CircleApi {
 public:
  // The screens read these fresh: a reload within the client's answer memory
  // would show the same list again.
  static base::Task<std::vector<CircleListItem>> circles(bool fresh = false);
  static base::Task<std::vector<ActivityItem>> activity(bool fresh = false);
  static base::Task<CircleDetail> detail(std::int64_t id, bool fresh = false);
  static base::Task<MessagePage> messages(std::int64_t id, MessagesOptions options = {});
  // The newest page read fresh; none when its answer is `known` byte for byte, so an unchanged
  // page costs no decoding.
  static base::Task<std::optional<PolledPage>> messagesUnless(std::int64_t id,
                                                              std::shared_ptr<const std::string> known);
  static base::Task<> send(std::int64_t id, std::string body, std::optional<std::int64_t> replyTo);
  static base::Task<> sendShare(std::int64_t id, std::int64_t titleId);
  static base::Task<> sendWatch(std::int64_t id, std::int64_t titleId);
  static base::Task<> sendPoll(std::int64_t id, std::string question, std::vector<std::string> options);
  // The answer's edit time, when it gave one.
  static base::Task<std::optional<std::string>> editMessage(std::int64_t messageId, std::string body);
  static base::Task<> deleteMessage(std::int64_t messageId);
  static base::Task<> react(std::int64_t messageId, std::string emoji, bool on);
  static base::Task<> votePoll(std::int64_t messageId, std::optional<std::int64_t> option);
  static base::Task<> markRead(std::int64_t id);
  static base::Task<> leave(std::int64_t id);
  static base::Task<std::int64_t> unread();
  static base::Task<ShareTargets> shareTargets();

  // ---- management: only an object answer is read; anything else gives none.
  static base::Task<std::vector<SocialUser>> searchUsers(std::string query);
  // The one-to-one chat's circle id.
  static base::Task<std::optional<std::int64_t>> openDm(std::string userId);
  static base::Task<std::optional<std::int64_t>> create(std::string name);
  static base::Task<> rename(std::int64_t id, std::string name);
  static base::Task<> deleteCircle(std::int64_t id);
  static base::Task<> addMember(std::int64_t id, std::string userId);
  static base::Task<> removeMember(std::int64_t id, std::string userId);
  // The cover now set; none clears it.
  static base::Task<std::optional<std::int64_t>> setCover(std::int64_t id, std::optional<std::int64_t> contentId);
  // The photo's address; an answer without one fails.
  static base::Task<std::string> uploadPhoto(std::int64_t id, std::string bytes, std::string contentType,
                                             std::string fileName);
  static base::Task<std::optional<std::string>> rotateInvite(std::int64_t id);
};

}  // namespace bl
