#include <gtest/gtest.h>
#include <algorithm>
#include <optional>

#include "base/async/run_until.h"
#include "ui/canvas.h"
#include "ui/editing/text_field.h"
#include "ui/focus/focus.h"
#include "ui/gestures/gesture_detector.h"
#include "ui/input/input_hub.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/popup.h"
#include "ui/scroll/scrollable.h"
#include "ui/semantic_opacity.h"
#include "ui/semantics.h"
#include "ui/tester.h"
#include "ui/tooltip/tooltip.h"
#include "ui/ui.h"

namespace {

using ui::SemanticsAction;
using ui::SemanticsRole;

ui::Ref box(double w = 40, double h = 20) { return ui::Sized({.width = w, .height = h}); }

TEST(Semantics, ButtonsTextsAndTooltipsAreReadWithTheirNamesAndActions) {
  int taps = 0;
  ui::Tester t({.size = {400, 300}});
  t.mount(ui::Column({
      ui::Semantics({.label = "Play", .role = SemanticsRole::button},
                    ui::GestureDetector({.onTap = [&] { ++taps; }}, ui::Text("Play"))),
      // A tappable row without a label of its own is read as its texts.
      ui::GestureDetector({.onTap = [&] { taps += 10; }}, ui::Row({ui::Text("Highland"), ui::Text("Letters")})),
      // An icon-only button is named by its tooltip.
      ui::Tooltip({.message = "Close search"},
                  ui::Semantics({.role = SemanticsRole::button}, ui::GestureDetector({.onTap = [] {}}, box()))),
      ui::Text("Plain words"),
  }));
  const ui::SemanticsNode& play = t.semanticsOne({"Play", SemanticsRole::button});
  EXPECT_TRUE(play.children.empty()) << t.dumpSemantics();  // its text is part of it
  EXPECT_TRUE(t.perform({"Play"}, SemanticsAction::tap));
  EXPECT_EQ(taps, 1);
  EXPECT_TRUE(t.perform({"Highland Letters"}, SemanticsAction::tap));
  EXPECT_EQ(taps, 11);
  EXPECT_TRUE(t.semanticsExists({"Close search", SemanticsRole::button}));
  EXPECT_TRUE(t.semanticsExists({"Plain words", SemanticsRole::text}));
  EXPECT_FALSE(t.perform({"Plain words"}, SemanticsAction::tap));
  EXPECT_EQ(play.rect, t.rect(ui::find::text("Play")));
}

TEST(Semantics, HiddenSubtreesAreLeftOut) {
  ui::Tester t({.size = {400, 300}});
  t.mount(ui::Column({
      ui::Offstage(true, ui::Text("offstage")),
      ui::Visibility({.visible = false}, ui::Text("invisible")),
      ui::Opacity(0, ui::Text("faded out")),
      ui::Opacity(0.5, ui::Text("half seen")),
      ui::OpacityKeepingSemantics(0, ui::Text("shown on hover")),
      ui::IndexedStack(1, {ui::Text("tab one"), ui::Text("tab two")}),
      ui::ExcludeSemantics(ui::Text("excluded")),
      ui::Semantics({.flags = {.hidden = true}}, ui::Text("marked hidden")),
  }));
  for (const char* gone : {"offstage", "invisible", "faded out", "tab one", "excluded", "marked hidden"}) {
    EXPECT_FALSE(t.semanticsExists({gone})) << gone << "\n" << t.dumpSemantics();
  }
  EXPECT_TRUE(t.semanticsExists({"half seen"}));
  EXPECT_TRUE(t.semanticsExists({"shown on hover"}));
  EXPECT_TRUE(t.semanticsExists({"tab two"}));
}

// A group that turns hidden (a page fading out under a closing dialog) takes its
// rows with it, and comes back with them; nothing of the old rows is read again.
class Group : public ui::StatefulView {
 public:
  std::unique_ptr<ui::StateBase> createState() const override;
};
class GroupState : public ui::State<Group> {
 public:
  ui::Ref build(ui::Context&) override {
    return ui::Semantics({.label = "Group", .flags = {.hidden = hidden}},
                         ui::Column({ui::Text("row a"), ui::Semantics({.label = "row b"}, box())}));
  }
  void set(bool h) {
    setState([&] { hidden = h; });
  }
  bool hidden = false;
};
std::unique_ptr<ui::StateBase> Group::createState() const { return std::make_unique<GroupState>(); }

TEST(Semantics, AGroupTurningHiddenAndBackTakesItsRowsWithIt) {
  ui::Tester t({.size = {400, 300}});
  t.mount(ui::Column({ui::Text("above"), ui::make<Group>(), ui::Text("below")}));
  ASSERT_TRUE(t.semanticsExists({"row b"}));
  auto& group = t.state<GroupState>(ui::find::byType<Group>());
  for (int round = 0; round < 3; ++round) {
    group.set(true);
    t.pump(16);
    EXPECT_FALSE(t.semanticsExists({"row a"})) << round << "\n" << t.dumpSemantics();
    EXPECT_TRUE(t.semanticsExists({"below"}));
    group.set(false);
    t.pump(16);
    EXPECT_TRUE(t.semanticsExists({"row b"})) << round << "\n" << t.dumpSemantics();
    EXPECT_TRUE(t.semanticsExists({"above"}));
  }
}

TEST(Semantics, MergeJoinsDescendantsButKeepsWhatCanBeActedOn) {
  ui::Tester t({.size = {400, 300}});
  t.mount(ui::MergeSemantics(ui::Column({
      ui::Text("Episode 3"),
      ui::Text("The Crossing"),
      ui::Semantics({.label = "Download", .role = SemanticsRole::button}, ui::GestureDetector({.onTap = [] {}}, box())),
  })));
  const ui::SemanticsNode& row = t.semanticsOne({"Episode 3 The Crossing"});
  ASSERT_EQ(row.children.size(), 1u) << t.dumpSemantics();
  EXPECT_EQ(row.children[0]->name(), "Download");
}

class Numerals final : public ui::Painter {
 public:
  void paint(ui::Canvas&, ui::Size) const override {}
  std::string semanticsText() const override { return "7"; }
};

TEST(Semantics, TextPaintedAsAPictureIsReadAsItsText) {
  ui::Tester t({.size = {200, 200}});
  t.mount(ui::Center(ui::CustomPaint({.painter = std::make_shared<Numerals>(), .size = {40, 60}})));
  EXPECT_TRUE(t.semanticsExists({"7", SemanticsRole::text})) << t.dumpSemantics();
}

// A volume slider as a design system would make one.
class Volume : public ui::StatefulView {
 public:
  std::unique_ptr<ui::StateBase> createState() const override;
};
class VolumeState : public ui::State<Volume> {
 public:
  ui::Ref build(ui::Context&) override {
    return ui::Semantics({.label = "Volume",
                          .value = std::to_string(level) + "%",
                          .increasedValue = std::to_string(std::min(100, level + 5)) + "%",
                          .role = SemanticsRole::slider,
                          .actions = {.increase = [this] { setState([&] { level = std::min(100, level + 5); }); },
                                      .decrease = [this] { setState([&] { level = std::max(0, level - 5); }); }},
                          .current = double(level),
                          .minimum = 0,
                          .maximum = 100,
                          .step = 5},
                         box(120, 20));
  }
  int level = 40;
};
std::unique_ptr<ui::StateBase> Volume::createState() const { return std::make_unique<VolumeState>(); }

TEST(Semantics, AnUpdateWalksOnlyWhatChangedAndNodesKeepTheirIds) {
  ui::Tester t({.size = {400, 600}});
  ui::Refs rows;
  for (int i = 0; i < 30; ++i) rows.push_back(ui::Text("Row " + std::to_string(i)));
  rows.push_back(ui::make<Volume>());
  t.mount(ui::Column(std::move(rows)));
  ui::SemanticsTree& tree = t.semantics();
  const ui::SemanticsId volume = t.semanticsOne({"Volume"}).id;
  const ui::SemanticsId row3 = t.semanticsOne({"Row 3"}).id;
  std::vector<ui::SemanticsUpdate> heard;
  auto sub = tree.updated().connect([&](const ui::SemanticsUpdate& u) { heard.push_back(u); });

  t.stage().requestFrame();
  t.pump(16);
  EXPECT_EQ(tree.lastWalked(), 0);  // a frame that changed nothing costs nothing
  EXPECT_TRUE(heard.empty());

  EXPECT_TRUE(t.perform({"Volume"}, SemanticsAction::increase));
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].changed, std::vector<ui::SemanticsId>{volume});
  EXPECT_TRUE(heard[0].added.empty());
  EXPECT_TRUE(heard[0].removed.empty());
  EXPECT_LT(tree.lastWalked(), 10);
  const ui::SemanticsNode& v = t.semanticsOne({"Volume"});
  EXPECT_EQ(v.id, volume);
  EXPECT_EQ(v.data.value, "45%");
  EXPECT_EQ(v.data.increasedValue, "50%");
  EXPECT_EQ(v.data.current, 45);
  EXPECT_EQ(t.semanticsOne({"Row 3"}).id, row3);
}

