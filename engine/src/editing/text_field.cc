/*
 * Builds the editable text field and the read-only selectable text. A state object turns keys,
 * pointer gestures and input method calls into edits on a TextEditingController; the controller's
 * notifications call setState, and build derives new display props for a render object that lays
 * out and paints them with Pango. Byte offsets come in two kinds, model and shown, which part ways
 * when the text is obscured or a composition is open. The render object deals in shown offsets,
 * the controller in model ones, and toShown and toModel convert between them.
 */
#include "ui/editing/text_field.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

#include "ui/element.h"
#include "ui/gestures/gesture_detector.h"
#include "ui/input/input_hub.h"
#include "ui/media.h"
#include "ui/render_view.h"
#include "ui/semantics.h"
#include "ui/stage.h"

namespace ui {

namespace {

// Takes 3 bytes in UTF-8, so shown offsets in an obscured field advance by 3 for each character.
constexpr const char* kBullet = "\u2022";

// ---- the render object: paints text, selection and caret; maps points to text offsets

struct EditableProps {
  std::string text;  // as shown (bullets, composition)
  bool showingHint = false;
  TextStyle style;
  int caret = -1;  // shown offset, -1 when not focused
  int selStart = 0, selEnd = 0;
  int compStart = 0, compEnd = 0;  // underlined composition
  int minLines = 1;
  std::optional<int> maxLines = 1;
  Color caretColor, selectionColor;
  double textScale = 1;
  TextAlign align = TextAlign::start;
  bool operator==(const EditableProps&) const = default;
};

class RenderEditable final : public RenderBox {
 public:
  using Props = EditableProps;
  explicit RenderEditable(const Props& p) : _p(p) {}
  void setProps(const Props& p) {
    if (p == _p) return;
    // Only these props can change the paragraph or the box size. A new caret, selection or colour
    // just repaints, and since no layout follows, the scroll offset has to be brought up to date
    // here.
    const bool relayout = p.text != _p.text || !(p.style == _p.style) || p.minLines != _p.minLines ||
                          p.maxLines != _p.maxLines || p.textScale != _p.textScale || p.align != _p.align;
    _p = p;
    if (relayout) {
      markNeedsLayout();
    } else {
      keepCaretVisible();
      markNeedsPaint();
    }
  }

  // No maxLines means no limit, which counts as multiline.
  bool multiline() const { return !_p.maxLines || *_p.maxLines > 1; }

  void performLayout() override {
    TextOptions o{.style = _p.style, .align = _p.align, .softWrap = multiline()};
    // A space stands in for empty text, so there is still a line to measure and a caret position
    // to ask for.
    _para = std::make_unique<Paragraph>(TextSpan{_p.text.empty() ? " " : _p.text, _p.style}, o, _p.textScale);
    // The line height comes from a fixed sample and not from the text, so the box height does not
    // depend on which glyphs the text holds.
    auto probe = std::make_unique<Paragraph>(TextSpan{"Ag", _p.style}, TextOptions{.style = _p.style}, _p.textScale);
    probe->layout(kInfinity);
    _lineHeight = probe->size().height;
    const double width = constraints().hasBoundedWidth() ? constraints().maxWidth : 0;
    _para->layout(multiline() && width > 0 ? width : kInfinity);
    const int lines = std::max(1, _para->lineCount());
    // The box grows with the text between the two limits: with a minimum of 2 and a maximum of 4,
    // 1 line gives 2, 3 give 3 and 9 give 4. The maximum is applied last, so it wins if the two
    // conflict.
    int shown = std::max(_p.minLines, lines);
    if (_p.maxLines) shown = std::min(shown, *_p.maxLines);
    // Without a bounded width the box fits the text, plus 2 pixels for a caret at its end.
    const double w = width > 0 ? width : _para->size().width + 2;
    setSize(constraints().constrain({w, shown * _lineHeight}));
    // Lines that wrap are placed by Pango at the width; a single line is laid out unbounded (it
    // scrolls sideways), so a short one is moved along the box here. The caret's 2 pixels count.
    _alignX = 0;
    if (!multiline()) {
      // In a box 200 wide, text 98 wide leaves room of 100, so centred text shifts by 50. Text too
      // wide for the box keeps a shift of 0 and scrolls instead.
      const double room = size().width - (_para->size().width + 2);
      if (room > 0) _alignX = room * alignFactor(_p.align);
    }
    keepCaretVisible();
  }

