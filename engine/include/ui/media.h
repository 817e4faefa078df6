#pragma once
// The window's facts as an inherited value: size, pixel ratio, safe-area paddings, text scale.
//
//   const ui::MediaData& m = ui::MediaQuery::of(cx);   // rebuilds cx when the window changes

#include "ui/view.h"

namespace ui {

struct MediaData {
  Size size;
  double devicePixelRatio = 1;
  // Parts of the window covered by system chrome.
  Insets padding;
  // Parts covered by an on-screen keyboard or the like.
  Insets viewInsets;
  double textScaleFactor = 1;
  bool disableAnimations = false;
  bool operator==(const MediaData&) const = default;
};

class MediaQuery : public InheritedView {
 public:
  MediaQuery(MediaData data, Ref child) : InheritedView(std::move(child)), data(data) {}
  const MediaData data;

  static const MediaData& of(Context& cx);
  static const MediaData* maybeOf(Context& cx);
  bool updateShouldNotify(const InheritedView& old) const override {
    return static_cast<const MediaQuery&>(old).data != data;
  }
};

}  // namespace ui