// A scope that holds the focus itself (nothing in it takes focus yet, as a page still loading)
// is no control: a reader hears nothing focused until a control takes the focus.
TEST(Semantics, AFocusedScopeMarksNoNodeFocused) {
  ui::FocusScopeNode scope;
  ui::FocusNode play;
  ui::Tester t({.size = {300, 200}});
  t.mount(
      ui::Column({ui::Semantics({.container = true}, ui::FocusScope({.node = &scope}, ui::Text("Loading"))),
                  ui::Focus({.node = &play}, ui::Semantics({.label = "Play", .role = SemanticsRole::button}, box()))}));
  ui::SemanticsTree& tree = t.semantics();
  scope.requestFocus();
  t.pump(16);
  ASSERT_EQ(t.stage().input().focus().primaryFocus(), &scope);
  EXPECT_EQ(tree.focused(), 0u) << t.dumpSemantics();
  play.requestFocus();
  t.pump(16);
  EXPECT_EQ(tree.focused(), t.semanticsOne({"Play"}).id) << t.dumpSemantics();
}

// A key handler around the page (the shell's shortcuts) holds the focus until Tab moves it into
// a control: its unnamed container, or its page without a title, is never read as the focus.
TEST(Semantics, AKeyHandlerAroundThePageMarksNoNodeFocused) {
  for (SemanticsRole around : {SemanticsRole::none, SemanticsRole::page}) {
    ui::FocusNode keys;
    ui::FocusNode play;
    ui::Tester t({.size = {300, 200}});
    t.mount(ui::Focus(
        {.node = &keys, .onKey = [](const ui::KeyEvent&) { return ui::KeyResult::ignored; }},
        ui::Semantics(
            {.role = around, .container = true},
            ui::Column({ui::Text("Tonight"),
                        ui::Focus({.node = &play},
                                  ui::Semantics({.label = "Play", .role = SemanticsRole::button}, box()))}))));
    ui::SemanticsTree& tree = t.semantics();
    keys.requestFocus();
    t.pump(16);
    ASSERT_EQ(t.stage().input().focus().primaryFocus(), &keys);
    EXPECT_EQ(tree.focused(), 0u) << t.dumpSemantics();
    play.requestFocus();
    t.pump(16);
    EXPECT_EQ(tree.focused(), t.semanticsOne({"Play"}).id) << t.dumpSemantics();
  }
}

