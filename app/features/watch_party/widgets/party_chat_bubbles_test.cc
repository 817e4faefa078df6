// The chat bubbles over the stream player's film: the first fetch only sets
// the start, only the others' texts show, three at most; fetches never
// overlap; a held bubble stays; a swipe past 70 or the close button sends it.
#include "features/watch_party/widgets/party_bubble.h"
#include "features/watch_party/widgets/party_overlay_fixture.h"
#include "ui/gestures/recognizers.h"
#include "ui/idle_work.h"
#include "ui/stage.h"

namespace bl::party {
namespace {

using base::Json;

constexpr const char* kMessages = "/svc/api/social/circles/9/messages";

Json message(std::int64_t id, const std::string& from, const std::string& body, const std::string& kind = "text") {
  return {{"id", id},
          {"userId", from},
          {"author", {{"id", from}, {"name", from == "ana" ? "Ana" : "Ben"}}},
          {"kind", kind},
          {"body", body}};
}

class BubblesTest : public PartyOverStream {
 protected:
  fake::Route& answer(std::vector<Json> items) {
    return svc.on("GET", kMessages).json({{"items", Json(std::move(items))}});
  }
  std::size_t fetches() { return svc.requests("GET", kMessages).size(); }
  void chat() {
    const int before = session->chatCount();
    events->send("{}", "chat");
    base::runUntil([&] { return session->chatCount() > before; }, 5000);
    settle();
  }
  std::size_t bubbles() { return t.count(ui::find::byType<PartyBubble>()); }
  // Playing, with one bubble of Ana's on show.
  void oneBubble() {
    answer({});
    joinWith(party({{"playing", true}}));
    play();
    settle();
    answer({message(1, "ana", "Look at that")});
    chat();
    ASSERT_EQ(bubbles(), 1u);
  }
};

TEST_F(BubblesTest, TheFirstFetchOnlySetsTheStartAndOnlyTheOthersTextsShowThreeAtMost) {
  answer({message(1, "ana", "Before we came")});
  joinWith(party({{"playing", true}}));
  play();
  settle();
  EXPECT_EQ(fetches(), 1u);
  EXPECT_EQ(bubbles(), 0u);

  answer({message(1, "ana", "Before we came"), message(2, "ana", "  Look at that  "), message(3, "me", "Mine"),
          message(4, "ben", "Which one?", "poll"), message(5, "ben", " \n ")});
  chat();
  EXPECT_EQ(bubbles(), 1u);
  EXPECT_TRUE(shown("Look at that"));
  EXPECT_TRUE(shown("Ana"));
  EXPECT_TRUE(t.semanticsExists({.name = "Ana: Look at that. Open the chat", .role = ui::SemanticsRole::button}));
  EXPECT_TRUE(t.semanticsExists({.name = "Dismiss", .role = ui::SemanticsRole::button}));
  EXPECT_EQ(ui::unnamedControls(t), "");

  answer({message(6, "ben", "Six")});
  chat();
  answer({message(7, "ana", "Seven"), message(8, "ben", "Eight")});
  chat();
  EXPECT_EQ(bubbles(), 3u);  // the fourth pushed out the oldest
  EXPECT_FALSE(shown("Look at that"));
  EXPECT_TRUE(shown("Six") && shown("Seven") && shown("Eight"));
  answer({message(11, "ana", "Eleven"), message(9, "ben", "Nine"), message(10, "ben", "Ten")});
  chat();
  EXPECT_EQ(bubbles(), 3u);
  EXPECT_TRUE(shown("Nine") && shown("Ten") && shown("Eleven"));
  EXPECT_FALSE(shown("Six"));
  // Oldest on top.
  EXPECT_LT(t.rect(ui::find::text("Nine")).top(), t.rect(ui::find::text("Eleven")).top());
}

// Bubbles come in from nothing: their cards are painted between frames, so the frame in which
// three arriving together first show lays their kept pixels and paints none of them afresh.
TEST_F(BubblesTest, BubblesArrivingTogetherShowFromCardsPaintedBetweenFrames) {
  answer({});
  joinWith(party({{"playing", true}}));
  play();
  settle();
  answer({message(2, "ana", "Look at that light on the water"),
          message(3, "ben", "The ferry horn made me jump, turn it up for the next bit"), message(4, "ana", "No way")});
  events->send("{}", "chat");
  ASSERT_TRUE(reached("GET", kMessages, fetches() + 1));
  settleExchanges();
  t.pump(16);
  ASSERT_EQ(bubbles(), 3u);
  ASSERT_TRUE(base::runUntil([] { return !ui::IdleWork::pending(); }, 5000));
  t.pump(16);
  EXPECT_EQ(t.stage().lastFrame().layersPaintedAhead, 3);
  EXPECT_GE(t.stage().lastFrame().layersKept, 3);
}

TEST_F(BubblesTest, FetchesNeverOverlapAndAPartyWithoutACircleAsksNothing) {
  answer({}).delay(1000);
  joinWith(party({{"playing", true}}));
  play();
  ASSERT_TRUE(reached("GET", kMessages, 1));
  for (int i = 0; i < 3; ++i) {
    events->send("{}", "chat");
  }
  base::runUntil([&] { return session->chatCount() == 3; }, 5000);
  t.pump(16);
  EXPECT_EQ(fetches(), 1u);
  t.pump(1000);  // the first answer: one more fetch follows, however many events came
  ASSERT_TRUE(reached("GET", kMessages, 2));
  t.pump(1000);
  settle();
  EXPECT_EQ(fetches(), 2u);

  sendState(party({{"v", 2}, {"playing", true}, {"circleId", 0}}));
  chat();
  EXPECT_EQ(fetches(), 2u);
}

TEST_F(BubblesTest, AHeldBubbleStaysAndGoesOnWhenLetGo) {
  oneBubble();
  t.pump(300);
  const ui::Offset at = t.center(ui::find::text("Look at that"));
  t.pointerDown(at, 1, ui::PointerDevice::touch);
  t.pump(20'000);
  EXPECT_EQ(bubbles(), 1u);
  t.pointerCancel();
  // The mouse resting on it holds it too.
  t.hover(at);
  t.pump(20'000);
  EXPECT_EQ(bubbles(), 1u);
  t.hoverOut();
  t.pump(8'000);
  EXPECT_EQ(bubbles(), 1u);  // about 8.4 s of its 9 lived
  t.pump(1'000);
  EXPECT_EQ(bubbles(), 0u);
  t.pump(PartyLog::kDelayMs);
  settle();
  EXPECT_TRUE(logged("chat_bubble_dismiss").empty());  // running out is no dismissal
}

TEST_F(BubblesTest, ASwipeOfSeventySpringsBackAndOnePastItOrTheCloseButtonDismisses) {
  oneBubble();
  t.pump(300);
  t.drag(ui::find::text("Look at that"), {70, 0});
  t.pump(16);
  EXPECT_EQ(bubbles(), 1u);
  t.drag(ui::find::text("Look at that"), {-71, 0});
  t.pump(16);
  EXPECT_EQ(bubbles(), 0u);

  answer({message(2, "ben", "Again")});
  chat();
  ASSERT_EQ(bubbles(), 1u);
  t.tap(ui::find::byKey(ui::Key("bubble-dismiss")));
  t.pump(200);
  EXPECT_EQ(bubbles(), 0u);

  answer({message(3, "ana", "Open me")});
  chat();
  t.tap(ui::find::text("Open me"));
  t.pump(ui::kDoubleTapTimeoutMs);
  EXPECT_FALSE(t.exists(ui::find::byKey(ui::Key("party-bubbles"))));  // the panel opened over them
  t.pump(PartyLog::kDelayMs);
  settle();
  std::vector<std::string> vias;
  for (const Json& e : logged("chat_bubble_dismiss")) vias.push_back(e["detail"].value("via", ""));
  EXPECT_EQ(vias, (std::vector<std::string>{"swipe", "x"}));
  EXPECT_EQ(logged("chat_bubble_open").size(), 1u);
}

}  // namespace
}  // namespace bl::party
