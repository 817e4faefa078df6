// Process-wide key handlers see every key before the focus tree.
#include "ui/input/key_handlers.h"

#include <gtest/gtest.h>

#include "ui/focus/focus.h"
#include "ui/input/input_hub.h"
#include "ui/tester.h"
#include "ui/ui.h"

namespace {

// A client that ignores its input. The test needs only its presence, which is what InputHub passes
// on as the typing flag.
struct NoText : ui::TextInputClient {
  void imPreedit(const std::string&, int) override {}
  void imCommit(const std::string&) override {}
  void replaceAll(const std::string&) override {}
  std::optional<ui::Rect> caretRect() const override { return std::nullopt; }
};

TEST(GlobalKeys, SeeDownRepeatAndUpFirstAndKnowWhenATextFieldHasTheFocus) {
  std::vector<std::string> tree, global;
  ui::FocusNode node({.debugLabel = "node", .onKey = [&](const ui::KeyEvent& e) {
                        tree.push_back(e.key);
                        return ui::KeyResult::handled;
                      }});
  ui::Tester t({.size = {200, 200}});
  t.mount(ui::Focus({.node = &node}, ui::Sized({.width = 50, .height = 50}, ui::ColoredBox(ui::Color(0xff000000)))));
  node.requestFocus();
  t.pump();
  // Records each key with its state, then takes t and T, so only other keys may go on to the
  // focused node.
  base::Subscription keys = ui::addGlobalKeyHandler([&](const ui::KeyEvent& e, bool typing) {
    global.push_back(std::string(e.down ? (e.repeat ? "repeat " : "down ") : "up ") + e.key +
                     (e.modifiers.shift ? "+shift" : "") + (typing ? " typing" : ""));
    return e.key == "t" || e.key == "T";
  });
  t.sendKeyDown("t");
  t.sendKeyDown("t", {}, true);
  t.sendKeyUp("t");
  t.sendKey("T", {.shift = true});
  t.sendKey("y");
  EXPECT_EQ(global,
            (std::vector<std::string>{"down t", "repeat t", "up t", "down T+shift", "up T+shift", "down y", "up y"}));
  // The two entries are the down and the up of y; the global handler ended every t and T before
  // the tree.
  EXPECT_EQ(tree, (std::vector<std::string>{"y", "y"}));

  NoText field;
  // Any client that is set makes the flag true; the focused node is still the plain one from
  // above.
  t.stage().input().setTextInputClient(&field);
  global.clear();
  t.sendKeyDown("t");
  EXPECT_EQ(global, std::vector<std::string>{"down t typing"});
  t.stage().input().clearTextInputClient(&field);

  // Dropping the subscription removes the handler, so the same t that it used to take now reaches
  // the node.
  keys.reset();
  tree.clear();
  t.sendKeyDown("t");
  EXPECT_EQ(tree, std::vector<std::string>{"t"});
}

}  // namespace