  void paint(PaintContext& cx, Offset offset) override {
    if (!_para) return;
    cairo_t* cr = cx.cr();
    cairo_save(cr);
    // Text scrolled out of the box must not paint over its neighbours.
    cairo_rectangle(cr, offset.x, offset.y, size().width, size().height);
    cairo_clip(cr);
    // Maps text coordinates to the canvas: the scroll is taken off and the alignment shift added.
    // offsetAt applies the reverse, so the two must change together.
    const Offset origin{offset.x - _scroll.x + _alignX, offset.y - _scroll.y};
    PangoLayout* layout = _para->pangoLayout();
    if (!_p.showingHint && _p.selEnd > _p.selStart) {
      cairo_set_source_rgba(cr, _p.selectionColor.red() / 255.0, _p.selectionColor.green() / 255.0,
                            _p.selectionColor.blue() / 255.0, _p.selectionColor.opacity());
      PangoLayoutIter* it = pango_layout_get_iter(layout);
      do {
        PangoLayoutLine* line = pango_layout_iter_get_line_readonly(it);
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(it, nullptr, &logical);
        int* ranges = nullptr;
        int n = 0;
        // Where writing directions mix, one selection can cover several separate stretches of a
        // line, so Pango returns a list of start and end pairs, which the caller must free.
        pango_layout_line_get_x_ranges(line, _p.selStart, _p.selEnd, &ranges, &n);
        for (int i = 0; i < n; ++i) {
          const double x0 = double(ranges[2 * i]) / PANGO_SCALE, x1 = double(ranges[2 * i + 1]) / PANGO_SCALE;
          cairo_rectangle(cr, origin.x + x0, origin.y + double(logical.y) / PANGO_SCALE, x1 - x0,
                          double(logical.height) / PANGO_SCALE);
        }
        g_free(ranges);
      } while (pango_layout_iter_next_line(it));
      pango_layout_iter_free(it);
      cairo_fill(cr);
    }
    // Drawn after the selection so that the highlight lies behind the glyphs.
    _para->paint(cr, origin);
    if (!_p.showingHint && _p.compEnd > _p.compStart) {
      const Rect a = caretRect(_p.compStart), b = caretRect(_p.compEnd);
      cairo_set_source_rgba(cr, 0.5, 0.5, 0.5, 1);
      cairo_rectangle(cr, origin.x + a.x, origin.y + a.bottom() - 1, b.x - a.x, 1);
      cairo_fill(cr);
    }
    if (_p.caret >= 0) {
      // In a centred single-line field 102 wide, the caret over a hint stands at 50. The alignment
      // shift is subtracted below because origin already includes it for the hint text.
      const Rect c = caretRect(_p.showingHint ? 0 : _p.caret);
      // Over a hint the caret stands where the first character will.
      const double x = _p.showingHint && !multiline() ? (size().width - 2) * alignFactor(_p.align) - _alignX : c.x;
      cairo_set_source_rgba(cr, _p.caretColor.red() / 255.0, _p.caretColor.green() / 255.0,
                            _p.caretColor.blue() / 255.0, _p.caretColor.opacity());
      cairo_rectangle(cr, origin.x + x, origin.y + c.y, 2, c.height);
      cairo_fill(cr);
    }
    cairo_restore(cr);
  }
  // The blank area beside or below the text takes taps too.
  bool hitTestSelf(Offset) override { return true; }