TEST(Semantics, NoTreeIsKeptUntilSomethingListens) {
  ui::Tester t({.size = {200, 200}});
  t.mount(ui::Text("quiet"));
  t.pump(16);
  EXPECT_EQ(t.stage().semanticsIfKept(), nullptr);
  EXPECT_TRUE(t.semanticsExists({"quiet"}));
  t.stage().stopSemantics();
  t.pump(16);
  EXPECT_EQ(t.stage().semanticsIfKept(), nullptr);
}

TEST(Semantics, ScrollViewsAreListsAReaderCanPage) {
  ui::ScrollController c;
  ui::Tester t({.size = {200, 200}});
  ui::Refs items;
  for (int i = 0; i < 20; ++i) items.push_back(ui::Sized({.height = 50}, ui::Text("Item " + std::to_string(i))));
  t.mount(ui::ScrollView({.controller = &c}, ui::Column(std::move(items))));
  const ui::SemanticsNode& list = t.semanticsOne({"", SemanticsRole::list});
  EXPECT_EQ(list.children.size(), 20u);
  EXPECT_FALSE(t.semanticsOne({"Item 10"}).onScreen);
  EXPECT_TRUE(t.perform({"", SemanticsRole::list}, SemanticsAction::scrollForward));
  EXPECT_NEAR(c.offset(), 160, 0.5);
  EXPECT_TRUE(t.semanticsOne({"Item 4"}).onScreen);
  EXPECT_NEAR(t.semanticsOne({"Item 4"}).rect.y, 40, 0.5);
}

