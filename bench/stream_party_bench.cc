// The stream player screen at 1920x1080 on its fake engine while "me" is in a party on the
// loopback service: the panel closed, 24 reactions rising at a time while three chat bubbles
// show, float up and leave; then the panel docked beside the film with a chat of 1 000
// messages wheeled up from the newest. Each frame's work against 4 ms.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "base/async/clock.h"
#include "base/async/run_until.h"
#include "bench/frame_work.h"
#include "core/api/api_test_fixture.h"
#include "core/app_lifecycle.h"
#include "core/storage/app_storage.h"
#include "core/storage/test_folders.h"
#include "features/auth/test_viewer.h"
#include "features/player/stream/stream_test_host.h"
#include "features/watch_party/data/party_launch.h"
#include "features/watch_party/data/party_session.h"
#include "features/watch_party/widgets/party_bubble.h"
#include "features/watch_party/widgets/party_dock.h"
#include "features/watch_party/widgets/party_overlay.h"

namespace {

using base::Json;

// The wheel benchmark finds the two ends of the chat by the literal texts "Message 1:" and
// "Message 1000:", so a change of this count needs those strings changed too.
constexpr int kMessages = 1'000;
// The 9 in the path must match the circleId in the join answer below, which ties the party to this
// chat.
constexpr const char* kChat = "/svc/api/social/circles/9/messages";

Json member(const std::string& id, const std::string& name, bool host = false) {
  return {{"id", id}, {"name", name}, {"host", host}, {"present", true}};
}

// Builds one chat message from its id alone, so every run gets the same mix. Halving the id before
// the remainder gives neighbours one author: 2 and 3 are Ben's, 4 and 5 the host's, 6 and 7 "me",
// 8 and 9 Ana's.
Json message(int id) {
  static const char* people[] = {"ana", "ben", "host", "me"};
  static const char* names[] = {"Ana", "Ben", "Hana", "Me"};
  const int who = (id / 2) % 4;
  Json m = {{"id", id},
            {"userId", people[who]},
            {"author", {{"id", people[who]}, {"name", names[who]}}},
            {"kind", "text"},
            {"body", "Message " + std::to_string(id) + ": did you see the ferry turn, that light on the water"},
            {"createdAt", "2026-12-29T09:07:00Z"}};
  // Ids 3, 10, 17 and so on are replies to the message just before. The smallest is 3, so the
  // quoted id is at least 2 and is on the page.
  if (id % 7 == 3) m["replyTo"] = {{"id", id - 1}, {"author", "Ana"}, {"excerpt", "What a scene"}};
  // Ids 1, 6, 11 and so on carry a reaction; some, such as 31, are a reply as well, so rows differ
  // in height and content.
  if (id % 5 == 1) m["reactions"] = Json::array({{{"emoji", "🔥"}, {"count", 2}, {"mine", false}}});
  return m;
}

// The page of the first `count` messages, and after them these texts of the others.
Json page(int count, const std::vector<std::string>& more = {}) {
  Json items = Json::array();
  for (int i = 1; i <= count; ++i) items.push_back(message(i));
  for (const std::string& text : more) {
    // Ids run on from the page: after 1 000 messages the first extra text becomes 1001. The author
    // is then overwritten, as the id's own rule could pick "me" (1006, say), and these are meant
    // as another member's messages.
    Json m = message(int(items.size()) + 1);
    m["userId"] = "ana";
    m["author"] = {{"id", "ana"}, {"name", "Ana"}};
    m["body"] = text;
    items.push_back(std::move(m));
  }
  return {{"items", items}, {"hasMore", false}};
}

struct PartyScreen {
  base::ScopedFakeClock clock;
  bl::test::TestFolders folders;
  bl::fake::FakeService svc;
  // Not owned: points at the event stream that svc serves, so it must not be used once svc is
  // gone.
  bl::fake::EventStream* events = nullptr;
  std::shared_ptr<bl::party::PartySession> session;
  std::unique_ptr<ui::Tester> t;
  // Empty until the player is presented, which needs a mounted page. The destructor waits for this
  // task to see that the player has really closed.
  std::optional<base::Task<std::optional<bl::StreamPlayerExit>>> leaving;
  base::Subscription hook;

