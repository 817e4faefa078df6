#pragma once
// Two recognizers for pressing on a spot, to hand to GestureDetector's `custom`:
//
//   HoldRecognizer: engages after a still hold (the picture's "hold for double speed"); it
//   keeps competing while engaged, wins when the pointer lifts, and loses to a move past its
//   slop, so a drag or a quick tap still wins where they should.
//   PressClaimRecognizer: takes every admitted press at once, so nothing beneath sees it
//   (a slider over a picture that has its own gestures).
//
//   .custom = [&](ui::GestureArenaManager& arena) {
//     auto hold = std::make_unique<ui::HoldRecognizer>(&arena);
//     hold->onStart = [&] { speedUp(); };
//     hold->onEnd = [&] { restore(); };
//     std::vector<std::unique_ptr<ui::GestureRecognizer>> out;
//     out.push_back(std::move(hold));
//     return out;
//   }

#include <cstdint>
#include <functional>

#include "base/async/clock.h"
#include "ui/gestures/recognizers.h"

namespace ui {

// Only the primary button alone: a touch, a pen tip, or the left mouse button with no other.
bool primaryButtonOnly(const PointerDetails& down);

class HoldRecognizer final : public GestureRecognizer {
 public:
  using GestureRecognizer::GestureRecognizer;
  // Runs once the hold engages, and onEnd once it ends after engaging (lifted, moved, cancelled,
  // or beaten by another gesture).
  std::function<void()> onStart, onEnd;
  std::int64_t holdMs = 500;
  double slop = 18;
  std::function<bool(const PointerDetails&)> admits = primaryButtonOnly;

  void addPointer(const PointerDetails& down) override;
  void handleEvent(const PointerDetails& e) override;
  void acceptGesture(int pointer) override {}
  void rejectGesture(int pointer) override;
  void dispose() override { reset(); }
  bool engaged() const { return _engaged; }

 protected:
  const char* gestureName() const override { return "a hold"; }

 private:
  void finish(GestureDisposition d);
  void reset();
  int _pointer = -1;
  Offset _down;
  bool _engaged = false;
  base::Timer _timer;
  GestureArenaEntry _entry;
};

class PressClaimRecognizer final : public GestureRecognizer {
 public:
  using GestureRecognizer::GestureRecognizer;
  std::function<bool(const PointerDetails&)> admits = [](const PointerDetails& d) {
    return (d.buttons & kPrimaryButton) != 0;
  };

  void addPointer(const PointerDetails& down) override;
  void handleEvent(const PointerDetails&) override {}
  void acceptGesture(int) override {}
  void rejectGesture(int) override {}

 protected:
  const char* gestureName() const override { return "a claimed press"; }
};

}  // namespace ui