TEST(Semantics, AScrollMovesTheRowsWithoutGatheringThemAgain) {
  ui::ScrollController c;
  ui::Tester t({.size = {200, 200}});
  ui::Refs items;
  for (int i = 0; i < 40; ++i) {
    const std::string name = "Card " + std::to_string(i);
    ui::Ref card = ui::GestureDetector(
        {.onTap = [] {}},
        ui::Sized({.height = 50},
                  ui::Padding({.all = 4}, ui::Row({ui::Text(name), ui::Gap(4), ui::Text("2024"), ui::Text("Film")}))));
    // Every other card sits in boxes that tell nothing, and is kept all the same.
    items.push_back(i % 2 ? card : ui::Padding({.bottom = 2}, ui::Align({}, ui::Padding({.left = 3}, card))));
  }
  t.mount(ui::ScrollView({.controller = &c}, ui::Column(std::move(items))));
  ui::SemanticsTree& tree = t.semantics();
  const ui::SemanticsId card = t.semanticsOne({"Card 12 2024 Film"}).id;
  const double y = t.semanticsOne({"Card 12 2024 Film"}).rect.y;
  ASSERT_FALSE(t.semanticsOne({"Card 12 2024 Film"}).onScreen);
  std::vector<ui::SemanticsUpdate> heard;
  auto sub = tree.updated().connect([&](const ui::SemanticsUpdate& u) { heard.push_back(u); });

  c.jumpTo(500);
  t.pump(16);
  // The cards' boxes did not change: they are moved, not walked, and only coming into sight is told.
  EXPECT_LT(tree.lastWalked(), 60) << "of about 380 boxes";
  const ui::SemanticsNode& moved = t.semanticsOne({"Card 12 2024 Film"});
  EXPECT_EQ(moved.id, card);
  EXPECT_NEAR(moved.rect.y, y - 500, 0.5);
  EXPECT_TRUE(moved.onScreen);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_TRUE(heard[0].added.empty());
  EXPECT_TRUE(heard[0].removed.empty());
  EXPECT_NE(std::find(heard[0].changed.begin(), heard[0].changed.end(), card), heard[0].changed.end());
  EXPECT_FALSE(t.semanticsOne({"Card 0 2024 Film"}).onScreen);
  EXPECT_EQ(t.semanticsOne({"", SemanticsRole::list}).children.size(), 40u);
  EXPECT_TRUE(t.perform({"Card 12 2024 Film"}, SemanticsAction::tap));
}

// The list's node as it stands, without asking for rows that wait (the Tester's finders ask).
const ui::SemanticsNode* listAsItStands(const ui::SemanticsNode& n) {
  if (n.data.role == SemanticsRole::list) return &n;
  for (const ui::SemanticsNode* c : n.children)
    if (const ui::SemanticsNode* l = listAsItStands(*c)) return l;
  return nullptr;
}

