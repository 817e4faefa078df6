#include <gtest/gtest.h>

#include <cctype>

#include "ui/editing/text_field.h"
#include "ui/editing/text_input_filter.h"
#include "ui/input/input_hub.h"
#include "ui/tester.h"
#include "ui/ui.h"

namespace {

class FakeClipboard : public ui::Clipboard {
 public:
  void setText(const std::string& t) override { text = t; }
  void requestText(std::function<void(std::optional<std::string>)> done) override { done(text); }
  std::optional<std::string> text;
};

struct Fixture {
  ui::TextEditingController c;
  std::vector<std::string> submitted;
  int textChanges = 0, selectionChanges = 0;
  base::Subscription a = c.textChanges().listen([this] { ++textChanges; });
  base::Subscription b = c.selectionChanges().listen([this] { ++selectionChanges; });
  ui::Tester t{{.size = {400, 300}}};
  FakeClipboard clip;
  Fixture() { ui::setClipboardForTesting(&clip); }
  ~Fixture() { ui::setClipboardForTesting(nullptr); }
  void mount(ui::TextFieldOptions o) {
    o.controller = &c;
    o.onSubmitted = [this](const std::string& s) { submitted.push_back(s); };
    t.mount(ui::Align({.alignment = ui::Alignment::topLeft},
                      ui::Sized({.width = 300}, ui::Keyed("field", ui::TextField(std::move(o))))));
  }
  void type(const std::string& s) {
    for (char ch : s) t.sendKey(ch == ' ' ? "space" : std::string(1, ch));
  }
};

TEST(TextField, TypingSelectionClipboardAndUndo) {
  Fixture f;
  f.mount({.hint = "Search"});
  f.t.tap(ui::find::byKey("field"));
  EXPECT_TRUE(f.t.stage().input().focus().textFieldHasFocus());
  f.type("hello world");
  EXPECT_EQ(f.c.text(), "hello world");
  // Shift+Ctrl+Left selects the last word; selection changes alone do not report text changes.
  const int textBefore = f.textChanges;
  f.t.sendKey("Left", {.shift = true, .control = true});
  EXPECT_EQ(f.c.selectedText(), "world");
  EXPECT_EQ(f.textChanges, textBefore);
  f.t.sendKey("c", {.control = true});
  EXPECT_EQ(f.clip.text, "world");
  f.clip.text = "there";
  f.t.sendKey("v", {.control = true});
  EXPECT_EQ(f.c.text(), "hello there");
  f.t.sendKey("BackSpace", {.control = true});
  EXPECT_EQ(f.c.text(), "hello ");
  f.t.sendKey("Home");
  f.t.sendKey("Delete");
  EXPECT_EQ(f.c.text(), "ello ");
  f.t.sendKey("End", {.shift = true});
  f.t.sendKey("x", {.control = true});
  EXPECT_EQ(f.c.text(), "");
  EXPECT_EQ(f.clip.text, "ello ");
  // Undo walks back through the edits; a run of typing is one step.
  f.t.sendKey("z", {.control = true});
  EXPECT_EQ(f.c.text(), "ello ");
  f.t.sendKey("z", {.control = true});
  f.t.sendKey("z", {.control = true});
  f.t.sendKey("z", {.control = true});
  EXPECT_EQ(f.c.text(), "hello world");
  f.t.sendKey("z", {.control = true});
  EXPECT_EQ(f.c.text(), "");
  f.t.sendKey("z", {.shift = true, .control = true});
  EXPECT_EQ(f.c.text(), "hello world");
  f.t.sendKey("a", {.control = true});
  EXPECT_EQ(f.c.selectedText(), "hello world");
  f.t.sendKey("Return");
  EXPECT_EQ(f.submitted, std::vector<std::string>{"hello world"});
}

TEST(TextField, CompositionHoldsEnterUntilCommitted) {
  Fixture f;
  f.mount({.action = ui::TextInputAction::send});
  f.t.enterText(ui::find::byKey("field"), "hi ");
  EXPECT_EQ(f.c.text(), "hi ");
  f.t.imPreedit("ni");
  EXPECT_TRUE(f.c.composing());
  EXPECT_EQ(f.c.text(), "hi ");  // the composition is not text yet
  EXPECT_TRUE(f.t.sendKey("Return"));
  EXPECT_TRUE(f.submitted.empty());
  f.t.imCommit("\u4f60");
  EXPECT_FALSE(f.c.composing());
  EXPECT_EQ(f.c.text(), "hi \u4f60");
  f.t.sendKey("Return");
  EXPECT_EQ(f.submitted, std::vector<std::string>{"hi \u4f60"});
  // A closed composition without a commit leaves the text as it was.
  f.t.imPreedit("x");
  f.t.imPreedit("");
  EXPECT_FALSE(f.c.composing());
  EXPECT_EQ(f.c.text(), "hi \u4f60");
}

TEST(TextField, MouseSelectionMaxLengthAndGrowingLines) {
  Fixture f;
  f.mount({.maxLength = 8, .minLines = 1, .maxLines = 3, .action = ui::TextInputAction::newline});
  f.t.enterText(ui::find::byKey("field"), "one two three");
  EXPECT_EQ(f.c.text(), "one two ");  // 8 characters at most
  const ui::Rect r = f.t.rect(ui::find::byKey("field"));
  // A double click selects the word under the pointer; a click puts the caret there.
  f.t.tapAt({r.x + 2, r.y + r.height / 2});
  f.t.pump(50);
  f.t.tapAt({r.x + 2, r.y + r.height / 2});
  f.t.pump(400);
  EXPECT_EQ(f.c.selectedText(), "one");
  f.t.tapAt({r.x + 1, r.y + r.height / 2});
  f.t.pump(400);
  EXPECT_EQ(f.c.selection(), ui::TextSelection::collapsed(0));
  // Dragging selects.
  f.t.dragFrom({r.x + 1, r.y + r.height / 2}, {280, 0}, ui::PointerDevice::mouse, 5, 16);
  EXPECT_EQ(f.c.selectedText(), "one two ");
  // Grows with its lines up to three.
  const double oneLine = r.height;
  f.c.setText("a");
  f.t.sendKey("Return");
  f.t.sendKey("b");
  f.t.pump();
  EXPECT_EQ(f.c.text(), "a\nb");
  EXPECT_NEAR(f.t.rect(ui::find::byKey("field")).height, 2 * oneLine, 0.5);
  f.c.setText("1\n2\n3\n4\n5");
  f.t.pump();
  EXPECT_NEAR(f.t.rect(ui::find::byKey("field")).height, 3 * oneLine, 0.5);
}

TEST(TextField, AnInputFilterSiftsTypedAndPastedTextBeforeTheLengthLimit) {
  Fixture f;
  f.mount({.maxLength = 6, .filters = {ui::allowOnly([](char32_t ch) { return ch >= '0' && ch <= '9'; })}});
  f.t.tap(ui::find::byKey("field"));
  f.type("1a2");
  EXPECT_EQ(f.c.text(), "12");
  f.clip.text = "3-4 5x67 89";
  f.t.sendKey("v", {.control = true});
  EXPECT_EQ(f.c.text(), "123456");
}

TEST(TextField, ObscuredTextIsNeverCopied) {
  Fixture f;
  f.mount({.obscure = true});
  f.t.enterText(ui::find::byKey("field"), "secret");
  f.t.sendKey("a", {.control = true});
  f.t.sendKey("c", {.control = true});
  EXPECT_FALSE(f.clip.text.has_value());
  // A click past the bullets puts the caret at the end of the real text.
  const ui::Rect r = f.t.rect(ui::find::byKey("field"));
  f.t.pump(400);  // not a double click with the tap that focused it
  f.t.tapAt({r.right() - 2, r.y + r.height / 2});
  EXPECT_EQ(f.c.selection(), ui::TextSelection::collapsed(6));
  f.t.sendKey("BackSpace");
  EXPECT_EQ(f.c.text(), "secre");
}

TEST(TextField, TappingBackIntoAFieldRightAfterAnotherTakesTheFocus) {
  // Quick taps: the second tap on the first field is a double tap on it.
  ui::TextEditingController first, second;
  ui::Tester t{{.size = {400, 300}}};
  t.mount(ui::Column({}, {ui::Keyed("first", ui::Sized({.width = 300}, ui::TextField({.controller = &first}))),
                          ui::Keyed("second", ui::Sized({.width = 300}, ui::TextField({.controller = &second})))}));
  t.enterText(ui::find::byKey("first"), "a");
  t.enterText(ui::find::byKey("second"), "b");
  t.enterText(ui::find::byKey("first"), "c");
  EXPECT_EQ(first.text(), "c");
  EXPECT_EQ(second.text(), "b");
}

// A code field: letters and digits, upper case, six at most.
std::vector<ui::TextInputFilter> codeFilters() {
  return {ui::allowOnly([](char32_t c) { return c < 128 && std::isalnum(int(c)); }), ui::upperCase(),
          ui::lengthLimit(6)};
}

TEST(TextField, FiltersRunInOrderOnTypingPastingAndReaders) {
  Fixture f;
  f.mount({.filters = codeFilters()});
  f.t.tap(ui::find::byKey("field"));
  for (const char* k : {"a", "b", "minus", "c", "space", "2", "3", "4"}) f.t.sendKey(k);
  EXPECT_EQ(f.c.text(), "ABC234");
  f.t.sendKey("5");  // full: refused
  EXPECT_EQ(f.c.text(), "ABC234");
  // Typing inside the text keeps the caret after what was typed, upper-cased.
  f.c.setText("ab");
  f.t.sendKey("Left");
  f.t.sendKey("x");
  EXPECT_EQ(f.c.text(), "AXB");
  EXPECT_EQ(f.c.selection(), ui::TextSelection::collapsed(2));
  f.t.sendKey("z", {.control = true});
  EXPECT_EQ(f.c.text(), "ab");
  // Pasting into an empty field is filtered, then cut to six.
  f.c.setText("");
  f.clip.text = "abc-2345";
  f.t.sendKey("v", {.control = true});
  EXPECT_EQ(f.c.text(), "ABC234");
  // What a reader (or the input method) sets passes the same filters.
  f.t.stage().input().replaceText("x y-z\u00e9");
  f.t.pump();
  EXPECT_EQ(f.c.text(), "XYZ");
}

TEST(TextInputFilter, SelectionFollowsTheCharactersItWasBetween) {
  const ui::TextValue before{"", {}};
  // "a-b|-c" with the caret after b, and a selection over "-c".
  ui::TextValue v = ui::applyFilters(codeFilters(), before, {"a-b-c", {3, 3}});
  EXPECT_EQ(v, (ui::TextValue{"ABC", {2, 2}}));
  v = ui::applyFilters(codeFilters(), before, {"a-b-c", {3, 5}});
  EXPECT_EQ(v, (ui::TextValue{"ABC", {2, 3}}));
  // Upper-casing may lengthen a character; the caret stays after it.
  v = ui::upperCase()(before, {"\u00df!", {2, 2}});
  EXPECT_EQ(v, (ui::TextValue{"SS!", {2, 2}}));
  // A value over the limit is cut, unless the text was already full.
  EXPECT_EQ(ui::lengthLimit(3)({"ab", {}}, {"abcd", {4, 4}}), (ui::TextValue{"abc", {3, 3}}));
  EXPECT_EQ(ui::lengthLimit(3)({"abc", {1, 1}}, {"abxc", {2, 2}}), (ui::TextValue{"abc", {1, 1}}));
}

TEST(SelectableText, SelectsAndCopiesButNeverEdits) {
  Fixture f;
  f.t.mount(ui::Keyed("text", ui::SelectableText("read only words")));
  f.t.tap(ui::find::byKey("text"));
  EXPECT_FALSE(f.t.stage().input().focus().textFieldHasFocus());
  f.t.sendKey("a", {.control = true});
  f.t.sendKey("c", {.control = true});
  EXPECT_EQ(f.clip.text, "read only words");
  EXPECT_FALSE(f.t.sendKey("x"));
  EXPECT_FALSE(f.t.stage().input().textInputClient());
}

}  // namespace