  // The shown offset nearest a local point.
  int offsetAt(Offset local) const {
    if (!_para || _p.showingHint) return 0;
    int index = 0, trailing = 0;
    // Adds back the scroll and removes the alignment shift to get text coordinates, then scales to
    // Pango units.
    pango_layout_xy_to_index(_para->pangoLayout(), int((local.x + _scroll.x - _alignX) * PANGO_SCALE),
                             int((local.y + _scroll.y) * PANGO_SCALE), &index, &trailing);
    const char* s = _p.text.c_str();
    const char* p = s + std::min<std::size_t>(std::size_t(index), _p.text.size());
    // Pango gives the character that was hit, plus how many characters to step over when the point
    // lies in its trailing half. Stepping by characters keeps the result on a UTF-8 boundary.
    for (int i = 0; i < trailing && *p; ++i) p = g_utf8_next_char(p);
    return int(p - s);
  }
  // Local caret rectangle (text coordinates, before scrolling).
  Rect caretRect(int shown) const {
    if (!_para) return {};
    PangoRectangle strong;
    const int i = std::clamp(shown, 0, int(_p.text.size()));
    pango_layout_get_cursor_pos(_para->pangoLayout(), i, &strong, nullptr);
    return {double(strong.x) / PANGO_SCALE, double(strong.y) / PANGO_SCALE, 2, double(strong.height) / PANGO_SCALE};
  }
  // The position after scrolling and alignment, in global coordinates. Without focus the caret is
  // -1 and offset 0 is used.
  Rect caretRectOnScreen() const {
    Rect c = caretRect(std::max(0, _p.caret));
    Offset g = localToGlobal({c.x - _scroll.x + _alignX, c.y - _scroll.y});
    return {g.x, g.y, c.width, c.height};
  }
  int lineOf(int shown) const {
    int line = 0, x = 0;
    pango_layout_index_to_line_x(_para->pangoLayout(), std::clamp(shown, 0, int(_p.text.size())), false, &line, &x);
    return line;
  }
  // The shown offset one line up or down from shown, at the same x; -1 past the first or last line.
  int verticalMove(int shown, int lines) const {
    if (!_para) return -1;
    const Rect c = caretRect(shown);
    // Aims at the middle of the target line, so rounding at line edges does not matter. With
    // 20-pixel lines, a caret at y 20 moving up aims at 10, inside the first line; from the first
    // line it aims at -10 and gives -1.
    const double y = c.y + c.height / 2 + lines * _lineHeight;
    if (y < 0 || y > _para->size().height) return -1;
    // offsetAt expects a point in the box, so the scroll and shift it will undo are applied first.
    return offsetAt({c.x - _scroll.x + _alignX, y - _scroll.y});
  }

 private:
  // Scrolls no further than needed to show the caret, including its 2-pixel width: in a box 100
  // wide, a caret at 150 gives a scroll of 52. The final clamp pulls the view back after the text
  // has become shorter. Without focus the scroll stays where it was.
  void keepCaretVisible() {
    if (!_para || _p.caret < 0) return;
    const Rect c = caretRect(_p.caret);
    const Size s = size();
    if (c.x - _scroll.x > s.width - 2) _scroll.x = c.x - s.width + 2;
    if (c.x < _scroll.x) _scroll.x = c.x;
    if (c.bottom() - _scroll.y > s.height) _scroll.y = c.bottom() - s.height;
    if (c.y < _scroll.y) _scroll.y = c.y;
    const double maxX = std::max(0.0, _para->size().width + 2 - s.width);
    const double maxY = std::max(0.0, _para->size().height - s.height);
    _scroll.x = std::clamp(_scroll.x, 0.0, maxX);
    _scroll.y = std::clamp(_scroll.y, 0.0, maxY);
    if (!multiline()) _scroll.y = 0;
  }

  static double alignFactor(TextAlign a) {
    switch (a) {
      case TextAlign::center:
        return 0.5;
      case TextAlign::end:
      case TextAlign::right:
        return 1;
      default:
        return 0;
    }
  }

