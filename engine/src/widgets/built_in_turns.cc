#include "ui/built_in_turns.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <set>

#include "ui/element.h"
#include "ui/stage.h"

namespace ui {

namespace {

class Piece {
 public:
  virtual ~Piece() = default;
  virtual void takeTurn() = 0;
};

using Started = std::chrono::steady_clock::time_point;

}  // namespace

class Turns : public std::enable_shared_from_this<Turns> {
 public:
  explicit Turns(std::function<void()> onDone) : _onDone(std::move(onDone)) {}
  bool done() const { return _done; }

  void start(Stage& stage) {
    _stage = &stage;
    watch();
  }
  // True when the piece may build now.
  bool join(Piece* p, Stage& stage) {
    _stage = &stage;
    if (_done) return true;
    watch();
    if (_queue.empty() && budgetLeft()) {
      _owed.insert(p);
      return true;
    }
    _queue.push_back(p);
    askFrame();
    return false;
  }
  void leave(Piece* p) {
    _owed.erase(p);
    std::erase(_queue, p);
  }
  // A piece built (its whole subtree) since started; the next one goes while the budget lasts.
  void built(Piece* p, Started started) {
    _owed.erase(p);
    FrameStats& f = _stage->stats();
    f.lazyBuilt++;
    f.lazyBuildMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    if (!_queue.empty() && budgetLeft()) grantNext();
  }

 private:
  bool budgetLeft() const {
    const auto& budget = _stage->lazyBuildBudget();
    const FrameStats& f = _stage->stats();
    return !budget || f.lazyBuilt == 0 || f.lazyBuildMs < *budget;
  }
  void grantNext() {
    Piece* p = _queue.front();
    _queue.pop_front();
    _owed.insert(p);
    p->takeTurn();
  }
  // The next frame starts with the next turn.
  void askFrame() {
    if (_frameAsked) return;
    _frameAsked = true;
    _stage->scheduler().scheduleFrameCallback([weak = weak_from_this()](std::int64_t) {
      auto self = weak.lock();
      if (!self) return;
      self->_frameAsked = false;
      self->watch();
      if (!self->_queue.empty()) self->grantNext();
    });
  }
  // After each frame: done once nothing waits, else on to the next frame.
  void watch() {
    if (_watching || _done) return;
    _watching = true;
    _stage->scheduler().addPostFrameCallback([weak = weak_from_this()] {
      auto self = weak.lock();
      if (!self) return;
      self->_watching = false;
      if (self->_queue.empty() && self->_owed.empty()) {
        self->_done = true;
        if (self->_onDone) self->_onDone();
      } else if (!self->_queue.empty()) {
        self->askFrame();
      }
    });
  }

  std::function<void()> _onDone;
  Stage* _stage = nullptr;
  std::deque<Piece*> _queue;
  std::set<Piece*> _owed;  // given their turn, not built yet
  bool _done = false, _watching = false, _frameAsked = false;
};

TurnsRef makeTurns(std::function<void()> onDone) { return std::make_shared<Turns>(std::move(onDone)); }
bool turnsDone(const Turns& turns) { return turns.done(); }

namespace {

class ScopeView final : public InheritedView {
 public:
  ScopeView(TurnsRef turns, Ref child) : InheritedView(std::move(child)), turns(std::move(turns)) {}
  const TurnsRef turns;
  bool updateShouldNotify(const InheritedView&) const override { return false; }
};

// Starts the watch even when no piece comes.
class StartView final : public StatefulView {
 public:
  StartView(TurnsRef turns, Ref child) : turns(std::move(turns)), child(std::move(child)) {}
  const TurnsRef turns;
  const Ref child;
  std::unique_ptr<StateBase> createState() const override;
};

class StartState final : public State<StartView> {
 public:
  void initState() override { view().turns->start(context().stage()); }
  Ref build(Context&) override { return make<ScopeView>(view().turns, view().child); }
};

std::unique_ptr<StateBase> StartView::createState() const { return std::make_unique<StartState>(); }

class InTurnView final : public StatefulView {
 public:
  explicit InTurnView(Ref child) : child(std::move(child)) {}
  const Ref child;
  std::unique_ptr<StateBase> createState() const override;
  std::unique_ptr<Element> createElement() const override;
};

class InTurnState final : public State<InTurnView>, public Piece {
 public:
  void initState() override {
    if (const ScopeView* scope = context().find<ScopeView>()) _turns = scope->turns;
    _shown = !_turns || _turns->join(this, context().stage());
    _counting = _turns && _shown;
  }
  void dispose() override {
    if (_turns) _turns->leave(this);
  }
  Ref build(Context&) override { return _shown ? view().child : Nothing(); }
  void takeTurn() override {
    _shown = _counting = true;
    setState();
  }
  // The build that brings the child in counts against the budget.
  bool counting() const { return _counting; }
  void builtSince(Started started) {
    _counting = false;
    _turns->built(this, started);
  }

 private:
  TurnsRef _turns;
  bool _shown = false, _counting = false;
};

class InTurnElement final : public StatefulElement {
 protected:
  void performRebuild() override {
    auto* s = static_cast<InTurnState*>(state());
    if (!s || !s->counting()) return StatefulElement::performRebuild();
    const Started started = std::chrono::steady_clock::now();
    StatefulElement::performRebuild();
    s->builtSince(started);
  }
};

std::unique_ptr<StateBase> InTurnView::createState() const { return std::make_unique<InTurnState>(); }
std::unique_ptr<Element> InTurnView::createElement() const { return std::make_unique<InTurnElement>(); }

}  // namespace

Ref TurnsScope(TurnsRef turns, Ref child) { return make<StartView>(std::move(turns), std::move(child)); }
Ref InTurn(Ref child) { return make<InTurnView>(std::move(child)); }

}  // namespace ui