namespace {

// The columns where a row band of the frame has light ink: [first, last], or {-1, -1}.
std::pair<int, int> inkColumns(ui::Tester& t, const ui::Rect& r) {
  int first = -1, last = -1;
  for (int x = int(r.x); x < int(r.right()); ++x)
    for (int y = int(r.y); y < int(r.bottom()); ++y)
      if (t.pixel(x, y).red() > 128) {
        if (first < 0) first = x;
        last = x;
        break;
      }
  return {first, last};
}

}  // namespace

// A short line lies at the field's start, centre or end (its hint too), and a tap on it finds
// the characters where they are drawn.
TEST(TextField, TextLiesAtTheStartCentreOrEndOfTheField) {
  struct Case {
    ui::TextAlign align;
    double inkCentre;  // where the middle of "WWW" stands in a 300-wide field
  };
  for (const Case& k : {Case{ui::TextAlign::start, 0}, Case{ui::TextAlign::center, 150}, Case{ui::TextAlign::end, 300}}) {
    SCOPED_TRACE(int(k.align));
    ui::TextEditingController c;
    ui::Tester t({.size = {400, 100}});
    auto field = [&](bool focus) {
      return ui::ColoredBox(ui::Color(0xFF000000),
                            ui::Align({.alignment = ui::Alignment::topLeft},
                                      ui::Sized({.width = 300}, ui::Keyed("field", ui::TextField({
                                                                                       .controller = &c,
                                                                                       .hint = "WWW",
                                                                                       .style = {.size = 20, .color = ui::Color(0xFFFFFFFF)},
                                                                                       .hintStyle = {.color = ui::Color(0xFFFFFFFF)},
                                                                                       .align = k.align,
                                                                                       .autofocus = focus,
                                                                                       .caretColor = ui::Color(0xFF000000),
                                                                                   })))));
    };
    t.mount(field(false));
    t.pump();
    const ui::Rect r = t.rect(ui::find::byKey("field"));
    const auto [hintFirst, hintLast] = inkColumns(t, r);
    c.setText("WWW");
    t.pump();
    const auto [first, last] = inkColumns(t, r);
    ASSERT_GE(first, 0);
    const double width = last - first;
    EXPECT_GT(width, 20);
    // The ink spans the text's width, less the letters' bearings and the caret's room.
    const double want = std::clamp(k.inkCentre, width / 2 + 1, 300 - width / 2 - 3);
    EXPECT_NEAR((first + last) / 2.0, want, 4);
    EXPECT_NEAR(hintFirst, first, 1);  // the hint lies where the text will
    EXPECT_NEAR(hintLast, last, 1);
    // A tap just right of the first letter's middle puts the caret after it.
    t.mount(field(true));
    t.pump();
    t.tapAt({first + width / 6 + 2, r.y + r.height / 2});
    t.pump(400);
    EXPECT_EQ(c.selection(), ui::TextSelection::collapsed(1));
  }
}