  Props _p;
  std::unique_ptr<Paragraph> _para;
  double _lineHeight = 16;
  double _alignX = 0;  // a short single line's shift along the box
  Offset _scroll;
};

// ---- the field

class TextFieldView final : public StatefulView {
 public:
  explicit TextFieldView(TextFieldOptions o) : o(std::move(o)) {}
  std::unique_ptr<StateBase> createState() const override;
  const TextFieldOptions o;
};

// Stays in place while its view is replaced, so options are read through view() when needed. It
// supplies its own controller and focus node where the options bring none.
class TextFieldState final : public State<TextFieldView>, public TextInputClient {
 public:
  void initState() override {
    takeController();
    if (!view().o.focusNode) _ownNode = std::make_unique<FocusNode>(FocusNodeOptions{.debugLabel = "TextField"});
    node().isTextInput = !view().o.readOnly;
    _focusSub = node().focusChanges().listen([this] { focusChanged(); });
  }
  void didUpdateView(const TextFieldView& old) override {
    if (old.o.controller != view().o.controller) takeController();
    node().isTextInput = !view().o.readOnly;
  }
  void dispose() override {
    // The hub was given a raw pointer to this object, so it has to be withdrawn before the state
    // goes away. The stage is null if build has not run.
    if (_stage) _stage->input().clearTextInputClient(this);
    _subs.clear();
    _focusSub = {};
  }

  Ref build(Context& cx) override {
    _stage = &cx.stage();
    const TextFieldOptions& o = view().o;
    const MediaData& media = MediaQuery::of(cx);
    EditableProps p = shownProps();
    p.style = defaultTextStyle().merge(o.style);
    p.minLines = std::max(1, o.minLines);
    p.maxLines = o.maxLines;
    p.caretColor = o.caretColor;
    p.selectionColor = o.selectionColor;
    p.textScale = media.textScaleFactor;
    p.align = o.align;
    if (p.showingHint) p.style = p.style.merge(o.hintStyle);
    const bool focused = node().hasFocus();
    // shownProps supplies a caret whether or not the field has focus; -1 hides it.
    if (!focused) p.caret = -1;
    // The key is how box() later finds the render object for hit tests and caret positions.
    Ref editable = Keyed(_key, make<RenderView<RenderEditable>>(p));
    GestureOptions g{.onTapDown =
                         [this](const TapDetails& d) {
                           // Shift-click extends the selection. The flag comes from the last key
                           // event this field received.
                           const bool extend = _shiftHeld;
                           node().requestFocus();
                           if (RenderEditable* b = box()) c().moveTo(toModel(b->offsetAt(d.local)), extend);
                           // Read after the move: a plain tap anchors a drag at the tapped place,
                           // a Shift-click at the old base, so dragging on extends the same
                           // selection.
                           _dragAnchor = c().selection().base;
                         },
                     .onDoubleTapDown =
                         [this](const TapDetails& d) {
                           // The first tap may have gone to another field in between.
                           node().requestFocus();
                           if (RenderEditable* b = box()) c().selectWordAt(toModel(b->offsetAt(d.local)));
                         },
                     .onDoubleTap = [] {},
                     .onPanUpdate =
                         [this](const DragUpdateDetails& d) {
                           if (RenderEditable* b = box()) {
                             c().setSelection({_dragAnchor, toModel(b->offsetAt(d.local))});
                           }
                         },
                     .behavior = HitBehavior::opaque};
    return Semantics(
        fieldSemantics(focused),
        Focus({.node = &node(), .autofocus = o.autofocus, .onKey = [this](const KeyEvent& e) { return onKey(e); }},
              MouseRegion({.cursor = MouseCursor::text}, GestureDetector(g, editable))));
  }

