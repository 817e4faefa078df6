/*
 * Draws the frame stage: one large picture above a row of thumbnails, with locks for frames not
 * yet open. GuessStage picks the address and number to show and hands them to FrameView, whose
 * state loads the picture and fades it in. The old picture and its number stay until the new load
 * ends. _pending counts requests, and a load whose number is no longer the newest is dropped.
 */
#include "features/games/guess/guess_stage.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "base/async/alive.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/tactile.h"
#include "platform/images/network_image.h"
#include "ui/animation/animated_state.h"
#include "ui/animation/animation_controller.h"
#include "ui/animation/transitions.h"
#include "ui/decoration.h"
#include "ui/image/image_provider.h"
#include "ui/image/image_view.h"
#include "ui/layout.h"
#include "ui/media.h"
#include "ui/semantics.h"
#include "ui/text.h"

namespace bl {

namespace {

// Compared with physical pixels: a box 400 wide at a pixel ratio of 2 gives 800 and takes the l
// address, at a ratio of 1 it gives 400 and takes s. Exactly 640 still takes s.
constexpr double kLargeFromPixels = 640;

class FrameView : public ui::StatefulView {
 public:
  explicit FrameView(GuessFrameOptions o) : o(std::move(o)) {}
  const GuessFrameOptions o;
  std::unique_ptr<ui::StateBase> createState() const override;
};

class FrameState : public ui::AnimatedState<FrameView> {
 public:
  void initState() override {
    _fade = ui::AnimationController::make({.durationMs = 200, .value = 1, .vsync = vsync()});
    // The old picture is needed only during the fade, so it is released at the end; testing
    // _beneath first spares a rebuild when there was none.
    _fadeDone = _fade->listenStatus([this](ui::AnimationStatus s) {
      if (s == ui::AnimationStatus::completed && _beneath && mounted()) setState([&] { _beneath.reset(); });
    });
    _load(view().o);
  }

  void didUpdateView(const FrameView& old) override {
    if (view().o.address == old.o.address) return;
    ++_pending;  // drops the load on its way
    // Going from a to b and back before b has loaded finds a still on show, so the picture stays
    // and nothing is requested.
    if (view().o.address == _shownAddress) return;
    _load(view().o);
  }

  ui::Ref build(ui::Context& cx) override {
    const AppColors& c = AppColors::of(cx);
    ui::Refs layers = {ui::ColoredBox(c.card)};
    if (_beneath) layers.push_back(ui::PositionedFill(ui::RawImage(_beneath, {.fit = ui::BoxFit::cover})));
    ui::Ref top = _image ? ui::RawImage(_image, {.fit = ui::BoxFit::cover})
                  : _failed ? ui::Center(ui::Text(tr("This frame didn't load."),
                                                  {.style = AppTypography::body(13, {.color = ui::Color(0xB3FFFFFF)})}))
                            : ui::Nothing();
    layers.push_back(ui::PositionedFill(ui::FadeTransition(_fade, top)));
    layers.push_back(ui::Positioned(
        {.left = 12, .top = 12},
        ui::Box({.padding = {10, 4, 10, 4}, .decoration = {.color = ui::Color(0x99000000), .radius = 12}},
                ui::Text(std::to_string(_shownNumber) + " / " + std::to_string(view().o.total),
                         {.style = AppTypography::body(12, {.color = ui::Color(0xFFFFFFFF), .weight = 600})}))));
    // Label and badge use _shownNumber, not the view's number, so they name the picture on show
    // while the next one loads.
    return ui::Semantics({.label = trf("Frame {0} of {1}", {_shownNumber, view().o.total}),
                          .role = ui::SemanticsRole::image},
                         ui::ExcludeSemantics(ui::Stack({.fit = ui::StackFit::expand}, std::move(layers))));
  }

 private:
  void _load(GuessFrameOptions o) {
    const int pending = ++_pending;
    const int width = int(ui::MediaQuery::of(context()).size.width * ui::MediaQuery::of(context()).devicePixelRatio);
    // Everything is passed as a parameter, which the coroutine copies into its frame; captures
    // would die with this temporary lambda while the load still runs.
    base::spawn([](FrameState* self, GuessFrameOptions o, int pending, int width, base::AliveGuard alive) -> base::Task<> {
      ui::ImageRef image;
      try {
        image = co_await ui::loadImage(platform::networkImage(o.address), {.width = std::max(width, 1)});
      } catch (const std::exception&) {
      }
      // alive is tested first because self may already be gone.
      if (!alive || !self->mounted() || pending != self->_pending) co_return;
      self->_took(std::move(o), std::move(image));
    }(this, std::move(o), pending, width, _alive.guard()));
  }