ui::Ref cardList(ui::ScrollController& c, int count, ui::FocusNode* focusAt45 = nullptr) {
  ui::Refs items;
  for (int i = 0; i < count; ++i) {
    ui::Ref card = ui::GestureDetector(
        {.onTap = [] {}},
        ui::Sized({.height = 50}, ui::Padding({.all = 4}, ui::Row({ui::Text("Card " + std::to_string(i)), ui::Gap(4),
                                                                   ui::Text("Film")}))));
    if (i == 45 && focusAt45) card = ui::Focus({.node = focusAt45}, card);
    items.push_back(card);
  }
  return ui::ScrollView({.controller = &c}, ui::Column(std::move(items)));
}

// Rows built out of sight (ahead of a scroll) wait for an idle turn, or for a reader asking for
// the list's children, so the frame that builds them does not walk them; a row built in sight,
// or one the focus moves into, is walked at once.
TEST(Semantics, NewRowsOutOfSightWaitForAnIdleTurnOrAReaderAskingForThem) {
  ui::ScrollController c;
  ui::Tester t({.size = {200, 200}});
  t.mount(cardList(c, 10));
  ui::SemanticsTree& tree = t.semantics();
  tree.deferOffscreen(true);
  std::vector<ui::SemanticsUpdate> heard;
  auto sub = tree.updated().connect([&](const ui::SemanticsUpdate& u) { heard.push_back(u); });
  const ui::SemanticsNode* list = listAsItStands(*tree.root());
  ASSERT_TRUE(list);
  ASSERT_EQ(list->children.size(), 10u);

  t.mount(cardList(c, 40));
  EXPECT_LT(tree.lastWalked(), 60) << "the 30 new cards (8 boxes each) were walked";
  EXPECT_EQ(list->children.size(), 10u);
  EXPECT_TRUE(tree.waits(list->id));
  ASSERT_TRUE(base::runUntil([&] { return !tree.waits(); }, 2000));
  ASSERT_EQ(list->children.size(), 40u);
  EXPECT_EQ(list->children[30]->name(), "Card 30 Film");
  EXPECT_TRUE(std::any_of(heard.begin(), heard.end(), [&](const ui::SemanticsUpdate& u) {
    return std::find(u.childrenChanged.begin(), u.childrenChanged.end(), list->id) != u.childrenChanged.end();
  }));

  // A reader asking for the rows gets them all at once.
  t.mount(cardList(c, 60));
  ASSERT_TRUE(tree.waits(list->id));
  tree.settle(list->id);
  EXPECT_FALSE(tree.waits());
  EXPECT_EQ(list->children.size(), 60u);

  // The focus moving into a waiting row is heard on the row.
  ui::FocusNode row45;
  t.mount(cardList(c, 60, &row45));  // row 45 built anew
  ASSERT_TRUE(tree.waits());
  row45.requestFocus();
  t.pump(16);
  ASSERT_NE(tree.focused(), 0u);
  EXPECT_EQ(tree.node(tree.focused())->name(), "Card 45 Film") << t.dumpSemantics();
}

// As the bus bridge has it, a frame's walk waits for the idle turn after the frame: the frame
// walks nothing, a reader meanwhile reads the tree as the last walk left it, and the turn after
// tells what changed.
TEST(Semantics, AFramesWalkCanWaitForTheIdleTurnAfterIt) {
  ui::ScrollController c;
  ui::Tester t({.size = {200, 200}});
  t.mount(cardList(c, 10));
  ui::SemanticsTree& tree = t.semantics();
  tree.walkAfterFrames(true);
  std::vector<ui::SemanticsUpdate> heard;
  auto sub = tree.updated().connect([&](const ui::SemanticsUpdate& u) { heard.push_back(u); });
  const ui::SemanticsNode* list = listAsItStands(*tree.root());
  ASSERT_TRUE(list);
  ASSERT_EQ(list->children.size(), 10u);

  t.mount(cardList(c, 12));
  EXPECT_EQ(t.stage().lastFrame().semanticsWalked, 0);
  EXPECT_TRUE(heard.empty());
  EXPECT_EQ(list->children.size(), 10u) << "read as the last walk left it";
  ASSERT_TRUE(base::runUntil([&] { return !heard.empty(); }, 2000));
  EXPECT_EQ(list->children.size(), 12u);
  EXPECT_EQ(list->children[11]->name(), "Card 11 Film");

  // Turned off, the walk owed runs at once, and frames walk as they go again.
  t.mount(cardList(c, 13));
  EXPECT_EQ(list->children.size(), 12u);
  tree.walkAfterFrames(false);
  EXPECT_EQ(list->children.size(), 13u);
  t.mount(cardList(c, 14));
  EXPECT_EQ(list->children.size(), 14u);
}

