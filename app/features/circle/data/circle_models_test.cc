// The circle records: strict reading, defaults, and what the cache writes back.
#include "features/circle/data/circle_models.h"

#include <gtest/gtest.h>

#include <string>

namespace bl {
namespace {

using base::Json;

// Goes through dumped text and not just a Json value, so a difference that arises in printing or
// parsing shows up as well.
CircleMessage roundTrip(const CircleMessage& m) {
  return CircleMessage::fromJson(base::parseJsonOrThrow(base::dumpJson(m.toJson())));
}

TEST(CircleModels, MessagesReadWithDefaultsAndRoundTrip) {
  const CircleMessage bare = CircleMessage::fromJson(Json::object());
  EXPECT_EQ(bare.kind, "text");
  EXPECT_EQ(bare.author.id, "");
  EXPECT_EQ(bare.author.label(), "Someone");
  EXPECT_TRUE(bare.reactions.empty());

  // Mixes in values that must be tolerated: a fractional id, a text for "live", a number among the
  // options and a text among the reactions.
  const Json full = {{"id", 12.9},
                     {"userId", "u1"},
                     {"author", {{"id", "u1"}, {"name", "  Ann "}, {"username", "ann"}}},
                     {"body", "hello"},
                     {"ref", {{"type", "content"}, {"id", 5}, {"title", "Film"}, {"live", "yes"}, {"watching", 0}}},
                     {"poll", {{"question", "Q"}, {"options", {{{"label", "a"}, {"votes", 2}}, 7}}, {"myVote", 0}}},
                     {"replyTo", {{"id", 3}, {"author", " Bo "}, {"excerpt", " hi "}}},
                     {"reactions", {{{"emoji", "🔥"}, {"count", 2}, {"mine", true}}, "skip"}},
                     {"editedAt", "2026-01-02T03:04:05Z"},
                     {"createdAt", "2026-01-02T03:00:00Z"}};
  const CircleMessage m = CircleMessage::fromJson(full);
  EXPECT_EQ(m.id, 12);
  EXPECT_EQ(m.author.name, "Ann");
  EXPECT_EQ(m.author.displayUsername, "ann");
  EXPECT_FALSE(m.ref->live);
  ASSERT_EQ(m.poll->options.size(), 1u);
  EXPECT_EQ(m.replyTo->author, "Bo");
  EXPECT_EQ(m.reactions.size(), 1u);
  // Holds although the author came in with "username" and goes out with "displayUsername", because
  // both fill the same field.
  EXPECT_EQ(roundTrip(m), m);
  // Both fields hold their defaults here, so neither is written.
  EXPECT_FALSE(m.ref->toJson().contains("watching"));
  EXPECT_FALSE(m.ref->toJson().contains("live"));
  // The vote is 0, the first option, which a check for a non-zero number would lose.
  EXPECT_TRUE(m.toJson()["poll"].contains("myVote"));
}

TEST(CircleModels, MistypedRecordsFailWhole) {
  // Each record has one wrong type, at the top level or inside the author or a reaction, and each
  // must fail the whole message.
  for (const Json& bad : {Json{{"id", "12"}}, Json{{"author", "ann"}}, Json{{"body", 3}},
                          Json{{"reactions", {{{"count", "2"}}}}}, Json{{"author", {{"premium", "yes"}}}}})
    EXPECT_THROW(CircleMessage::fromJson(bad), base::JsonTypeError) << bad.dump();
  // A boolean is not accepted as a number.
  EXPECT_THROW(CircleListItem::fromJson({{"unread", true}}), base::JsonTypeError);
  // A nested record that is not an object is left out, not a failure.
  EXPECT_FALSE(CircleMessage::fromJson({{"ref", "x"}, {"poll", 1}}).ref);
}

TEST(CircleModels, SystemLines) {
  struct Case {
    Json system;
    std::optional<std::string> line;
  } cases[] = {
      {{{"event", "joined"}, {"actor", " Ann "}}, "Ann joined the circle"},
      {{{"event", "left"}}, "Someone left the circle"},
      {{{"event", "added"}}, "Someone added someone"},
      {{{"event", "removed"}, {"actor", "Ann"}, {"target", " Bo "}}, "Ann removed Bo"},
      {{{"event", "renamed"}}, std::nullopt},
  };
  for (const Case& c : cases) {
    const CircleMessage m = CircleMessage::fromJson({{"kind", "system"}, {"system", c.system}});
    EXPECT_EQ(m.systemLine, c.line) << c.system.dump();
    // The second reading has no "system" object to work from, so the sentence must come from the
    // stored "systemLine". The unknown event stays without a line both times.
    EXPECT_EQ(roundTrip(m).systemLine, c.line);
    EXPECT_FALSE(m.toJson().contains("system"));
  }
}

TEST(CircleModels, Excerpts) {
  auto withBody = [](std::string body) {
    CircleMessage m;
    m.body = std::move(body);
    return m.excerpt();
  };
  EXPECT_EQ(withBody(std::string(80, 'a')), std::string(80, 'a'));
  // 81 units are over the limit, so 79 letters and the ellipsis remain, 80 units in all.
  EXPECT_EQ(withBody(std::string(81, 'a')), std::string(79, 'a') + "…");
  EXPECT_EQ(withBody("  hi  "), "hi");
  // 78 units, then a character outside the basic plane (2 units): it would be split, so it goes whole.
  const std::string emoji = "😀";
  EXPECT_EQ(withBody(std::string(78, 'a') + emoji + "bbb"), std::string(78, 'a') + "…");
  // 77 and 2 make 79, which just fits, so the emoji stays.
  EXPECT_EQ(withBody(std::string(77, 'a') + emoji + "bbb"), std::string(77, 'a') + emoji + "…");
  // Two-byte and three-byte characters count one unit each.
  EXPECT_EQ(withBody(std::string(40, 'a') + "é" + std::string(39, 'b')),
            std::string(40, 'a') + "é" + std::string(39, 'b'));

  // The steps build on one message, each adding a source that outranks the previous one, so their
  // order matters.
  CircleMessage empty;
  EXPECT_EQ(empty.excerpt(), "Shared a title");
  empty.ref = MessageRef{.type = "content"};
  EXPECT_EQ(empty.excerpt(), "Shared a title");
  empty.ref->title = "Film";
  EXPECT_EQ(empty.excerpt(), "Film");
  empty.poll = MessagePoll{};
  EXPECT_EQ(empty.excerpt(), "Poll");
  empty.kind = "watch";
  EXPECT_EQ(empty.excerpt(), "Watch together");
}

TEST(CircleModels, VotesMoveAndWithdraw) {
  // The viewer's vote is already among the 3 votes of "b", so moving or withdrawing it must bring
  // that count to 2.
  MessagePoll p{.question = "Q", .options = {{"a", 1}, {"b", 3}, {"c", 0}}, .myVote = 1, .totalVotes = 4};
  const MessagePoll moved = p.withVote(2);
  EXPECT_EQ(moved.options[1].votes, 2);
  EXPECT_EQ(moved.options[2].votes, 1);
  EXPECT_EQ(moved.totalVotes, 4);
  const MessagePoll withdrawn = p.withVote(std::nullopt);
  EXPECT_EQ(withdrawn.options[1].votes, 2);
  EXPECT_EQ(withdrawn.totalVotes, 3);
  EXPECT_EQ(p.withVote(1), p);
  // Only the vote is cleared; the total stays 4, so a first vote raises it to 5.
  p.myVote.reset();
  EXPECT_EQ(p.withVote(0).totalVotes, 5);
}

TEST(CircleModels, InboxRowsAndDetails) {
  // "lastMessage" and "films" have the wrong type on purpose: the row must load without them and
  // not fail.
  const CircleListItem row = CircleListItem::fromJson({{"id", 4},
                                                       {"name", " Film club "},
                                                       {"lastMessage", "nope"},
                                                       {"films", "x"},
                                                       {"memberAvatars", {{{"id", "u"}, {"image", "i"}}}}});
  EXPECT_EQ(row.name, "Film club");
  EXPECT_FALSE(row.lastAuthor);
  EXPECT_FALSE(row.toJson().contains("lastMessage"));
  EXPECT_TRUE(row.films.empty());
  // The id sent for the avatar is dropped on reading. Were it kept, the comparison after the round
  // trip below would fail, since toJson does not write it.
  EXPECT_EQ(row.memberAvatars.at(0).id, "");
  EXPECT_EQ(CircleListItem::fromJson(row.toJson()), row);

  // A preview alone is enough for toJson to write "lastMessage", and the cover must survive too.
  CircleListItem dm = CircleListItem::fromJson({{"kind", "dm"}, {"lastMessage", {{"preview", "p"}}}, {"cover", 2}});
  EXPECT_TRUE(dm.isDm());
  EXPECT_EQ(CircleListItem::fromJson(dm.toJson()), dm);

  const Json films = {{{"id", 1}}, {{"id", 2}}, {{"id", 3}}, {{"id", 4}}};
  auto ids = [](const std::vector<CircleFilm>& list) {
    std::vector<std::int64_t> out;
    for (const CircleFilm& f : list) out.push_back(f.id);
    return out;
  };
  // The cover is fourth in the list, so it must be moved before the list is cut to three.
  EXPECT_EQ(ids(CircleDetail::fromJson({{"films", films}, {"cover", 4}}).faceFilms()),
            (std::vector<std::int64_t>{4, 1, 2}));
  EXPECT_EQ(ids(CircleDetail::fromJson({{"films", films}, {"cover", 4}, {"live", true}}).faceFilms()),
            (std::vector<std::int64_t>{1, 2, 3}));
  // A cover that is already first leaves the order alone.
  EXPECT_EQ(ids(CircleDetail::fromJson({{"films", films}, {"cover", 1}}).faceFilms()),
            (std::vector<std::int64_t>{1, 2, 3}));

  const CircleDetail d = CircleDetail::fromJson({{"kind", "dm"}, {"dmStatus", "pass"}, {"members", {{{"id", "a"}}}}});
  EXPECT_EQ(d.members.at(0).role, "member");
  EXPECT_EQ(d.copyWith({.dmStatus = "waiting"}).dmStatus, "waiting");
  // An empty change keeps the old status.
  EXPECT_EQ(d.copyWith({}).dmStatus, "pass");
}

TEST(CircleModels, ActivityAndShareTargets) {
  // Covers the fallback to "posterUrl" and a "circle" that is a number, which is ignored and
  // leaves circleId empty.
  const ActivityItem a = ActivityItem::fromJson({{"verb", "rated"},
                                                 {"actor", {{"id", "p"}}},
                                                 {"content", {{"posterUrl", "u"}, {"content_id", 9}}},
                                                 {"circle", 3}});
  EXPECT_EQ(a.posters, std::vector<std::string>{"u"});
  EXPECT_EQ(a.contentId, 9);
  EXPECT_FALSE(a.circleId);
  EXPECT_EQ(a.actor->id, "p");
  const ShareTargetItem s =
      ShareTargetItem::fromJson({{"key", "c:1"}, {"members", {{{"image", "x"}}, {{"name", "n"}}, 4}}});
  EXPECT_EQ(s.kind, "circle");
  // The number 4 is skipped, but the member without an image keeps its place as an empty entry.
  ASSERT_EQ(s.memberImages.size(), 2u);
  EXPECT_FALSE(s.memberImages[1]);
}

}  // namespace
}  // namespace bl