  // A reader sees the text as shown (bullets when obscured), offsets in characters.
  SemanticsOptions fieldSemantics(bool focused) {
    const std::string& t = c().text();
    // Accessibility offsets count characters and the model counts bytes: after "é", byte 2 is
    // character 1.
    auto chars = [&t](int byte) {
      return int(g_utf8_pointer_to_offset(t.data(), t.data() + std::clamp(byte, 0, int(t.size()))));
    };
    // Reads the text when called, not when built, because a reader may set the selection after the
    // text has changed.
    auto bytes = [this](int ch) {
      const std::string& now = c().text();
      const long n = TextEditingController::charCount(now);
      return int(g_utf8_offset_to_pointer(now.data(), std::clamp<long>(ch, 0, n)) - now.data());
    };
    SemanticsText text{.text = shownOf(t),
                       .selectionBase = chars(c().selection().base),
                       .selectionExtent = chars(c().selection().extent)};
    if (!view().o.readOnly) {
      text.setText = [this](const std::string& v) {
        // Without filters this goes through setText, which also drops the undo history; with
        // filters it becomes an edit that can be undone.
        if (view().o.filters.empty()) return c().setText(v);
        setFiltered({v, TextSelection::collapsed(int(v.size()))}, false);
      };
    }
    text.setSelection = [this, bytes](int base, int extent) { c().setSelection({bytes(base), bytes(extent)}); };
    // Read-only text (selectable text) is named by what it shows.
    std::string name = view().o.readOnly ? text.text : std::string();
    return {.label = std::move(name),
            .hint = view().o.hint,
            .role = SemanticsRole::textField,
            .flags = {.focused = focused, .focusable = true},
            .actions = {.focus = [this] { node().requestFocus(); }},
            .editable = std::move(text)};
  }

  // ---- TextInputClient
  void imPreedit(const std::string& text, int cursor) override {
    if (view().o.readOnly) return;
    if (text.empty()) {
      c().endComposing();
    } else {
      // The composition is shown at a single caret position, so selected text is removed first, as
      // ordinary typing would do.
      if (!c().selection().isCollapsed()) c().replaceSelection("");
      c().setComposing(text, cursor);
    }
  }
  void imCommit(const std::string& text) override {
    // Closed before the insert, so the committed text does not appear next to its own preedit.
    c().endComposing();
    if (view().o.readOnly) return;
    insert(text, true);
  }
  void replaceAll(const std::string& text) override {
    if (view().o.readOnly) return;
    c().endComposing();
    // Selecting everything and inserting sends the new text through the same filters and length
    // limit as other input.
    c().selectAll();
    insert(text, false);
  }
  std::optional<Rect> caretRect() const override {
    if (RenderEditable* b = box()) return b->caretRectOnScreen();
    return std::nullopt;
  }

 private:
  TextEditingController& c() { return *_c; }
  FocusNode& node() { return view().o.focusNode ? *view().o.focusNode : *_ownNode; }
  // Gives null when the key has no element or its first render box is of another type, so callers
  // check it.
  RenderEditable* box() const {
    Element* e = _key.currentElement();
    return e ? dynamic_cast<RenderEditable*>(firstRenderBox(*e)) : nullptr;
  }

  void takeController() {
    // Subscriptions are released before the controller changes, so the old one stops reporting
    // here and an own controller is not destroyed while still listened to.
    _subs.clear();
    if (view().o.controller) {
      _c = view().o.controller;
      _own.reset();
    } else {
      if (!_own) _own = std::make_unique<TextEditingController>();
      _c = _own.get();
    }
    _subs.push_back(_c->textChanges().listen([this] {
      setState();
      // The callback is copied first, so it stays alive even if calling it leads to this view
      // being replaced.
      if (auto fn = view().o.onChanged) fn(_c->text());
    }));
    _subs.push_back(_c->selectionChanges().listen([this] { setState(); }));
    _subs.push_back(_c->compositionChanges().listen([this] { setState(); }));
  }

  // Gaining focus makes an editable field the hub's text input client; a read-only one never
  // registers. Losing focus also closes the composition, and its uncommitted text is dropped.
  void focusChanged() {
    if (!_stage) return;
    if (node().hasFocus()) {
      if (!view().o.readOnly) _stage->input().setTextInputClient(this);
    } else {
      _stage->input().clearTextInputClient(this);
      c().endComposing();
    }
    if (mounted()) setState();
  }

