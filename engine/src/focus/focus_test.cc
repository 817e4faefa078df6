/*
 * Drives the focus tree and the shortcut maps through a Tester, mostly by sending keys and reading
 * back the primary node's label. The tests cover Tab order, arrow moves, autofocus, key previews,
 * action lookup and the memory of nested scopes. Most of them put labelled nodes owned by the test
 * into the tree, so that focus can be requested and checked directly.
 */
#include <gtest/gtest.h>

#include "ui/focus/focus.h"
#include "ui/focus/shortcuts.h"
#include "ui/input/input_hub.h"
#include "ui/tester.h"
#include "ui/ui.h"

namespace {

// The fixed height and width give the node a non-empty rect, without which Tab and the arrows
// would pass it by.
ui::Ref field(ui::FocusNode& node, double w = 100) {
  return ui::Focus({.node = &node}, ui::Sized({.width = w, .height = 30}, ui::ColoredBox(ui::Color(0xff000000))));
}

std::string focused(ui::Tester& t) {
  ui::FocusNode* p = t.stage().input().focus().primaryFocus();
  return p ? p->debugLabel : "none";
}

TEST(Focus, TabWalksAFormInOrderSkippingWhatRefusesFocus) {
  // Declared before the Tester, so the nodes are destroyed after the tree that points to them.
  ui::FocusNode name({.debugLabel = "name"}), mail({.debugLabel = "mail"}),
      hint({.debugLabel = "hint", .skipTraversal = true}), off({.debugLabel = "off", .canRequestFocus = false}),
      send({.debugLabel = "send"});
  ui::Tester t({.size = {400, 400}});
  t.mount(ui::Column({field(name), field(mail), field(hint), field(off), field(send)}));
  EXPECT_EQ(focused(t), "none");
  std::vector<std::string> seen;
  // Three stops and four presses: the last one shows the wrap back to the first.
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(t.sendKey("Tab"));
    seen.push_back(focused(t));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"name", "mail", "send", "name"}));
  // Backwards from the first stop wraps to the last.
  t.sendKey("ISO_Left_Tab", {.shift = true});
  EXPECT_EQ(focused(t), "send");
  EXPECT_EQ(t.stage().input().focus().highlightMode(), ui::FocusHighlightMode::keyboard);
  // Skipped nodes still take focus when asked; refusing ones never do.
  hint.requestFocus();
  EXPECT_EQ(focused(t), "hint");
  off.requestFocus();
  EXPECT_EQ(focused(t), "hint");
  // Clears the focus outright; it does not fall back to the node that had it before.
  hint.unfocus();
  EXPECT_EQ(focused(t), "none");
  EXPECT_FALSE(hint.hasFocus());
  t.tapAt({5, 5});
  EXPECT_EQ(t.stage().input().focus().highlightMode(), ui::FocusHighlightMode::pointer);
}

TEST(Focus, ArrowsMoveByPositionAndStopAtAScopeEdgeWhenAsked) {
  // The same layout runs with both edge settings; only the last move, out of the scope, should
  // differ.
  for (ui::TraversalEdge edge : {ui::TraversalEdge::stop, ui::TraversalEdge::leave}) {
    ui::FocusNode a({.debugLabel = "a"}), b({.debugLabel = "b"}), below({.debugLabel = "below"}),
        outside({.debugLabel = "outside"});
    ui::Tester t({.size = {600, 400}});
    t.mount(ui::Align({.alignment = ui::Alignment::topLeft},
                      ui::Row({ui::FocusScope({.edge = edge}, ui::Column({ui::Row({field(a), ui::Gap(10), field(b)}),
                                                                          ui::Gap(10), field(below)})),
                               ui::Gap(20), field(outside)})));
    a.requestFocus();
    t.sendKey("Right");
    EXPECT_EQ(focused(t), "b");
    t.sendKey("Down");
    EXPECT_EQ(focused(t), "below");
    t.sendKey("Up");
    EXPECT_EQ(focused(t), "a");  // in line with "below", nearer than b
    b.requestFocus();
    // Nothing inside the scope lies to the right of b. With stop the search ends there and the key
    // counts as not handled; with leave it widens to the enclosing scope and finds the outside
    // field.
    const bool moved = t.sendKey("Right");
    EXPECT_EQ(focused(t), edge == ui::TraversalEdge::stop ? "b" : "outside");
    EXPECT_EQ(moved, edge == ui::TraversalEdge::leave);
  }
}

TEST(Focus, AutofocusAndFocusChangeCallbacks) {
  std::vector<bool> changes;
  ui::FocusNode other({.debugLabel = "other"});
  ui::Tester t;
  t.mount(ui::Column(
      {ui::Focus({.autofocus = true, .debugLabel = "auto", .onFocusChange = [&](bool f) { changes.push_back(f); }},
                 ui::Sized({.width = 10, .height = 10})),
       field(other)}));
  // Autofocus is requested in a callback after the frame, so a frame has to pass first.
  t.pump();
  EXPECT_EQ(focused(t), "auto");
  other.requestFocus();
  // No pump in between: focus callbacks run within requestFocus itself.
  EXPECT_EQ(changes, (std::vector<bool>{true, false}));
  // A focused node that leaves the tree takes the focus with it.
  t.mount(ui::Sized({.width = 1, .height = 1}));
  EXPECT_EQ(focused(t), "none");
  EXPECT_FALSE(other.hasFocus());
}

// Carries a name, so the log shows which map produced the intent, while the shared type lets both
// Actions compete for it.
struct Go : ui::Intent {
  explicit Go(std::string where) : where(std::move(where)) {}
  std::string where;
};