TEST(Semantics, ASecondaryClickMenuIsALongPressAtTheBoxsCentre) {
  std::optional<ui::Offset> at;
  int taps = 0;
  ui::Tester t({.size = {400, 300}});
  t.mount(ui::Padding(
      {.left = 100, .top = 40},
      ui::Align({.alignment = ui::Alignment::topLeft},
                ui::GestureDetector(
                    {.onTap = [&] { ++taps; }, .onSecondaryTapUp = [&](const ui::TapDetails& d) { at = d.global; }},
                    ui::Sized({.width = 80, .height = 60}, ui::Text("Episode 2"))))));
  EXPECT_TRUE(t.perform({"Episode 2"}, SemanticsAction::longPress)) << t.dumpSemantics();
  ASSERT_TRUE(at);
  EXPECT_NEAR(at->x, 140, 0.5);
  EXPECT_NEAR(at->y, 70, 0.5);
  EXPECT_EQ(taps, 0);
}

TEST(Semantics, TextFieldsAreEditableText) {
  ui::TextEditingController c("héllo");
  ui::Tester t({.size = {300, 100}});
  ui::TextEditingController named;
  t.mount(ui::Column({ui::TextField({.controller = &c, .hint = "Search"}),
                      ui::Semantics({.label = "Email"}, ui::TextField({.controller = &named, .hint = "you@host"}))}));
  // Its hint names a field nothing labels; a label names it otherwise, and the hint describes it.
  const ui::SemanticsNode& f = t.semanticsOne({"Search", SemanticsRole::textField});
  EXPECT_EQ(f.description(), "");
  EXPECT_EQ(t.semanticsOne({"Email", SemanticsRole::textField}).description(), "you@host") << t.dumpSemantics();
  ASSERT_TRUE(f.data.editable);
  EXPECT_EQ(f.data.editable->text, "héllo");
  EXPECT_TRUE(t.semantics().setSelection(f.id, 1, 3));
  EXPECT_EQ(c.selection().base, 1);
  EXPECT_EQ(c.selection().extent, 4);  // bytes: é is two
  EXPECT_TRUE(t.semantics().setText(f.id, "moon"));
  t.pump();
  EXPECT_EQ(c.text(), "moon");
  EXPECT_EQ(t.semanticsOne({"Search", SemanticsRole::textField}).data.editable->text, "moon");
}

TEST(Semantics, RoutesArePagesAndDialogsAndACoveredPageIsNotRead) {
  auto first =
      ui::pageRoute({.settings = {.title = "Home"}, .builder = [](ui::Context&) { return ui::Text("home body"); }});
  ui::Tester t({.size = {400, 300}});
  ui::GlobalKey nav;
  t.mount(ui::make<ui::Navigator>(ui::NavigatorOptions{.initialRoutes = {first}}, nav));
  EXPECT_TRUE(t.semanticsExists({"Home", SemanticsRole::page}));
  auto& state = *nav.currentState<ui::NavigatorState>();

  auto second =
      ui::pageRoute({.settings = {.title = "Title"}, .builder = [](ui::Context&) { return ui::Text("title body"); }});
  auto shown = state.push(second);
  t.pumpAndSettle();
  EXPECT_FALSE(t.semanticsExists({"home body"})) << t.dumpSemantics();
  EXPECT_TRUE(t.semanticsExists({"title body"}));

  auto dialog = ui::dialogRoute({.settings = {.title = "Sign out?"},
                                 .builder = [](ui::Context&) { return ui::Text("You can sign in again."); },
                                 .barrierLabel = "Dismiss"});
  auto asked = state.push(dialog);
  t.pumpAndSettle();
  EXPECT_TRUE(t.semanticsExists({"Sign out?", SemanticsRole::dialog}));
  // Under a modal barrier the page is neither read nor acted on, as it takes no taps there.
  EXPECT_FALSE(t.semanticsExists({"title body"})) << t.dumpSemantics();
  EXPECT_TRUE(t.perform({"Dismiss", SemanticsRole::button}, SemanticsAction::tap));
  t.pumpAndSettle();
  EXPECT_FALSE(t.semanticsExists({"Sign out?"})) << t.dumpSemantics();
  EXPECT_TRUE(t.semanticsExists({"title body"}));
}

}  // namespace