  // Model offsets to shown ones and back (bullets, and the composition at the caret).
  std::string shownOf(const std::string& s) const {
    if (!view().o.obscure) return s;
    std::string out;
    // One bullet for each character, not each byte: "aé" is 3 bytes and gives 2 bullets, 6 bytes
    // long.
    for (long i = 0, n = TextEditingController::charCount(s); i < n; ++i) out += kBullet;
    return out;
  }
  int toShown(int model) const {
    const std::string& t = _c->text();
    int shown = int(shownOf(t.substr(0, std::size_t(std::clamp(model, 0, int(t.size()))))).size());
    // The preedit sits at the caret, so just the offsets beyond it move. With "abcd", the caret at
    // 2 and "xy" being composed, model 2 stays 2 and model 3 becomes 5.
    if (_c->composing() && model > _c->selection().extent) shown += int(_c->composingText().size());
    return shown;
  }
  int toModel(int shown) const {
    const std::string& t = _c->text();
    const int caret = _c->selection().extent;
    // Reverses toShown. A point inside the preedit has no place in the model and falls back to the
    // caret: with "xy" composed at 2 in "abcd", shown 3 gives 2 and shown 5 gives 3.
    if (_c->composing()) {
      const int at = toShown(caret);
      const int len = int(_c->composingText().size());
      if (shown >= at + len)
        shown -= len;
      else if (shown > at)
        shown = at;
    }
    if (!view().o.obscure) return std::clamp(shown, 0, int(t.size()));
    // Shown bytes become whole bullets, then characters of the real text: shown 7 is 2 bullets,
    // hence the start of the third character. The cap keeps the walk inside the text.
    const long chars = shown / int(std::string(kBullet).size());
    const char* p = g_utf8_offset_to_pointer(t.c_str(), std::min(chars, TextEditingController::charCount(t)));
    return int(p - t.c_str());
  }

  EditableProps shownProps() const {
    EditableProps p;
    const std::string& t = _c->text();
    const TextSelection& s = _c->selection();
    // An open composition counts as content, so the hint gives way before anything is committed.
    if (t.empty() && !_c->composing()) {
      p.text = view().o.hint;
      p.showingHint = true;
      p.caret = 0;
      return p;
    }
    if (_c->composing()) {
      const int at = s.extent;
      // Splices the preedit in at the caret without touching the model. For "abcd" with the caret
      // at 2, "xy" composed and its cursor at 1, the underline runs from 2 to 4 and the caret is
      // at 3.
      p.text = shownOf(t.substr(0, std::size_t(at))) + _c->composingText() + shownOf(t.substr(std::size_t(at)));
      const int shownAt = int(shownOf(t.substr(0, std::size_t(at))).size());
      p.compStart = shownAt;
      p.compEnd = shownAt + int(_c->composingText().size());
      p.caret = shownAt + _c->composingCursor();
      p.selStart = p.selEnd = 0;
      return p;
    }
    p.text = shownOf(t);
    p.caret = toShown(s.extent);
    p.selStart = toShown(s.start());
    p.selEnd = toShown(s.end());
    return p;
  }

  void insert(const std::string& text, bool typing) {
    std::string t = text;
    const bool multi = !view().o.maxLines || *view().o.maxLines > 1;
    // A single-line field keeps pasted lines apart with spaces.
    if (!multi) std::replace(t.begin(), t.end(), '\n', ' ');
    if (view().o.filters.empty()) return c().replaceSelection(t, view().o.maxLength, typing);
    const TextSelection& s = c().selection();
    const std::string& now = c().text();
    // Filters judge the whole resulting value, not just the inserted piece, so the edit is first
    // worked out on a copy.
    TextValue next{now.substr(0, std::size_t(s.start())) + t + now.substr(std::size_t(s.end())),
                   TextSelection::collapsed(s.start() + int(t.size()))};
    setFiltered(std::move(next), typing);
  }

