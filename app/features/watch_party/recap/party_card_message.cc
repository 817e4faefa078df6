/*
 * Shows a party's recap as a small tappable card in a chat. The card first appears as a dark
 * frame; after that frame its state asks for the recap, decodes the picture and derives the glow
 * and light from it, then swaps in the painted card in one step. If no recap comes, a plain row
 * with the title takes its place. A tap opens the recap screen in any of these states.
 */
#include "features/watch_party/recap/party_card_message.h"

#include <glib.h>

#include <cmath>
#include <utility>

#include "base/async/alive.h"
#include "core/api/api_exception.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/tactile.h"
#include "features/watch_party/data/watch_party_api.h"
#include "features/watch_party/recap/party_recap_screen.h"
#include "features/watch_party/recap/recap_cards.h"
#include "platform/images/network_image.h"
#include "ui/decoration.h"
#include "ui/image/image_view.h"
#include "ui/layout.h"
#include "ui/media.h"
#include "ui/semantics.h"
#include "ui/stage.h"
#include "ui/text.h"

namespace bl::party {

// A code is 1 to 64 characters long. The ASCII test ignores the locale, so accented letters fail
// along with slashes, dots and spaces: "aB3" passes, "a/b" does not.
bool isRecapCode(const std::string& code) {
  if (code.empty() || code.size() > 64) return false;
  for (char ch : code) {
    if (!g_ascii_isalnum(ch)) return false;
  }
  return true;
}

ui::Ref PartyCard::build(ui::Context&) const {
  // Without a light taken from the picture the painter falls back to teal, so a recap with no
  // picture still gets a finished card.
  return ui::CustomPaint({.painter = std::make_shared<PartyPainter>(recap, picture, glow,
                                                                    light.value_or(recap_colors::kTeal)),
                          .size = PartyPainter::kSize,
                          .overflow = 0});
}

namespace {

class CardState : public ui::State<PartyCardMessage> {
 public:
  // The load starts after the first frame that shows the card, if it is still shown then.
  void didChangeDependencies() override {
    // Dependencies can change many times in a state's life; the exchange lets the first call
    // through and turns the later ones away, so the recap is asked for once.
    if (std::exchange(_scheduled, true)) return;
    context().stage().scheduler().addPostFrameCallback([this, alive = _alive.guard()] {
      // The guard is tested before mounted() because the state may be gone by the time the frame
      // ends, and mounted() reads the state.
      if (alive && mounted()) base::spawn(load());
    });
    // The callback hangs on a frame, so one is requested in case nothing else would draw.
    context().stage().requestFrame();
  }

  ui::Ref build(ui::Context& cx) override {
    const PartyCardMessage& v = view();
    const std::string title = v.title.value_or(tr("Watch party"));
    ui::Ref face = _plain ? plain(cx, title) : framed();
    // 220 wide whatever width the chat's column offers.
    return ui::Align({.alignment = ui::Alignment::center, .heightFactor = 1},
                     Tactile({.onTap = [this] { open(); },
                              .scale = 0.98,
                              .semanticLabel = trf("The party's card, {0}", {title})},
                             ui::ExcludeSemantics(ui::Sized({.width = 220}, face))));
  }

 private:
  // The guard and the code are taken before the first co_await, because the state may be destroyed
  // during it. A code that fails isRecapCode, an empty answer and an API error all leave recap
  // null and end in the plain card; API errors are not reported, other failures are.
  base::Task<> load() {
    auto alive = _alive.guard();
    const std::string code = view().code;
    std::shared_ptr<const PartyRecap> recap;
    try {
      if (isRecapCode(code)) {
        auto asking = WatchPartyApi::recap(code);
        std::optional<base::Json> answer = co_await asking;
        if (answer) recap = std::make_shared<const PartyRecap>(PartyRecap::fromJson(*answer));
      }
    } catch (const ApiException&) {
    } catch (...) {
      // An answer that is no recap: the plain card stands in, and the failure is still told.
      base::reportUncaught(std::current_exception());
    }
    // Checked after each wait and before setState, which needs a state that still exists and is in
    // the tree.
    if (!alive || !mounted()) co_return;
    if (!recap) {
      setState([&] { _plain = true; });
      co_return;
    }
    const PartyItem& item = recap->item;
    // The backdrop is preferred and the poster stands in for it. A null picture is an ordinary
    // outcome: glow and light then stay empty too, and the card is still shown.
    auto decoding = decodePicture(item.backdrop ? item.backdrop : item.poster);
    ui::ImageRef picture = co_await decoding;
    ui::ImageRef glow = picture ? glowOf(picture) : nullptr;
    std::optional<ui::Color> light = picture ? pictureLight(picture) : std::nullopt;
    if (!alive || !mounted()) co_return;  // the pictures go with this frame
    // Everything is set in one go, so the card is never painted with the recap but without its
    // picture.
    setState([&] {
      _recap = std::move(recap);
      _picture = std::move(picture);
      _glow = std::move(glow);
      _light = light;
    });
  }