TEST(Focus, KeyPreviewsRunOutermostFirstBeforeTheFocusedNode) {
  std::vector<std::string> seen;
  ui::FocusNode inner({.debugLabel = "field", .onKey = [&](const ui::KeyEvent& e) {
                         seen.push_back("field " + e.key);
                         return ui::KeyResult::handled;
                       }});
  auto preview = [&](std::string who, std::string takes) {
    return [&seen, who, takes](const ui::KeyEvent& e) {
      // Ignores releases, so the log holds presses only.
      if (!e.down) return ui::KeyResult::ignored;
      seen.push_back(who + " " + e.key);
      return e.key == takes ? ui::KeyResult::handled : ui::KeyResult::ignored;
    };
  };
  ui::Tester t({.size = {400, 400}});
  t.mount(ui::Focus({.skipTraversal = true, .onKeyPreview = preview("outer", "Escape")},
                    ui::Focus({.skipTraversal = true, .onKeyPreview = preview("wrapper", "Return")}, field(inner))));
  inner.requestFocus();
  t.pump();
  t.sendKeyDown("Return");
  t.sendKeyDown("a");
  t.sendKeyDown("Escape");
  // Return passes outer and is taken by wrapper, so the field never sees it. The letter passes
  // both and reaches the field. Escape ends at outer.
  EXPECT_EQ(seen, (std::vector<std::string>{"outer Return", "wrapper Return", "outer a", "wrapper a", "field a",
                                            "outer Escape"}));
}

TEST(Shortcuts, NearestMapAndNearestEnabledActionWin) {
  std::vector<std::string> ran;
  bool innerEnabled = true;
  ui::FocusNode inside({.debugLabel = "inside"});
  ui::Tester t;
  ui::Ref innerPart = ui::Shortcuts({{ui::Activator::of("Escape"), ui::intent<Go>("inner-escape")},
                                     {ui::Activator::of("f", {.control = true}), ui::intent<Go>("inner-search")}},
                                    ui::Actions({ui::action<Go>([&](const Go& g) { ran.push_back(g.where); },
                                                                [&](const Go&) { return innerEnabled; })},
                                                field(inside)));
  t.mount(
      ui::Shortcuts({{ui::Activator::of("Escape"), ui::intent<Go>("outer-escape")},
                     {ui::Activator::of("F5"), ui::intent<Go>("outer-refresh")},
                     {ui::Activator::of("comma", {.control = true}), ui::intent<Go>("outer-settings")},
                     {ui::Activator::typed("?"), ui::intent<Go>("outer-help")}},
                    ui::Actions({ui::action<Go>([&](const Go& g) { ran.push_back("outer:" + g.where); })}, innerPart)));
  // Nothing focused: the app-wide map still hears keys.
  EXPECT_TRUE(t.sendKey("F5"));
  inside.requestFocus();
  EXPECT_TRUE(t.sendKey("Escape"));
  EXPECT_TRUE(t.sendKey("F5"));
  EXPECT_TRUE(t.sendKey("comma", {.control = true}));
  EXPECT_FALSE(t.sendKey("comma"));  // modifiers must match exactly
  // A typed activator compares the text and does not look at Shift, which many layouts need for
  // this character.
  EXPECT_TRUE(t.sendKey("question", {.shift = true}));
  // With the inner action disabled the inner map's intent goes to the outer action.
  innerEnabled = false;
  EXPECT_TRUE(t.sendKey("f", {.control = true}));
  // The outer map's intents run the inner action: the nearest enabled one from the focus.
  EXPECT_EQ(ran, (std::vector<std::string>{"outer-refresh", "inner-escape", "outer-refresh", "outer-settings",
                                           "outer-help", "outer:inner-search"}));
}

TEST(Shortcuts, RepeatsOnlyWhereAllowed) {
  int seeks = 0, plays = 0;
  struct Seek : ui::Intent {};
  struct Play : ui::Intent {};
  ui::Tester t;
  // No focus node lies below the map, so the action is looked up from the first leaf element under
  // it, which sits below Actions.
  t.mount(ui::Shortcuts(
      {{ui::Activator::of("Right"), ui::intent<Seek>()}, {ui::Activator::of("space", {}, false), ui::intent<Play>()}},
      ui::Actions({ui::action<Seek>([&](const Seek&) { ++seeks; }), ui::action<Play>([&](const Play&) { ++plays; })},
                  ui::Sized({.width = 10, .height = 10}))));
  t.sendKeyDown("Right");
  t.sendKeyDown("Right", {}, true);
  t.sendKeyDown("Right", {}, true);
  t.sendKeyUp("Right");
  t.sendKeyDown("space");
  // The activator bars repeats, so the map lets the key go by and nothing else claims it.
  EXPECT_FALSE(t.sendKeyDown("space", {}, true));
  // One press and two repeats.
  EXPECT_EQ(seeks, 3);
  EXPECT_EQ(plays, 1);
}

}  // namespace

namespace {

TEST(Focus, AScopeAskedForFocusGivesItBackWhereItWasThroughTheScopesInside) {
  ui::FocusScopeNode outer({.debugLabel = "outer"}), inner({.debugLabel = "inner"});
  ui::FocusNode a({.debugLabel = "a"}), b({.debugLabel = "b"}), elsewhere({.debugLabel = "elsewhere"});
  ui::Tester t({.size = {400, 400}});
  t.mount(
      ui::Column({ui::FocusScope({.node = &outer}, ui::FocusScope({.node = &inner}, ui::Column({field(a), field(b)}))),
                  field(elsewhere)}));
  b.requestFocus();
  // Moving away leaves the memories in place: inner still holds b and outer still holds inner.
  elsewhere.requestFocus();
  // Follows outer to inner to b. Stopping one level down would leave the inner scope itself
  // focused.
  outer.requestFocus();
  EXPECT_EQ(focused(t), "b");
}

}  // namespace