  // The value an edit would make, after the filters (and the length limit).
  void setFiltered(TextValue next, bool typing) {
    const TextValue before{c().text(), c().selection()};
    // Works on a copy, so adding the length limit behind the view's own filters leaves the options
    // untouched.
    std::vector<TextInputFilter> filters = view().o.filters;
    if (view().o.maxLength) filters.push_back(lengthLimit(*view().o.maxLength));
    TextValue kept = applyFilters(filters, before, std::move(next));
    c().edit(std::move(kept.text), kept.selection, typing);
  }

  void paste() {
    if (view().o.readOnly) return;
    // The answer may arrive after this state is gone, so the guard is tested before any member is
    // used. No text on the clipboard means no edit.
    clipboard().requestText([this, alive = _alive.guard()](std::optional<std::string> text) {
      if (alive && text) insert(*text, false);
    });
  }

  // The order of the checks matters: an open composition comes first, then Ctrl shortcuts, then
  // editing and movement keys, then Return, and typed text last. Key releases only update the
  // Shift flag.
  KeyResult onKey(const KeyEvent& e) {
    _shiftHeld = e.modifiers.shift && e.down;
    if (!e.down) return KeyResult::ignored;
    const TextFieldOptions& o = view().o;
    const Modifiers& m = e.modifiers;
    const bool ctrl = m.control && !m.alt && !m.meta;
    const bool plain = !m.control && !m.alt && !m.meta;
    const bool multi = !o.maxLines || *o.maxLines > 1;
    const std::string& k = e.key;
    // While a composition is open the input method owns these keys.
    if (_c->composing() && (k == "Return" || k == "KP_Enter" || k == "BackSpace" || k == "Escape")) {
      // Reported as handled without acting, so Return does not submit and BackSpace does not
      // delete committed text during a composition.
      return KeyResult::handled;
    }
    if (ctrl) {
      if (k == "a" || k == "A") return c().selectAll(), KeyResult::handled;
      if (k == "c" || k == "C" || k == "Insert") {
        // Obscured text is not put on the clipboard, yet the shortcut still counts as handled. Cut
        // follows the same rule and then leaves the text in place.
        if (!c().selection().isCollapsed() && !o.obscure) clipboard().setText(c().selectedText());
        return KeyResult::handled;
      }
      if ((k == "x" || k == "X") && !o.readOnly) {
        if (!c().selection().isCollapsed() && !o.obscure) {
          clipboard().setText(c().selectedText());
          c().replaceSelection("");
        }
        return KeyResult::handled;
      }
      if (k == "v" || k == "V") return paste(), KeyResult::handled;
      if ((k == "z" || k == "Z") && !o.readOnly) {
        if (m.shift)
          c().redo();
        else
          c().undo();
        return KeyResult::handled;
      }
      if ((k == "y" || k == "Y") && !o.readOnly) return c().redo(), KeyResult::handled;
    }
    if (m.shift && !m.control && k == "Insert") return paste(), KeyResult::handled;
    const bool word = m.control;
    const bool extend = m.shift;
    if (!m.alt && !m.meta) {
      if (k == "BackSpace" && !o.readOnly) return c().deleteBackward(word), KeyResult::handled;
      if (k == "Delete" && !o.readOnly) return c().deleteForward(word), KeyResult::handled;
      if (k == "Left") return c().moveLeft(word, extend), KeyResult::handled;
      if (k == "Right") return c().moveRight(word, extend), KeyResult::handled;
      if (k == "Home") {
        // In a multiline field, Home goes to just after the previous newline, not to where a long
        // line wraps. Ctrl, or a single-line field, goes to the start of the whole text; End
        // mirrors this.
        c().moveTo(m.control || !multi ? 0 : c().lineStart(c().selection().extent), extend);
        return KeyResult::handled;
      }
      if (k == "End") {
        c().moveTo(m.control || !multi ? int(c().text().size()) : c().lineEnd(c().selection().extent), extend);
        return KeyResult::handled;
      }
      if ((k == "Up" || k == "Down") && multi && !m.control) {
        RenderEditable* b = box();
        // verticalMove works on shown offsets, so the caret is converted on the way in and the
        // result on the way back. Past the first or last line, or without a render object, -1
        // sends the caret to the start or end of the text.
        const int to = b ? b->verticalMove(toShown(c().selection().extent), k == "Up" ? -1 : 1) : -1;
        if (to >= 0)
          c().moveTo(toModel(to), extend);
        else
          c().moveTo(k == "Up" ? 0 : int(c().text().size()), extend);
        return KeyResult::handled;
      }
    }
    if (k == "Return" || k == "KP_Enter") {
      // Return is accepted plain or with Shift alone; other modifiers leave it to someone else.
      if (!plain && !(m.shift && !m.control && !m.alt && !m.meta)) return KeyResult::ignored;
      // With the send action, Return submits and Shift+Return breaks the line; with the newline
      // action both break it. A single-line field submits in either case.
      const bool newline = multi && !o.readOnly &&
                           (o.action == TextInputAction::newline || (m.shift && o.action == TextInputAction::send));
      if (newline) return insert("\n", false), KeyResult::handled;
      if (o.readOnly) return KeyResult::ignored;
      // A given onEditingComplete takes the place of the default move to the next field;
      // onSubmitted runs after either.
      if (o.onEditingComplete) {
        o.onEditingComplete();
      } else if (o.action == TextInputAction::next && _stage) {
        _stage->input().focus().nextFocus(true);
      }
      if (o.onSubmitted) o.onSubmitted(c().text());
      return KeyResult::handled;
    }
    if (!e.text.empty() && plain && !o.readOnly) {
      // Inserting here as well would enter the character twice.
      if (_stage && _stage->input().inputMethodAttached) return KeyResult::handled;  // the commit brings it
      insert(e.text, true);
      return KeyResult::handled;
    }
    return KeyResult::ignored;
  }