  void _took(GuessFrameOptions o, ui::ImageRef image) {
    setState([&] {
      // Taken before _image is overwritten. A failed load leaves nothing beneath, so the message
      // stands on the plain card colour.
      _beneath = image ? _image : nullptr;
      _image = std::move(image);
      _failed = !_image;
      _shownAddress = o.address;
      _shownNumber = o.number;
    });
    // With animations off there is no fade to wait for, so the old picture is released here.
    if (ui::MediaQuery::of(context()).disableAnimations) {
      _fade->setValue(1);
      setState([&] { _beneath.reset(); });
    } else {
      _fade->forward(0);
    }
  }

  std::shared_ptr<ui::AnimationController> _fade;
  base::Subscription _fadeDone;
  ui::ImageRef _image, _beneath;
  bool _failed = false;
  std::string _shownAddress;
  int _shownNumber = 1;
  int _pending = 0;
  base::AliveFlag _alive;
};

std::unique_ptr<ui::StateBase> FrameView::createState() const { return std::make_unique<FrameState>(); }

// A null frame means a locked place: it gets the lock icon and no tap handler.
ui::Ref thumbnail(const GuessFrame* frame, int index, bool current, std::function<void(int)> onSelect) {
  return ui::Builder([=](ui::Context& cx) {
    const AppColors& c = AppColors::of(cx);
    ui::Ref inner = frame ? ui::Image(platform::networkImage(frame->s), {.fit = ui::BoxFit::cover, .decodeWidth = 160})
                          : ui::Center(AppIcon(AppIcons::lock, {.size = 16, .color = c.mutedText}));
    ui::Ref box = ui::AspectRatio(
        16.0 / 9.0,
        ui::Box({.decoration = {.color = c.card,
                                .radius = 8,
                                .border = current ? ui::Border::all(c.brand, 2) : ui::Border::all(c.line, 1)}},
                ui::ClipRRect(ui::Radius(7), inner)));
    if (!frame) return ui::Semantics({.label = trf("Frame {0}, locked", {index + 1})}, ui::ExcludeSemantics(box));
    return Tactile({.onTap = [onSelect, index] { onSelect(index); },
                    .semanticLabel = trf("Frame {0}", {index + 1}),
                    .selected = current},
                   box);
  });
}

}  // namespace

ui::Ref GuessFrameView(GuessFrameOptions o) { return ui::make<FrameView>(std::move(o)); }

ui::Ref GuessStage(GuessStageOptions o) {
  return ui::LayoutBuilder([o](ui::Context& cx, const ui::Constraints& box) {
    const double pixels = box.maxWidth * ui::MediaQuery::of(cx).devicePixelRatio;
    const int n = int(o.frames.size());
    // With no frames the upper bound is still 0, which std::clamp needs, and the n > 0 test below
    // keeps the index from being used.
    const int current = std::clamp(o.current, 0, std::max(n - 1, 0));
    ui::Ref stage = ui::Nothing();
    if (n > 0) {
      const GuessFrame& f = o.frames[std::size_t(current)];
      stage = GuessFrameView({.address = pixels > kLargeFromPixels ? f.l : f.s, .number = current + 1, .total = o.total});
    }
    ui::Refs thumbs;
    // A total of 6 with 3 frames gives three pictures and three locks; more frames than the total
    // are all shown.
    for (int i = 0; i < std::max<int>(int(o.total), n); ++i) {
      thumbs.push_back(ui::Expanded(thumbnail(i < n ? &o.frames[std::size_t(i)] : nullptr, i, i == current, o.onSelect)));
    }
    return ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch},
                      {ui::ClipRRect(ui::Radius(12), ui::AspectRatio(16.0 / 9.0, stage)), ui::Gap(10),
                       ui::Row({.spacing = 8}, std::move(thumbs))});
  });
}

}  // namespace bl