  void open() {
    // The circle goes along because the recap screen needs it to offer finishing the title
    // together.
    base::spawn(openPartyRecap(context(), view().code, {.circleId = view().circleId}));
  }

  ui::Ref framed() const {
    ui::Ref content = _recap ? ui::FittedBox({.fit = ui::BoxFit::contain},
                                             ui::make<PartyCard>(_recap, _picture, _glow, _light))
                             : ui::Box({.decoration = {.color = ui::Color(0xFF0B1312)}});
    // The ratio is that of the full 1080 × 1620 card, so 220 wide gives 330 high before and after
    // loading and the chat doesn't jump. The border is a separate layer on top, since the card's
    // picture would cover one drawn beneath it.
    return ui::AspectRatio(1080.0 / 1620,
                           ui::Stack({.fit = ui::StackFit::expand},
                                     {ui::ClipRRect(ui::Radius(16), content),
                                      ui::Box({.decoration = {.radius = ui::Radius(16),
                                                              .border = ui::Border::all(ui::Color(0x1AFFFFFF), 1)}})}));
  }

  ui::Ref plain(ui::Context& cx, const std::string& title) const {
    const AppColors& p = c(cx);
    ui::Refs row;
    const std::optional<std::string>& image = view().image;
    if (image && image->starts_with("http")) {
      // The width is asked for in device pixels to keep the thumbnail sharp without holding a
      // full-size picture: 44 at a ratio of 2 is 88.
      const int px = static_cast<int>(std::lround(44 * ui::MediaQuery::of(cx).devicePixelRatio));
      // Copied by value, as the placeholder and error builders run after this method has returned.
      const ui::Color muted = p.muted;
      row.push_back(ui::ClipRRect(
          ui::Radius(8),
          ui::Sized({.width = 44, .height = 64},
                    ui::Image(ui::resizedImage(platform::networkImage(*image), {.width = px}),
                              {.fit = ui::BoxFit::cover,
                               .placeholder = [muted](ui::Context&) { return ui::Box({.decoration = {.color = muted}}); },
                               .error = [muted](ui::Context&, const std::string&) {
                                 return ui::Box({.decoration = {.color = muted}});
                               }}))));
      row.push_back(ui::Gap(12));
    }
    row.push_back(ui::Expanded(ui::Column(
        {.crossAxis = ui::CrossAxisAlignment::start, .mainAxisSize = ui::MainAxisSize::min},
        {ui::Text(tr("THE PARTY'S CARD"), {.style = AppTypography::body(11, {.color = p.mutedText, .weight = 700})}),
         ui::Gap(2),
         ui::Text(title, {.style = AppTypography::prose(p.text, 14, {.height = 1.25, .weight = 600}),
                          .maxLines = 1,
                          .overflow = ui::TextOverflow::ellipsis})})));
    return ui::Box({.padding = ui::Insets::all(10),
                    .decoration = {.color = p.card,
                                   .radius = ui::Radius(16),
                                   .border = ui::Border::all(p.line.withOpacity(0.7), 1)}},
                   ui::Row({.crossAxis = ui::CrossAxisAlignment::center}, row));
  }

  std::shared_ptr<const PartyRecap> _recap;
  // Both are null until loading ends, and stay null when the recap has no usable picture.
  ui::ImageRef _picture, _glow;
  std::optional<ui::Color> _light;
  // Set when loading ends without a recap; while it is false and _recap is null the dark frame
  // shows.
  bool _plain = false;
  bool _scheduled = false;
  base::AliveFlag _alive;
};

}  // namespace

std::unique_ptr<ui::StateBase> PartyCardMessage::createState() const { return std::make_unique<CardState>(); }

}  // namespace bl::party