  std::unique_ptr<TextEditingController> _own;
  // Set by initState through takeController. Points to _own or to the caller's controller, which
  // must outlive its use here.
  TextEditingController* _c = nullptr;
  std::unique_ptr<FocusNode> _ownNode;
  std::vector<base::Subscription> _subs;
  base::Subscription _focusSub;
  GlobalKey _key;
  Stage* _stage = nullptr;
  int _dragAnchor = 0;
  bool _shiftHeld = false;
  base::AliveFlag _alive;
};

std::unique_ptr<StateBase> TextFieldView::createState() const { return std::make_unique<TextFieldState>(); }

class SelectableTextView final : public StatefulView {
 public:
  SelectableTextView(std::string text, TextStyle style) : text(std::move(text)), style(std::move(style)) {}
  std::unique_ptr<StateBase> createState() const override;
  const std::string text;
  const TextStyle style;
};

// Owns the controller and focus node that its TextField only points to, so the selection survives
// rebuilds.
class SelectableTextState final : public State<SelectableTextView> {
 public:
  void initState() override { _c.setText(view().text); }
  void didUpdateView(const SelectableTextView& old) override {
    // Guarded because setText moves the caret to the end, which would lose the reader's selection
    // on each rebuild.
    if (old.text != view().text) _c.setText(view().text);
  }
  Ref build(Context&) override {
    // A read-only field does the work: selection and copying stay available, unlimited lines let
    // the text wrap, and the caret is made invisible.
    return TextField({.controller = &_c,
                      .focusNode = &_node,
                      .style = view().style,
                      .maxLines = std::nullopt,
                      .readOnly = true,
                      .caretColor = Color::transparent});
  }

 private:
  TextEditingController _c;
  // A click selects in it, but Tab passes it by: it shows no ring and offers nothing to press.
  FocusNode _node{{.debugLabel = "SelectableText", .skipTraversal = true}};
};

std::unique_ptr<StateBase> SelectableTextView::createState() const { return std::make_unique<SelectableTextState>(); }

}  // namespace

Ref TextField(TextFieldOptions o) { return make<TextFieldView>(std::move(o)); }

Ref SelectableText(std::string text, TextStyle style) {
  return make<SelectableTextView>(std::move(text), std::move(style));
}

}  // namespace ui
