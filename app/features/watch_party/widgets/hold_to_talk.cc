/*
 * Turns presses on a wrapped face into holdStart and holdEnd calls on a PartyVoice. The view keeps
 * only a weak pointer to the voice, locked at each event, so a face that outlives its voice does
 * nothing when pressed. Pointer events and the screen reader's tap take separate paths to the same
 * two calls.
 */
#include "features/watch_party/widgets/hold_to_talk.h"

#include "ui/input/pointer.h"
#include "ui/semantics.h"

namespace bl::party {

namespace {

class HoldToTalkView : public ui::StatefulView {
 public:
  HoldToTalkView(std::weak_ptr<PartyVoice> voice, ui::Ref child) : voice(std::move(voice)), child(std::move(child)) {}
  const std::weak_ptr<PartyVoice> voice;
  const ui::Ref child;
  std::unique_ptr<ui::StateBase> createState() const override;
};

class HoldToTalkState : public ui::State<HoldToTalkView> {
 public:
  // A face that goes while held (the panel opened, the lock came on) lets the microphone go too.
  void dispose() override {
    // Once the view is gone no lift will be heard, so a press still down is ended here.
    if (_down) up();
  }

  ui::Ref build(ui::Context&) override {
    // The child's own semantics are hidden, so a screen reader meets the one button below and not
    // the face's parts as well.
    ui::Ref face = ui::Listener({.behavior = ui::HitBehavior::opaque,
                                 .onDown = [this](const ui::PointerDetails&) { down(); },
                                 .onUp = [this](const ui::PointerDetails&) { up(); },
                                 .onCancel = [this](const ui::PointerDetails&) { up(); }},
                                ui::ExcludeSemantics(view().child));
    return ui::Semantics({.label = "Hold to talk",
                          .role = ui::SemanticsRole::button,
                          .actions = {.tap =
                                          [weak = view().voice] {
                                            auto v = weak.lock();
                                            if (!v) return;
                                            // A tap has no lift to end it, so the voice's own
                                            // holding state decides which way it goes.
                                            if (v->holding()) {
                                              v->holdEnd();
                                            } else {
                                              v->holdStart();
                                            }
                                          }}},
                         face);
  }

 private:
  void down() {
    _down = true;
    if (auto v = view().voice.lock()) v->holdStart();
  }
  void up() {
    _down = false;
    if (auto v = view().voice.lock()) v->holdEnd();
  }
  bool _down = false;
};

std::unique_ptr<ui::StateBase> HoldToTalkView::createState() const { return std::make_unique<HoldToTalkState>(); }

}  // namespace

// The voice must already be owned by a shared_ptr; otherwise weak_from_this is empty and presses
// do nothing.
ui::Ref HoldToTalk(PartyVoice& voice, ui::Ref child) {
  return ui::make<HoldToTalkView>(voice.weak_from_this(), std::move(child));
}

}  // namespace bl::party
