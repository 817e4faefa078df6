#pragma once
// The social client's records as the service sends them. Reading is strict:
// a value of another JSON type fails the whole record (base::JsonTypeError).
// The records the on-device cache keeps write back with toJson in a form that
// fromJson reads again.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/json/json.h"

namespace bl {

// A local calendar date.
struct CalendarDay {
  int year = 0, month = 0, day = 0;
  auto operator<=>(const CalendarDay&) const = default;
};

struct SocialUser {
  std::string id;
  std::string name;
  std::optional<std::string> displayUsername;
  std::optional<std::string> image;
  bool premium = false;
  bool following = false;
  bool followsMe = false;
  bool friends = false;

  static SocialUser fromJson(const base::Json& j);
  base::Json toJson() const;
  std::string label() const;
  // One capital letter for an avatar.
  std::string initial() const;
  bool operator==(const SocialUser&) const = default;
};

struct MessageRef {
  std::string type;
  std::int64_t id = 0;
  std::optional<std::string> title, image, subtitle, meta, description, code;
  bool live = false;
  std::int64_t watching = 0;

  static MessageRef fromJson(const base::Json& j);
  base::Json toJson() const;
  bool isPartyCard() const;
  // A title card that opens the title.
  bool openable() const;
  // A live watch-party invitation.
  bool isParty() const;
  bool operator==(const MessageRef&) const = default;
};

struct PollOption {
  std::string label;
  std::int64_t votes = 0;
  bool operator==(const PollOption&) const = default;
};

struct MessagePoll {
  std::string question;
  std::vector<PollOption> options;
  std::optional<std::int64_t> myVote;
  std::int64_t totalVotes = 0;

  static MessagePoll fromJson(const base::Json& j);
  base::Json toJson() const;
  MessagePoll withVote(std::optional<std::int64_t> vote) const;
  bool operator==(const MessagePoll&) const = default;
};

struct MessageReaction {
  std::string emoji;
  std::int64_t count = 0;
  bool mine = false;

  static MessageReaction fromJson(const base::Json& j);
  base::Json toJson() const;
  bool operator==(const MessageReaction&) const = default;
};
// The reactions with the viewer's own emoji on (added) or off; a count that falls to 0 goes.
std::vector<MessageReaction> withOwnReaction(const std::vector<MessageReaction>& reactions, const std::string& emoji,
                                             bool on);

struct MessageQuote {
  std::int64_t id = 0;
  std::string author;
  std::string excerpt;

  static MessageQuote fromJson(const base::Json& j);
  base::Json toJson() const;
  bool operator==(const MessageQuote&) const = default;
};

struct CircleMessage {
  std::int64_t id = 0;
  std::string userId;
  SocialUser author;
  std::string kind = "text";
  std::optional<std::string> body;
  std::optional<std::string> systemLine;
  std::optional<MessageRef> ref;
  std::optional<MessagePoll> poll;
  std::optional<MessageQuote> replyTo;
  std::optional<std::string> editedAt;
  std::vector<MessageReaction> reactions;
  std::string createdAt;

  static CircleMessage fromJson(const base::Json& j);
  base::Json toJson() const;
  // One line for reply strips, previews and quotes.
  std::string excerpt() const;
  std::optional<CalendarDay> day() const;
  // "9:05 PM" in local time; empty when the created time does not parse.
  std::string timeLabel() const;
  bool isSystem() const { return kind == "system"; }
  bool isWatch() const { return kind == "watch"; }
  bool isPartyCard() const { return ref && ref->isPartyCard(); }
  bool hasBody() const;
  bool operator==(const CircleMessage&) const = default;
};

struct CircleFilm {
  std::int64_t id = 0;
  std::optional<std::string> title, poster;

  static CircleFilm fromJson(const base::Json& j);
  // The films of any value: a non-array gives none, non-objects are skipped.
  static std::vector<CircleFilm> listFrom(const base::Json* value);
  base::Json toJson() const;
  bool operator==(const CircleFilm&) const = default;
};

struct CircleListItem {
  std::int64_t id = 0;
  std::string kind = "circle";
  std::string name;
  std::optional<std::string> image;
  std::int64_t memberCount = 0;
  std::vector<SocialUser> memberAvatars;
  std::int64_t unread = 0;
  bool isOwner = false;
  std::optional<std::string> lastAuthor, lastPreview, lastAt;
  std::optional<std::string> dmStatus;
  std::vector<CircleFilm> films;
  std::int64_t filmCount = 0;
  bool live = false;
  std::optional<std::int64_t> cover;
  bool namedAfterFirstFilm = false;

  static CircleListItem fromJson(const base::Json& j);
  base::Json toJson() const;
  bool isDm() const { return kind == "dm"; }
  std::string initial() const;
  // A one-to-one message request.
  bool isRequest() const;
  // The inbox row's second line.
  std::string subtitle() const;
  bool operator==(const CircleListItem&) const = default;
};

struct CircleMember {
  SocialUser user;
  std::string role = "member";
};

struct CircleDetail {
  std::int64_t id = 0;
  std::string kind = "circle";
  std::string name;
  std::optional<std::string> image, inviteCode;
  bool isOwner = false;
  std::vector<CircleMember> members;
  std::optional<std::string> dmStatus;
  std::vector<CircleFilm> films;
  std::int64_t filmCount = 0;
  bool live = false;
  std::optional<std::int64_t> cover;
  bool namedAfterFirstFilm = false;

  struct Change {
    std::optional<std::string> dmStatus, inviteCode;
  };
  static CircleDetail fromJson(const base::Json& j);
  bool isDm() const { return kind == "dm"; }
  CircleDetail copyWith(const Change& change) const;
  // The site's join page for the invite code, when there is one.
  std::optional<std::string> inviteUrl() const;
  // Up to three films, the cover first when the circle is not live.
  std::vector<CircleFilm> faceFilms() const;
};

struct ShareTargetItem {
  std::string key;
  std::string kind = "circle";
  std::string name;
  std::optional<std::string> image;
  std::vector<std::optional<std::string>> memberImages;

  static ShareTargetItem fromJson(const base::Json& j);
};

struct ActivityItem {
  std::string id;
  std::string verb;
  std::string at;
  std::optional<SocialUser> actor;
  std::vector<std::string> posters;
  std::optional<std::int64_t> contentId;
  std::optional<std::string> title;
  std::optional<std::int64_t> count;
  std::optional<std::int64_t> circleId;
  std::optional<std::string> circleName;
  bool followedBack = false;

  static ActivityItem fromJson(const base::Json& j);
};

// The object entries of a list value read by fromJson (absent gives none; not a list fails).
template <class T>
std::vector<T> recordsAt(const base::Json& j, const char* key);

}  // namespace bl
