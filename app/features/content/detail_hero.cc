/*
 * Draws the picture at the head of a title's page, the trailer button on it and the text block
 * that goes with it. The hero's state rebuilds from the title's details and, on a tap, starts a
 * task that opens the trailer outside the app and reports a failure through a messenger tied to
 * the page's lifetime. The layout functions are separate from that state: they size themselves
 * from the window or from the width they are offered, and the stage only stacks whatever
 * background and lede it is handed.
 */
#include "features/content/detail_hero.h"

#include <cmath>

#include "base/async/alive.h"
#include "core/cdn_image.h"
#include "core/i18n/tr.h"
#include "core/links.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/tactile.h"
#include "features/content/detail_icons.h"
#include "features/content/detail_sections.h"
#include "features/content/detail_skeleton.h"
#include "features/shell/desktop_shell.h"
#include "ui/decoration.h"
#include "ui/image/image_view.h"
#include "ui/layout.h"
#include "ui/media.h"
#include "ui/text.h"

namespace bl {

namespace {

// Tells a link's failure on the page's snack bar while the page is there.
class PageLinkMessenger : public LinkMessenger {
 public:
  PageLinkMessenger(ui::Context& cx, base::AliveGuard alive) : _cx(cx), _alive(std::move(alive)) {}
  // The guard is tested before the context is touched, because _cx is a plain reference that may
  // dangle once the page's state is gone. Swapping the two tests would break that.
  bool shown() override { return bool(_alive) && _cx.mounted(); }
  void showError(const std::string& title, const std::string& detail) override {
    if (shown()) showAppSnackBar(_cx, title, {.detail = detail, .kind = AppSnackKind::error});
  }

 private:
  ui::Context& _cx;
  base::AliveGuard _alive;
};

// The dark end, black at about 70% (0xB3 is 179 of 255), lies on the outer edge and fades to clear
// towards the middle. Pointers are ignored so that the shade does not swallow taps meant for what
// lies under it.
ui::Ref scrim(bool top, double height) {
  const ui::Color dark(0xB3000000);
  const ui::Color clear(0x00000000);
  return ui::IgnorePointer(
      ui::Box({.height = height,
               .decoration = {.gradient = ui::Gradient::linear(
                                  {dark, clear}, top ? ui::Alignment::topCenter : ui::Alignment::bottomCenter,
                                  top ? ui::Alignment::bottomCenter : ui::Alignment::topCenter)}}));
}

ui::Ref trailerPill(std::function<void()> onTap) {
  return ui::Keyed(
      ui::Key("detail-trailer"),
      Tactile(
          {.onTap = std::move(onTap), .scale = 0.955},
          ui::Box({.height = 36,
                   .padding = ui::Insets::symmetric(14, 0),
                   .decoration = {.color = ui::Color(0x8C000000),
                                  .radius = ui::Radius(18),
                                  .border = ui::Border::all(ui::Color(0x33FFFFFF), 1)},
                   .alignment = ui::Alignment::center},
                  ui::Row({.mainAxisSize = ui::MainAxisSize::min},
                          {AppIcon(DetailIcons::openOutside, {.size = 15, .color = ui::Color(0xFFFFFFFF)}), ui::Gap(8),
                           ui::Text(tr("Trailer on YouTube"),
                                    {.style = AppTypography::head(13, {.color = ui::Color(0xFFFFFFFF)})})}))));
}

class DetailHeroState : public ui::State<DetailHero> {
 public:
  void initState() override { follow(); }
  void didUpdateView(const DetailHero& old) override {
    // Only a different value object calls for a new subscription; other changes to the view are
    // picked up by build().
    if (old.streamTaps != view().streamTaps) follow();
  }
  ui::Ref build(ui::Context& cx) override {
    ui::Ref backdrop = DetailBackdrop(view().detail.backdropUrl());
    // Without a trailer id there is nothing to open, so the backdrop stands alone with no pill.
    const auto id = view().detail.youTubeId();
    if (!id) return backdrop;
    return ui::Stack({.fit = ui::StackFit::expand},
                     {backdrop, ui::Positioned({.top = 16, .right = 16}, trailerPill([this] { openInBrowser(); }))});
  }

