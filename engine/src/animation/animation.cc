/*
 * Gives a reversed animation its status by swapping the parent's ends and directions, both when
 * asked and in each status notification, and holds the process-wide reduced-motion value.
 */
#include "ui/animation/animation.h"
#include "ui/animation/reduced_motion.h"

namespace ui {

namespace {
AnimationStatus mirror(AnimationStatus s) {
  switch (s) {
    case AnimationStatus::dismissed:
      return AnimationStatus::completed;
    case AnimationStatus::completed:
      return AnimationStatus::dismissed;
    case AnimationStatus::forward:
      return AnimationStatus::reverse;
    case AnimationStatus::reverse:
      return AnimationStatus::forward;
  }
  return s;
}
}  // namespace

AnimationStatus ReverseAnimation::status() const { return mirror(_parent->status()); }

base::Subscription ReverseAnimation::listenStatus(std::function<void(AnimationStatus)> fn) const {
  return _parent->listenStatus([fn = std::move(fn)](AnimationStatus s) { fn(mirror(s)); });
}

base::Value<bool>& reducedMotionSetting() {
  // Allocated once on first use and not deleted, so subscriptions that end during static
  // destruction still find it.
  static base::Value<bool>* v = new base::Value<bool>(false);
  return *v;
}

}  // namespace ui