  PartyScreen() {
    bl::useFakeService(folders.root / "home", svc);
    bl::AppStorage::resetForTest();
    bl::AppLifecycle::resetForTest();
    bl::test::signInViewer("me");
    // A fixed seed makes the random placing repeat from run to run, so frame times stay
    // comparable.
    bl::party::PartySession::placeRandom().seed(7);
    bl::testing::FakeEngineHost::instance().serve(true);
    svc.on("*", "/svc/api/watch-party/*").json(Json::object());
    svc.on("GET", "/svc/api/watch-party/clock").json({{"now", 5000}});
    svc.on("POST", "/svc/api/watch-party/P1/heartbeat").json({{"status", "live"}, {"member", true}});
    events = &svc.on("GET", "/svc/api/watch-party/P1/events").events();
    svc.on("GET", kChat).json(page(kMessages));
    const Json members =
        Json::array({member("me", "Me"), member("host", "Hana", true), member("ana", "Ana"), member("ben", "Ben")});
    svc.on("POST", "/svc/api/watch-party/P1/join")
        .json({{"state",
                {{"v", 1},
                 {"status", "live"},
                 {"hostId", "host"},
                 {"circleId", 9},
                 {"playing", true},
                 {"item", {{"contentId", 42}, {"title", "Night Ferry"}}},
                 {"members", members}}}});
    session = bl::party::PartySession::create("P1", "me");
    base::runUntil(session->start());
    // Events are pushed straight into the stream, so a client has to be listening before the
    // benchmark sends its first one.
    base::runUntil([&] { return events->clients() >= 1 && session->connected(); }, 5000);
    // Filled before the player is presented, so that the screen finds the party when it asks to
    // join. The callbacks reach the session through this object, which is why the destructor
    // empties the hook first.
    hook = bl::StreamScreenHooks::joinParty.fill([this](bl::StreamPartyJoin) {
      return bl::StreamPartyLink{
          .stop = [] {},
          .canControl = [this] { return session->canControl(); },
          .overlay = [this](bl::StreamPartyOverlay at) { return bl::party::partyOverlayFor(session, at); },
          .dock =
              [this](bool stacked, std::function<void()> close) {
                return ui::make<bl::party::PartyDock>(session, stacked, std::move(close));
              },
          .place = bl::party::streamPartyPlace};
    });

    t = std::make_unique<ui::Tester>(ui::Tester::Options{.size = {1920, 1080}});
    auto home = ui::pageRoute({.builder = [](ui::Context&) { return ui::make<bl::testing::Page>(); }});
    t->mount(bl::Themed(bl::AppTheme::dark(), ui::make<ui::SnackBarMessenger>(ui::make<ui::Navigator>(
                                                  ui::NavigatorOptions{.initialRoutes = {home}}))));
    auto& page = t->state<bl::testing::PageState>(ui::find::byType<bl::testing::Page>());
    leaving.emplace(bl::presentStreamPlayer(
        page.view(), {.address = "https://cdn/master.m3u8", .hls = true, .title = "Night Ferry", .contentId = 42}));
    until([&] {
      return t->exists(ui::find::byType<bl::StreamPlayerScreen>()) &&
             t->state<bl::StreamPlayerScreenState>(ui::find::byType<bl::StreamPlayerScreen>()).engineOpen();
    });
    // The engine's events are sent only after the wait above has seen the engine open. They put
    // the film in its playing state, and the 120 frames after them let the screen settle before
    // anything is measured.
    auto& engine = bl::testing::FakeEngineHost::instance();
    engine.send({{"type", "firstFrame"}});
    engine.send({{"type", "state"}, {"position", 1'000}, {"duration", 6'000'000}, {"playing", true}});
    idle(120);
  }
  // Takes the scene down from the outside in: the player closes through the window channel, then
  // the session ends, then its requests drain, and only then do the widgets and the service's
  // state go. Work still running would otherwise meet a disposed session or carry over into the
  // next benchmark.
  ~PartyScreen() {
    hook = {};
    ui::MethodChannel window(ui::Messenger::instance().host(), "brisalune/window");
    auto closing = window.invokeMethod("player", ui::Encodable("close"));
    base::runUntil(closing);
    until([&] { return leaving->done(); });
    idle(20);
    session->dispose();
    session.reset();
    // Each round gives the loop a little real time, then moves the fake clock by 100 ms, so
    // requests waiting on either can end. After 200 rounds it goes on even if some remain.
    for (int i = 0; i < 200 && bl::ApiClient::exchangesUnderWay() > 0; ++i) {
      base::runUntil([] { return bl::ApiClient::exchangesUnderWay() == 0; }, 10);
      clock->advance(100);
    }
    // An empty tree and one more frame let the widgets unmount while the tester still exists.
    t->mount(ui::Nothing());
    t->pump(16);
    t.reset();
    svc.releaseAll();
    bl::party::PartyPlaySlots::clear();
    bl::test::signOutViewer();
    bl::ApiClient::resetForTest();
    bl::AppStorage::resetForTest();
  }
  // Frames and the loop with the clock moving, until done (or 2 000 frames).
  void until(const std::function<bool()>& done) {
    // Giving up is silent: the caller carries on as if the condition held, so a scene that never
    // got ready shows only in the counters.
    for (int i = 0; i < 2000 && !done(); ++i) idle(1);
  }
  void idle(int frames) {
    for (int i = 0; i < frames; ++i) {
      // The condition is never true, so the loop runs for its full 2 ms and pending async work can
      // land before the frame is pumped.
      base::runUntil([] { return false; }, 2);
      t->pump(16);
    }
  }
  void tap(const char* key) {
    t->tap(ui::find::byKey(ui::Key(key)));
    idle(30);
  }
  // Six is a multiple of three, so an emoji keeps its sender: n = 1 and n = 7 are both 🔥 from Ben.
  // Six calls in a row show each emoji once.
  void react(int n) {
    static const char* from[] = {"ana", "ben", "host"};
    static const char* names[] = {"Ana", "Ben", "Hana"};
    static const char* emoji[] = {"😂", "🔥", "😮", "❤️", "👏", "😱"};
    events->send(Json{{"emoji", emoji[n % 6]}, {"userId", from[n % 3]}, {"name", names[n % 3]}}.dump(), "reaction");
  }
};

void BM_StreamPartyOverlay(benchmark::State& state) {
  bench::FrameTally frames;
  std::size_t most = 0, bubbles = 0, left = 0;
  for (auto _ : state) {
    PartyScreen s;
    s.tap("party-close");  // the panel hides: the bubbles show over the film
    // The player's controls hide first (their fade is bench_player_controls' to measure): the
    // people pill goes with them.
    s.until([&] { return !s.t->exists(ui::find::byKey(ui::Key("party-people-pill"))); });
    s.idle(30);
    // A bubble and a round of each reaction first, not counted: the faces' first glyphs.
    s.svc.on("GET", kChat).json(page(kMessages, {"Here we go"}));
    // The event's body is empty, so the new text can come only from the chat page. That page has
    // to be replaced before the event goes out.
    s.events->send("{}", "chat");
    for (int n = 0; n < 6; ++n) s.react(n);
    // Waits out the bubble's whole life and 60 frames more, so nothing from the warm-up is still
    // on screen when counting starts.
    s.idle(int(bl::party::PartyBubble::kLifeMs / 16) + 60);
    // Now three new messages arrive at once.
    s.svc.on("GET", kChat)
        .json(page(kMessages, {"Here we go", "Look at that light on the water",
                               "The ferry horn made me jump, turn it up for the next bit", "No way"}));
    // The page repeats "Here we go" so that it keeps id 1001; only 1002 to 1004 are new.
    s.events->send("{}", "chat");
    // A reaction every 8 frames keeps 24 rising (each lives 3.2 s) for the bubbles' 9 s and past it.
    for (int f = 0; f < 660; ++f) {
      // At 16 ms a frame this is one reaction per 128 ms, and 3 200 / 128 gives about 25 alive at
      // once. The 660 frames last 10.56 s, longer than a bubble's life.
      if (f % 8 == 0) s.react(f / 8);
      // Only the work inside frameWork is tallied; the searches for the counters come after it and
      // don't add to the frame's time.
      frames.add(bench::frameWork(*s.t, nullptr));
      most = std::max(most, s.session->floating().size());
      bubbles = std::max(bubbles, s.t->count(ui::find::byType<bl::party::PartyBubble>()));
    }
    // Read after the last frame: 0 shows that the bubbles left within the run, so their leaving
    // was measured too.
    left = s.t->count(ui::find::byType<bl::party::PartyBubble>());
  }
  state.counters["most_bubbles"] = double(bubbles);
  state.counters["bubbles_at_end"] = double(left);
  state.counters["most_rising"] = double(most);
  frames.report(state);
}
BENCHMARK(BM_StreamPartyOverlay)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_StreamPartyDockedChat1000Wheel(benchmark::State& state) {
  bench::FrameTally frames;
  for (auto _ : state) {
    PartyScreen s;
    s.until([&] { return s.t->exists(ui::find::textContaining("Message 1000:")); });
    s.until([&] { return !s.t->exists(ui::find::byKey(ui::Key("party-people-pill"))); });
    s.idle(60);
    // Drains deferred idle work first, as it would otherwise fall into the measured frames.
    base::runUntil([] { return !ui::IdleWork::pending(); }, 10'000);
    // Up from the newest to the oldest, then down again.
    const ui::Offset at = s.t->center(ui::find::byKey(ui::Key("party-messages")));
    // Negative lines wheel towards the oldest message, positive ones back. The colon in the text
    // matters: "Message 1:" doesn't match "Message 10:".
    for (const double lines : {-3.0, 3.0}) {
      const char* end = lines < 0 ? "Message 1:" : "Message 1000:";
      // Each frame gets one wheel event until the end's text exists. The cap of 3 000 per
      // direction stops a stuck list quietly, so a "frames" counter of 6 000 means neither end was
      // reached.
      for (int f = 0; f < 3000 && !s.t->exists(ui::find::textContaining(end)); ++f)
        frames.add(bench::frameWork(*s.t, [&] { s.t->stage().dispatchPointer(bench::wheelEvent(*s.t, at, lines), 0); }));
    }
  }
  state.counters["frames"] = frames.frames;
  state.counters["messages"] = kMessages;
  frames.report(state);
}
BENCHMARK(BM_StreamPartyDockedChat1000Wheel)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