 private:
  void follow() {
    // No trailer plays inside the page here, so a playback start has nothing to close.
    _taps = view().streamTaps ? view().streamTaps->listen([] {}) : base::Subscription();
  }
  void openInBrowser() {
    const auto id = view().detail.youTubeId();
    if (!id) return;
    // Shared with the task below, which goes on after this method has returned. The guard inside
    // it, not the pointer, tells whether the page can still show a message.
    auto messenger = std::make_shared<PageLinkMessenger>(context(), _alive.guard());
    base::spawn(base::launch([messenger, url = trailerWatchUrl(*id)]() -> base::Task<> {
      auto opening = openLinkOrSay(messenger.get(), url, tr("the trailer"));
      co_await opening;
    }));
  }

  base::Subscription _taps;
  base::AliveFlag _alive;
};

}  // namespace

std::string trailerWatchUrl(const std::string& videoId) { return "https://www.youtube.com/watch?v=" + videoId; }

ui::Ref DetailBackdrop(std::string url) {
  return ui::Builder([url = std::move(url)](ui::Context& cx) {
    const auto& media = ui::MediaQuery::of(cx);
    // Device pixels, not layout units: a window 1280 wide at a ratio of 1.5 asks for 1920. The
    // same figure picks the CDN size and limits the decoding, so the two must stay in step.
    const double pixels = std::round(media.size.width * media.devicePixelRatio);
    const ui::Color placeholder = c(cx).muted;
    return ui::Image(
        cdnProvider(url, CdnBuckets::forPixels(pixels), pixels),
        {.fit = ui::BoxFit::cover,
         .decodeWidth = static_cast<int>(pixels),
         .fadeInMs = 220,
         .placeholder = [placeholder](ui::Context&) { return ui::ColoredBox(placeholder); },
         .error = [placeholder](ui::Context&, const std::string&) { return ui::ColoredBox(placeholder); }});
  });
}

std::unique_ptr<ui::StateBase> DetailHero::createState() const { return std::make_unique<DetailHeroState>(); }

// Titles without a trailer fall back to the content id, so 42 gives "hero-42", and moving between
// two of them still changes the key.
ui::Key heroKey(const ContentDetail& d) {
  const auto id = d.youTubeId();
  return id ? ui::Key("hero-" + *id) : ui::Key("hero-" + std::to_string(d.contentId));
}

ui::Ref HeroStage(double minHeight, ui::Ref background, ui::Ref lede) {
  // The order is the paint order: background, both scrims, then the lede on top, where it stays
  // readable. The constrained box is the only child that is not positioned, so it sets the stage's
  // height, and a lede taller than minHeight makes the stage grow.
  return ui::ClipRRect(ui::Radius(28),
                       ui::Stack({ui::PositionedFill(std::move(background)),
                                  ui::Positioned({.left = 0, .top = 0, .right = 0}, scrim(true, 160)),
                                  ui::Positioned({.left = 0, .right = 0, .bottom = 0}, scrim(false, 420)),
                                  ui::ConstrainedBox(ui::Constraints{.minHeight = minHeight},
                                                     ui::Column({.mainAxis = ui::MainAxisAlignment::end,
                                                                 .crossAxis = ui::CrossAxisAlignment::stretch},
                                                                {ui::Padding({.all = 32}, std::move(lede))}))}));
}

ui::Ref HeroLede(ContentDetail detail, std::optional<ActionInputs> actions) {
  return ui::LayoutBuilder([detail, actions](ui::Context& cx, const ui::Constraints& k) {
    const bool desktop = DesktopShell::of(cx);
    ui::Refs parts{ui::make<TitleAndPlot>(detail.title, detail.plotSummary, ledeTitleSize(desktop, k.maxWidth),
                                          ledeTextWidth(desktop, k.maxWidth)),
                   ui::Gap(14), MetaRow(detail)};
    // On the desktop layout the actions are left out here even when given; LedeActions builds them
    // on their own.
    if (!desktop && actions) {
      parts.push_back(ui::Gap(20));
      parts.push_back(LedeActions(detail, *actions));
    }
    return ui::Column({.crossAxis = ui::CrossAxisAlignment::start, .mainAxisSize = ui::MainAxisSize::min},
                      std::move(parts));
  });
}

ui::Ref LedeActions(ContentDetail detail, ActionInputs actions) {
  return ui::LayoutBuilder([detail, actions](ui::Context& cx, const ui::Constraints& k) {
    return ui::Align({.alignment = ui::Alignment::topLeft},
                     ui::Sized({.width = ledeTextWidth(DesktopShell::of(cx), k.maxWidth)},
                               ui::make<DetailActionRow>(detail, actions)));
  });
}

}  // namespace bl
