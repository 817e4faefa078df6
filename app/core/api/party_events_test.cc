// The event-stream reader: its framing fed in every split, and the reader on a
// real open response of the loopback fake service.
#include "core/api/party_events.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/log/log.h"
#include "core/api/api_test_fixture.h"

namespace bl {
namespace {

using namespace std::string_literals;

// Events as "name=json", so a difference reads plainly.
std::vector<std::string> texts(const std::deque<PartyEvent>& events) {
  std::vector<std::string> out;
  for (const auto& e : events) out.push_back(e.name + "=" + e.data.dump());
  return out;
}

// wellFormed speaks for the whole body, while events lists what came out before any bad sequence,
// so a case can expect events and still be false.
struct FramingCase {
  const char* what;
  std::string body;
  std::vector<std::string> events;
  bool wellFormed = true;
};

const std::vector<FramingCase>& framingCases() {
  static const std::vector<FramingCase> cases = {
      {"one object", "data: {\"a\":1}\n\n", {"message={\"a\":1}"}},
      {"named", "event: state\ndata: 1\n\n", {"state=1"}},
      {"halves of an array", "data: [1,\ndata: 2]\n\n", {"message=[1,2]"}},
      {"no space after the colon", "event:x\ndata:2\n\n", {"x=2"}},
      {"two spaces keep one", "event:  x\ndata: 2\n\n", {" x=2"}},
      {"comment between events", "data: 1\n\n: hello\ndata: 2\n\n", {"message=1", "message=2"}},
      {"comment inside an event", "data: [1,\n:note\ndata: 2]\n\n", {"message=[1,2]"}},
      {"name without data", "event: a\n\ndata: 1\n\n", {"message=1"}},
      {"not JSON is dropped", "data: nope\n\ndata: 2\n\n", {"message=2"}},
      {"no blank line at the end", "data: 1\n\ndata: 2\n", {"message=1"}},
      {"CR LF and lone CR", "event: a\r\ndata: 1\r\n\r\ndata: 2\r\rdata: 3\n\n", {"a=1", "message=2", "message=3"}},
      {"LF CR is two ends", "data: 1\n\rdata: 2\n\n", {"message=1", "message=2"}},
      {"a bare data line adds a line feed", "data: 1\ndata\n\n", {"message=1"}},
      {"empty data emits nothing", "data\n\ndata:\n\nevent: e\n\n", {}},
      {"id and retry do nothing", "id: 7\nretry: 10\ndata: 1\n\nid\n\n", {"message=1"}},
      {"field names are exact", "Data: 1\n\nDATA: 2\n\nEvent: x\ndata: 3\n\n", {"message=3"}},
      {"later event line wins", "event: a\nevent: b\ndata: 1\n\n", {"b=1"}},
      {"empty name", "event:\ndata: 1\n\n", {"=1"}},
      {"null, text and truth",
       "data: null\n\ndata: \"s\"\n\ndata: true\n\n",
       {"message=null", "message=\"s\"", "message=true"}},
      {"name goes back to message", "event: a\ndata: x\n\ndata: 1\n\n", {"message=1"}},
      {"characters of two, three and four bytes",
       "event: caf\xC3\xA9\ndata: \"\xE6\x97\xA5\xF0\x9F\x8E\xAC\"\n\n",
       {"caf\xC3\xA9=\"\xE6\x97\xA5\xF0\x9F\x8E\xAC\""}},
      {"U+0000 is a character", ": \0\ndata: 1\n\n"s, {"message=1"}},
      {"a bad sequence ends the stream after what came before",
       "data: 1\n\ndata: \"\xC3\x28\"\n\ndata: 3\n\n",
       {"message=1"},
       false},
      {"overlong", "data: 1\n\n: \xC0\x80\n", {"message=1"}, false},
      {"surrogate", "data: 1\n\n: \xED\xA0\x80\n", {"message=1"}, false},
      {"past U+10FFFF", ": \xF4\x90\x80\x80\ndata: 1\n\n", {}, false},
      {"no such lead byte", "data: 1\n\n\xF5\n", {"message=1"}, false},
      {"a lone continuation byte", "\x80", {}, false},
      {"ends inside a sequence", "data: 1\n\n: \xE2\x82", {"message=1"}, false},
  };
  return cases;
}

// What one run of the framer gave: its events as text, and whether feed and finish both accepted
// the bytes.
struct Framed {
  std::vector<std::string> events;
  bool wellFormed = true;
};

// Feeds body cut at the given offsets, which must ascend and stay within the body, since end - at
// is unsigned. Cuts {3} on a 10-byte body feed bytes 0 to 2, then 3 to 9; no cuts feed it whole.
Framed frameInPieces(const std::string& body, const std::vector<std::size_t>& cuts) {
  PartyEventFramer framer;
  Framed out;
  std::size_t at = 0;
  // One round more than there are cuts, for the tail after the last one. A refused piece ends the
  // loop, so nothing is fed after a failure.
  for (std::size_t i = 0; i <= cuts.size() && out.wellFormed; ++i) {
    std::size_t end = i < cuts.size() ? cuts[i] : body.size();
    out.wellFormed = framer.feed(std::string_view(body).substr(at, end - at));
    at = end;
  }
  // A sequence broken off by the end of the body shows up only here: while feeding, its missing
  // bytes could still come.
  if (out.wellFormed) out.wellFormed = framer.finish();
  // Read after a failure as well, because events completed before the bad bytes must survive it.
  out.events = texts(framer.ready());
  return out;
}

// Runs each case whole, in two pieces at each offset, and byte by byte, expecting the same result.
// The cuts fall inside CR LF pairs, field names and multi-byte characters, so the framer has to
// carry its state from one feed to the next.
TEST(PartyEventFramer, FramesTheSameWhereverTheBodyIsSplit) {
  for (const auto& c : framingCases()) {
    SCOPED_TRACE(c.what);
    Framed whole = frameInPieces(c.body, {});
    EXPECT_EQ(whole.events, c.events);
    EXPECT_EQ(whole.wellFormed, c.wellFormed);
    // Both ends are included, so feed also gets an empty piece, first or last. The 9 bytes of
    // "data: 1\n\n" give 10 splits.
    for (std::size_t cut = 0; cut <= c.body.size(); ++cut) {
      Framed two = frameInPieces(c.body, {cut});
      EXPECT_EQ(two.events, c.events) << "split at " << cut;
      EXPECT_EQ(two.wellFormed, c.wellFormed) << "split at " << cut;
    }
    std::vector<std::size_t> everyByte;
    for (std::size_t i = 1; i < c.body.size(); ++i) everyByte.push_back(i);
    Framed bytes = frameInPieces(c.body, everyByte);
    EXPECT_EQ(bytes.events, c.events) << "byte by byte";
    EXPECT_EQ(bytes.wellFormed, c.wellFormed) << "byte by byte";
  }
}

// A JSON text of exactly n bytes.
std::string jsonTextOf(std::size_t n) { return "\"" + std::string(n - 2, 'a') + "\""; }

// The limit covers an event's lines together, comments included. Going over it costs that one
// event, and the stream stays well formed.
TEST(PartyEventFramer, AnEventOverTheLimitIsDroppedUpToItsBlankLineAndTheStreamGoesOn) {
  const std::size_t max = PartyEventFramer::kMaxEventBytes;
  // Two of these exceed the limit together, though a line holding one is little more than half of
  // it. That case fails if lines are measured one at a time.
  const std::string half = jsonTextOf(max / 2 + 8);
  // debugLines is the number of log lines starting with "[events]" for the whole body: one per
  // dropped event, however many pieces it arrives in.
  struct Case {
    const char* what;
    std::string body;
    std::vector<std::string> events;
    int debugLines;
  };
  const std::vector<Case> cases = {
      {"a line of exactly the limit", "data:" + jsonTextOf(max - 5) + "\n\n", {"message=" + jsonTextOf(max - 5)}, 0},
      {"one data line over it", "data:" + jsonTextOf(max + 1) + "\n\ndata: 2\n\n", {"message=2"}, 1},
      {"data lines adding up over it",
       "data: [" + half + ",\ndata: " + half + "]\ndata: 3\n\ndata: 4\n\n",
       {"message=4"},
       1},
      {"a comment line over it drops its event",
       "data: 1\n:" + std::string(max + 1, 'c') + "\n\ndata: 2\n\n",
       {"message=2"},
       1},
      {"a line that never ends", "data: 1\n" + std::string(3 * max, 'x'), {}, 1},
      {"a stream without blank lines",
       [&] {
         // Lines of 15 bytes up to at least twice the limit, with no blank line among them. The
         // "\n" that opens the returned tail ends the oversized event, and "data: 5" then shows
         // that framing has resumed.
         std::string body;
         while (body.size() < 2 * max) body += "data: 12345678\n";
         return body + "\ndata: 5\n\n";
       }(),
       {"message=5"},
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    int debugLines = 0;
    base::setLogSink([&](const std::string& line) { debugLines += line.find("[events]") == 0; });
    // The second size puts more than the limit into one feed, when the body is that long; the
    // first spreads the same bytes over many feeds.
    for (std::size_t piece : {std::size_t{4096}, std::size_t{max + 3}}) {
      std::vector<std::size_t> cuts;
      for (std::size_t at = piece; at < c.body.size(); at += piece) cuts.push_back(at);
      // Both piece sizes share the counter, so it starts again from zero for each.
      debugLines = 0;
      Framed framed = frameInPieces(c.body, cuts);
      EXPECT_EQ(framed.events, c.events) << "pieces of " << piece;
      EXPECT_TRUE(framed.wellFormed);
      EXPECT_EQ(debugLines, c.debugLines) << "pieces of " << piece;
    }
    // The sink holds a reference to debugLines, so it has to go before that variable does at the
    // end of the round.
    base::setLogSink({});
  }
}

// Only the name goes into the text; the data 1 is left out.
TEST(PartyEvent, ItsTextNamesIt) { EXPECT_EQ((PartyEvent{"state", 1}).toString(), "PartyEvent(state)"); }

// ---------------------------------------------------------------- on a real response

class PartyEventsTest : public ApiClientTest {
 protected:
  // Opens the stream and waits until the service counts one client, so that what a test sends next
  // has a connection to go to. The response then moves into the reader, which holds it from there
  // on.
  PartyEvents open() {
    auto opening = api().openStream("/api/watch-party/P1/events");
    ApiStream stream = base::runUntil(opening);
    EXPECT_EQ(stream.response.status(), 200);
    EXPECT_TRUE(base::runUntil([&] { return events->clients() == 1; }, 5000));
    return partyEvents(std::move(stream));
  }
  // The service learns of a closed connection when it next writes to it.
  bool closed() {
    // Each check writes a comment line, which yields no event if somebody is still reading, and
    // then looks at the number of clients.
    return base::runUntil(
        [&] {
          events->sendRaw(":\n");
          return events->clients() == 0;
        },
        5000);
  }
  // Runs the loop until one read completes. None means that the stream has ended.
  static std::optional<PartyEvent> nextOf(PartyEvents& reader) { return base::runUntil(reader.next()); }

  // Initialised after the ApiClientTest base, so svc exists, and before a test body runs, so the
  // route is there when open() asks for it.
  fake::EventStream* events = &svc.on("GET", "/svc/api/watch-party/*/events").events();
};

TEST_F(PartyEventsTest, ReadsEventsAsTheyArriveAndReleasesTheResponseAtTheEnd) {
  PartyEvents reader = open();
  auto first = reader.next();
  events->sendRaw("data: {\"a\"");
  // Lets the loop handle the bytes sent so far: half an object must not complete the read.
  base::drainLoop();
  EXPECT_FALSE(first.done());
  // The CR here and the first LF of the next write are one line end; the second LF is the blank
  // line that ends the event. The two bytes of the é are also split between writes.
  events->sendRaw(":1}\r");
  events->sendRaw("\n\nevent: x\ndata: \"\xC3");
  events->sendRaw("\xA9\"\n\n");
  EXPECT_EQ(base::runUntil(first), (PartyEvent{"message", {{"a", 1}}}));
  EXPECT_EQ(nextOf(reader), (PartyEvent{"x", "\xC3\xA9"}));
  // The data spans two lines, which the reader has to join before parsing.
  events->send("[1,\n2]", "list");
  EXPECT_EQ(nextOf(reader), (PartyEvent{"list", {1, 2}}));
  // No blank line follows, so closing discards this event and the read gives none.
  events->sendRaw("data: 9\n");
  events->close();
  EXPECT_EQ(nextOf(reader), std::nullopt);
  // Reading past the end gives none again instead of waiting.
  EXPECT_EQ(nextOf(reader), std::nullopt);
  EXPECT_TRUE(closed());
}

TEST_F(PartyEventsTest, CancellingOrDroppingTheReaderEndsItAndClosesTheConnection) {
  {
    PartyEvents reader = open();
    // The read is left pending, so cancel() has to complete it and not just stop later ones.
    auto waiting = reader.next();
    base::drainLoop();
    reader.cancel();
    EXPECT_EQ(base::runUntil(waiting), std::nullopt);
    // Sent after the cancel, so it must not turn up in the next read.
    events->send("1");
    EXPECT_EQ(nextOf(reader), std::nullopt);
    EXPECT_TRUE(closed());
  }
  {
    // Held in an optional so that it can be destroyed while a read is pending. That read must
    // still complete, with none, after its reader is gone.
    std::optional<PartyEvents> reader = open();
    events->send("1");
    EXPECT_EQ(nextOf(*reader), (PartyEvent{"message", 1}));
    auto waiting = reader->next();
    base::drainLoop();
    reader.reset();
    EXPECT_EQ(base::runUntil(waiting), std::nullopt);
    EXPECT_TRUE(closed());
  }
}

TEST_F(PartyEventsTest, ABodyThatIsNotUtf8GivesTheEventsBeforeItThenAnErrorAndIsReleased) {
  PartyEvents reader = open();
  // The byte FF never occurs in UTF-8. The events arrive in one write, yet the first is delivered
  // before the error, and "data: 3" is lost.
  events->sendRaw("data: 1\n\ndata: \"\xFF\"\n\ndata: 3\n\n");
  EXPECT_EQ(nextOf(reader), (PartyEvent{"message", 1}));
  try {
    nextOf(reader);
    FAIL() << "expected an error";
  } catch (const platform::HttpError& e) {
    EXPECT_EQ(e.kind(), platform::HttpFailure::malformed);
  }
  EXPECT_TRUE(closed());
  // The error is reported once; later reads see a plain end.
  EXPECT_EQ(nextOf(reader), std::nullopt);
}

TEST_F(PartyEventsTest, AFailureOfTheResponseReachesTheConsumer) {
  auto opening = api().openStream("/api/watch-party/P1/events");
  ApiStream stream = base::runUntil(opening);
  // Taken before the stream moves into the reader, as the test needs the client to break the
  // response from outside. That is why open() isn't used here.
  std::shared_ptr<platform::HttpClient> client = stream.client;
  PartyEvents reader = partyEvents(std::move(stream));
  auto waiting = reader.next();
  events->sendRaw("data: 1\n");
  base::drainLoop();
  // Breaks the response in the middle of an event. The pending read must throw, so that a failure
  // can be told from a normal end.
  client->abortAll();
  EXPECT_THROW(base::runUntil(waiting), platform::HttpError);
  EXPECT_EQ(nextOf(reader), std::nullopt);
}

TEST_F(PartyEventsTest, OneReadAtATime) {
  PartyEvents reader = open();
  auto first = reader.next();
  // A second read while one is pending throws, and the first is undisturbed: it still receives the
  // event sent below.
  EXPECT_THROW(base::runUntil(reader.next()), std::logic_error);
  events->send("1");
  EXPECT_EQ(base::runUntil(first), (PartyEvent{"message", 1}));
}

}  // namespace
}  // namespace bl
