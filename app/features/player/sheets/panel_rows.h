#pragma once
// The rows every player side panel is made of: the selectable PickerRow, the
// labelled stepper and slider, and CaptionAppearance, the block of caption
// settings and subtitle timing. They hold no state of the viewer's: every
// change goes out through a callback.

#include <functional>
#include <memory>
#include <string>

#include "features/player/sheets/caption_style.h"
#include "ui/view.h"

namespace bl {

struct PickerRowOptions {
  std::string label;
  bool selected = false;
  std::function<void()> onTap;
  bool enabled = true;
  bool leadingSlot = false;  // a 26 by 26 slot before the label
  bool showFlag = false;     // the slot shows the label's language flag
  ui::Ref leading;           // shown in the slot instead
  ui::Ref trailing;
};
ui::Ref PickerRow(PickerRowOptions o, ui::Key key = {});

struct StepperBlockOptions {
  std::string label;
  std::string value;
  std::string minusLabel, plusLabel;  // spoken
  bool minusEnabled = true, plusEnabled = true;
  std::function<void()> onMinus, onPlus;
};
ui::Ref StepperBlock(StepperBlockOptions o, ui::Key key = {});

struct SliderBlockOptions {
  std::string label;
  std::string valueText;
  double value = 0, min = 0, max = 1;
  int divisions = 1;
  std::function<void(double)> onChanged;    // while dragging
  std::function<void(double)> onChangeEnd;  // on release
};
ui::Ref SliderBlock(SliderBlockOptions o, ui::Key key = {});

struct CaptionAppearanceOptions {
  SubtitleStyle style;
  std::function<void(const SubtitleStyle&)> onStyle;
  double delay = 0;
  std::function<void(double)> onDelay;
  bool dialogueOnly = false;
  std::function<void(bool)> onDialogueOnly;
  ui::Refs extraRows;
};
ui::Ref CaptionAppearance(CaptionAppearanceOptions o);

}  // namespace bl
