#include "features/watch_party/widgets/hold_to_talk.h"

#include "ui/input/pointer.h"
#include "ui/semantics.h"

namespace bl::party {

ui::Ref HoldToTalk(PartyVoice& voice, ui::Ref child) {
  std::weak_ptr<PartyVoice> weak = voice.weak_from_this();
  auto with = [weak](void (*fn)(PartyVoice&)) {
    return [weak, fn](const ui::PointerDetails&) {
      if (auto v = weak.lock()) fn(*v);
    };
  };
  auto start = [](PartyVoice& v) { v.holdStart(); };
  auto end = [](PartyVoice& v) { v.holdEnd(); };
  ui::Ref face = ui::Listener(
      {.behavior = ui::HitBehavior::opaque, .onDown = with(start), .onUp = with(end), .onCancel = with(end)},
      ui::ExcludeSemantics(std::move(child)));
  return ui::Semantics({.label = "Hold to talk",
                        .role = ui::SemanticsRole::button,
                        .actions = {.tap =
                                        [weak] {
                                          auto v = weak.lock();
                                          if (!v) return;
                                          if (v->holding()) {
                                            v->holdEnd();
                                          } else {
                                            v->holdStart();
                                          }
                                        }}},
                       face);
}

}  // namespace bl::party
