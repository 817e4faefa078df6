// The recap's cards and screen against their committed pictures.
#include <gtest/gtest.h>

#include "core/theme/app_theme.h"
#include "features/circle/data/circle_test_fixture.h"
#include "features/watch_party/recap/moment_card.h"
#include "features/watch_party/recap/party_card_message.h"
#include "features/watch_party/recap/party_recap_screen.h"
#include "features/watch_party/recap/recap_cards.h"
#include "testing/pictures.h"
#include "ui/canvas_effects.h"
#include "ui/image/paint_to_image.h"
#include "ui/layout.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/snack_bar.h"
#include "ui/tester.h"

namespace bl::party {
namespace {

using nlohmann::json;

// A two-colour picture of the given size, as the demo's pictures are.
ui::ImageRef picture(int w, int h, ui::Color a, ui::Color b) {
  // Everything scales with the size asked for: at 1280 × 720 the circle's centre is (896, 252) and
  // its radius 129.6. With the same arguments the picture is the same, which the committed
  // pictures depend on.
  return ui::paintToImage(w, h, [&](ui::Canvas& c) {
    c.drawRect({0, 0, double(w), double(h)},
               {.gradient = ui::Gradient::linear({a, b}, ui::Alignment::topLeft, ui::Alignment::bottomRight)});
    c.drawCircle({w * 0.7, h * 0.35}, h * 0.18, {.color = ui::Color(0xFFF6E7C1)});
  });
}

// Makes n people with ids u0, u1 and so on. Names repeat after 16 and colours after 8, so the
// ninth person has the first one's colour. The tallies lead to different people: u0 has the most
// watch time and reactions, u1 the most talk, and the last person the most messages.
json people(int n) {
  const char* names[] = {"Ann Lee", "Bo", "Cy", "Di", "Ed", "Fay", "Gus", "Hal", "Ivy", "Jo", "Kai", "Lu", "Mo", "Ned",
                         "Oz", "Pia"};
  const char* colors[] = {"#4FC3F7", "#FFD54F", "#81C784", "#BA68C8", "#FFB74D", "#4DB6AC", "#F48FB1", "#7986CB"};
  json out = json::array();
  for (int i = 0; i < n; ++i) {
    // Watch time falls by a minute per person: u0 has 90 minutes and u15 has 75.
    out.push_back({{"id", "u" + std::to_string(i)}, {"name", names[i % 16]}, {"color", colors[i % 8]},
                   {"watchMs", 5'400'000 - i * 60'000}, {"reactions", i == 0 ? 14 : 3}, {"messages", 2 + i},
                   {"talkMs", i == 1 ? 610'000 : 20'000}});
  }
  return out;
}

std::shared_ptr<const PartyRecap> recap(json j) {
  return std::make_shared<const PartyRecap>(PartyRecap::fromJson(j));
}

// The recap the tests start from; they add moments to it as needed. Without tallies the "totals"
// key is absent altogether, rather than present with zeros.
json full(int persons, bool tallies, const char* title = "Salt and Cedar") {
  json j = {{"code", "K7Q2"},
            {"item", {{"contentId", 102}, {"title", title}, {"label", "S02E05"}}},
            {"runtimeMin", 112},
            {"startedAt", 1766858400000},
            {"film", {{"to", 2822}}},
            {"people", people(persons)},
            {"topEmojis", json::array({{{"emoji", "🔥"}, {"n", 18}}, {{"emoji", "😂"}, {"n", 12}},
                                       {{"emoji", "😮"}, {"n", 9}}})}};
  // The talk time of 895,000 ms is 14 minutes 55 seconds.
  if (tallies) j["totals"] = {{"reactions", 47}, {"messages", 20}, {"talkMs", 895'000}};
  return j;
}

class RecapPictures : public CircleTest {
 protected:
  void SetUp() override {
    CircleTest::SetUp();
    // Pins local time to UTC, so that times shown in the pictures do not depend on the machine.
    // The tzset call makes the C library take up the new value.
    g_setenv("TZ", "UTC", TRUE);
    tzset();
    // Signs in as the first person that people() makes, so the viewer is one of the party.
    signIn("u0");
  }
  void TearDown() override {
    // Unmounts the view and pumps before the base fixture is torn down, so that no mounted widget
    // outlives what the base set up. Exchanges still under way are settled in between.
    t.mount(ui::Nothing());
    t.pump();
    settleExchanges();
    CircleTest::TearDown();
  }
  // The card keeps its own size and is scaled to fit the window: a 1080 × 1620 card in a 540 × 810
  // window is drawn at exactly half size. Where the proportions differ, the black box shows around
  // it.
  void show(ui::Ref card, ui::Size size) {
    t.setWindow(size);
    t.mount(Themed(AppTheme::dark(), ui::Box({.decoration = {.color = ui::Color(0xFF000000)}},
                                             ui::FittedBox({.fit = ui::BoxFit::contain}, card))));
    t.pump();
  }
  ui::Tester t{{.size = {540, 810}}};
};

TEST_F(RecapPictures, PartyCards) {
  const auto landscape = picture(1280, 720, ui::Color(0xFFC9803F), ui::Color(0xFF2A1406));
  const auto poster = picture(400, 600, ui::Color(0xFF6AA58E), ui::Color(0xFF0F2A22));
  struct Case {
    const char* file;
    json recap;
    ui::ImageRef picture;
  };
  // The cases vary the picture's shape (wide, tall, none), the number of people and the presence
  // of totals together, so each committed picture covers several layouts.
  const Case cases[] = {
      {"party-card-landscape-four-stats", full(4, true), landscape},
      {"party-card-poster-one-stat", full(2, false), poster},
      {"party-card-none-many-people", full(16, true, "The Very Long Title of a Film That Needs Three Lines"), nullptr},
  };
  for (const Case& c : cases) {
    // The picture helpers are called only when there is a picture; otherwise the card gets a null
    // glow and no light colour.
    ui::ImageRef glow = c.picture ? glowOf(c.picture) : nullptr;
    std::optional<ui::Color> light = c.picture ? pictureLight(c.picture) : std::nullopt;
    show(ui::Sized({.width = 1080, .height = 1620}, ui::make<PartyCard>(recap(c.recap), c.picture, glow, light)),
         {540, 810});
    EXPECT_TRUE(testing_pictures::matches(t, std::string("docs/pictures/recap/") + c.file + ".png")) << c.file;
  }
}

TEST_F(RecapPictures, MomentCards) {
  json j = full(3, true);
  // The first moment has named reactors and a chat with a started line, a line with a reaction and
  // a plain one. The second has only emoji counts, no chat, a fractional position and a cue long
  // enough to need wrapping.
  j["moments"] = json::array(
      {{{"pos", 754},
        {"cue", "You brought salt to a cedar fight?"},
        {"reactors", json::array({{{"userId", "u1"}, {"name", "Bo"}, {"color", "#FFD54F"}, {"emoji", "😂"}, {"n", 4}},
                                  {{"userId", "u0"}, {"name", "Ann"}, {"color", "#4FC3F7"}, {"emoji", "🔥"}, {"n", 2}}})},
        {"chat", json::array({{{"name", "Ann"}, {"body", "Salt and Cedar"}, {"kind", "started"}, {"userId", "u0"}},
                              {{"name", "Bo"}, {"color", "#FFD54F"}, {"body", "I did not see that coming"},
                               {"userId", "u1"}, {"at", 1766859100000}, {"reactions", json::array({{{"emoji", "😂"}, {"n", 2}}})}},
                              {{"name", "Ann"}, {"body", "Best line"}, {"userId", "u0"}, {"at", 1766859160000}}})}},
       {{"pos", 1980.5},
        {"emojis", json::array({{{"emoji", "😮"}, {"n", 7}}, {{"emoji", "❤️"}, {"n", 4}}})},
        {"cue", "Every tree on this hill was planted by someone who never saw it grow tall enough to give "
                "shade, and still they planted, year after year, for the ones who came later."}}});
  const auto r = recap(j);
  const auto still = picture(1280, 720, ui::Color(0xFF3F9F6A), ui::Color(0xFF0A2416));
  // The viewer u0 is both a reactor and a chat author here, so the viewer's own look appears in
  // the picture.
  show(ui::make<MomentCard>(r, 0, still, std::string("u0")), {400, 711});
  EXPECT_TRUE(testing_pictures::matches(t, "docs/pictures/recap/moment-card-reactors.png"));
  // The opposite case: no still behind the words and no viewer, so the sheet falls back to its
  // default viewer colour.
  show(ui::make<MomentCard>(r, 1, nullptr, std::nullopt), {400, 711});
  EXPECT_TRUE(testing_pictures::matches(t, "docs/pictures/recap/moment-card-emojis-long-cue.png"));
}

TEST_F(RecapPictures, TheScreenAndTheCardMessage) {
  json j = full(4, true);
  j["moments"] = json::array({{{"pos", 60}, {"cue", "Run!"}}});
  // Answers requests without a route of their own. NONE and GONE rely on it: their recaps come
  // back as 404.
  svc.on("*", "/svc/api/*").status(404);
  svc.on("GET", "/svc/api/watch-party/K7Q2/recap").json({{"recap", j}});
  // The reply is held back, so the screen for SLOW stays in its loading state while its picture is
  // taken.
  svc.on("GET", "/svc/api/watch-party/SLOW/recap").hold();
  struct Case {
    const char* file;
    std::string code;
    ui::Size size;
    // A text that shows the wanted state has been reached; the picture is not taken before it
    // appears.
    const char* waitFor;
  };
  const Case cases[] = {
      {"screen-ready-1280x720", "K7Q2", {1280, 720}, "Save image"},
      {"screen-ready-narrow", "K7Q2", {420, 760}, "Save image"},
      {"screen-none-1280x720", "NONE", {1280, 720}, "That's a wrap"},
      {"screen-loading-1280x720", "SLOW", {1280, 720}, "Putting your party together…"},
  };
  for (const Case& c : cases) {
    t.setWindow(c.size);
    // The code is copied into the builder, so the route does not depend on the loop's variable.
    auto route = ui::pageRoute({.builder = [code = c.code](ui::Context&) { return ui::make<PartyRecapScreen>(code); }});
    t.mount(Themed(AppTheme::dark(), ui::make<ui::SnackBarMessenger>(ui::make<ui::Navigator>(
                                         ui::NavigatorOptions{.initialRoutes = {route}}))));
    ASSERT_TRUE(t.pumpUntil([&] { return t.exists(ui::find::text(c.waitFor)); }, 0)) << c.file;
    t.pump(16);
    EXPECT_TRUE(testing_pictures::matches(t, std::string("docs/pictures/recap/") + c.file + ".png",
                                          {.share = 0.01}))
        << c.file;
    // Unmounting here makes the next case start with a new screen rather than one that carries
    // state over.
    t.mount(ui::Nothing());
  }
  // Lets the held SLOW reply go, once its screen is unmounted, so that it is no longer pending
  // when TearDown settles the exchanges.
  svc.releaseAll();
  // The card message: the party's card once loaded, the plain card without a recap.
  t.setWindow({260, 470});
  t.mount(Themed(AppTheme::dark(),
                 ui::Center(ui::Column({.mainAxisSize = ui::MainAxisSize::min},
                                       {ui::make<PartyCardMessage>("K7Q2", std::string("Salt and Cedar"), std::nullopt, 7),
                                        ui::Gap(12),
                                        ui::make<PartyCardMessage>("GONE", std::nullopt, std::nullopt, 7)}))));
  ASSERT_TRUE(t.pumpUntil([&] { return t.exists(ui::find::text("Watch party")); }, 0))
      << t.dumpSemantics() << svc.requests().size() << " " << (svc.requests().empty() ? "" : svc.requests().back().path);
  // Ten more frames after the text first appears, so the picture is not taken on that first frame.
  for (int i = 0; i < 10; ++i) t.pump(16);
  EXPECT_TRUE(testing_pictures::matches(t, "docs/pictures/recap/card-message-and-plain.png", {.share = 0.01}));
  // The loaded card must also be announced by its label, which the picture alone cannot show.
  EXPECT_TRUE(t.dumpSemantics().find("The party's card, Watch party") != std::string::npos) << t.dumpSemantics();
}

}  // namespace
}  // namespace bl::party