namespace live {

ui::Ref region(ui::SemanticsLive live, ui::Refs rows) {
  return ui::Semantics({.container = true, .live = live}, ui::Column(std::move(rows)));
}

}  // namespace live

// A live region tells what appears in it, or the words that change in it, without the focus
// going there; the nearest region around a change tells it, and a control's value is no news.
TEST(Semantics, ALiveRegionTellsTheLinesThatAppearInIt) {
  using ui::SemanticsLive;
  ui::Tester t({.size = {400, 600}});
  std::string volume = "40%";
  auto screen = [&](ui::Refs status, ui::Refs alerts, bool extra) {
    ui::Refs rows = {live::region(SemanticsLive::polite, std::move(status)),
                     ui::Semantics({.label = "Volume", .value = volume, .role = SemanticsRole::slider}, box()),
                     ui::Text("Outside")};
    if (extra) rows.push_back(ui::Keyed(ui::Key("extra"), live::region(SemanticsLive::assertive, std::move(alerts))));
    return ui::Column(std::move(rows));
  };
  t.mount(screen({ui::Text("Checking the code")}, {}, false));
  ui::SemanticsTree& tree = t.semantics();
  std::vector<ui::SemanticsAnnouncement> told;
  auto sub = tree.updated().connect(
      [&](const ui::SemanticsUpdate& u) { told.insert(told.end(), u.announcements.begin(), u.announcements.end()); });
  EXPECT_NE(t.dumpSemantics().find("live=polite"), std::string::npos) << t.dumpSemantics();
  auto step = [&](ui::Ref v) {
    told.clear();
    t.mount(std::move(v));
    t.pump(16);
    std::vector<std::string> lines;
    for (const auto& a : told) lines.push_back((a.live == SemanticsLive::assertive ? "! " : "") + a.text);
    return lines;
  };
  using Lines = std::vector<std::string>;
  EXPECT_TRUE(told.empty());  // what shows as a reader starts listening is not told
  EXPECT_EQ(step(screen({ui::Text("Play on this TV?"), ui::Text("Living room")}, {}, false)),
            (Lines{"Play on this TV? Living room"}));
  EXPECT_EQ(step(screen({ui::Text("Play on this TV?"), ui::Text("Living room"), ui::Text("That code did not work")}, {},
                        false)),
            (Lines{"That code did not work"}));
  volume = "45%";
  EXPECT_EQ(step(screen({ui::Text("Play on this TV?"), ui::Text("Living room"), ui::Text("That code did not work")}, {},
                        false)),
            Lines{});
  // A region that appears is told whole, at its own urgency; the one beside it has no news.
  EXPECT_EQ(step(screen({ui::Text("Play on this TV?"), ui::Text("Living room"), ui::Text("That code did not work")},
                        {ui::Text("Connection lost"), ui::Text("Try again")}, true)),
            (Lines{"! Connection lost. Try again"}));
  EXPECT_EQ(step(screen({ui::Text("Play on this TV?")}, {ui::Text("Connection lost"), ui::Text("Reconnecting")}, true)),
            (Lines{"! Reconnecting"}));
  // Lines join as sentences: a line that ends in its own stop or an ellipsis gets no second one.
  EXPECT_EQ(step(screen({ui::Text("Connecting\u2026"), ui::Text("This takes a moment.")}, {}, false)),
            (Lines{"Connecting\u2026 This takes a moment."}));
}
