#pragma once
// The rows of the home line-up, each drawn in its style: a rail of poster
// cards, a rail of wide backdrop cards, a ranked top ten with striped
// numerals, or one wide spotlight card; and the card that closes the line-up.
//
//   ui::make<PlanCardsSection>(PlanCardsOptions{.title = row.title, .style = row.style, .titles = row.items, ...})

#include <functional>
#include <string>
#include <vector>

#include "core/api/api_content.h"
#include "features/home/data/home_plan.h"
#include "ui/view.h"

namespace bl {

struct PlanCardsOptions {
  std::string title;
  std::string tagline;
  PlanStyle style = PlanStyle::poster;
  // Never empty; a spotlight row shows only the first.
  std::vector<ApiContent> titles;
  // "plan-" and the row id.
  std::string railKey;
  // Opens the row's full listing, given its titles.
  std::function<void(ui::Context&, const std::vector<ApiContent>&)> onSeeAll;
  bool withType = false;
  bool withNote = false;
};

class PlanCardsSection : public ui::StatelessView {
 public:
  explicit PlanCardsSection(PlanCardsOptions o, ui::Key key = {}) : StatelessView(std::move(key)), o(std::move(o)) {}
  const PlanCardsOptions o;
  ui::Ref build(ui::Context& cx) const override;
};

// The backdrop card's width: 320 on the desktop, else (screen − 32) × 0.78 up to 320.
double backdropCardWidth(bool desktop, double screenWidth);
// "2019  ·  Film  ·  ★ 7.8": the parts that are known.
std::string backdropMeta(const ApiContent& title);
// The top-ten item's spoken name: "1. Title", with ", " and the pin label when there is one.
std::string top10Label(int rank, const ApiContent& title);

// A horizontal rail of fixed-extent items, 16 in from both ends, with the app's rail physics.
// With a storage key the rail keeps its place while it is off the page; with a placeholder its
// items come a few a frame, the placeholder standing in for those not built yet.
ui::Ref HomeRailList(int count, double extent, std::function<ui::Ref(ui::Context&, int)> builder,
                     std::string storageKey = {}, ui::Ref placeholder = nullptr);

// A picture shown at a width: asked from the image host at that width in device
// pixels, covering its box and fading in over the card surface (the surface alone
// while it loads, when it fails and for an empty address).
ui::Ref HomeStill(const std::string& address, double width);

// The title's backdrop, else its poster.
std::string homePictureOf(const ApiContent& title);
// Opens the title's page, with its backdrop (else its poster).
void openHomeTitle(ui::Context& cx, const ApiContent& title);

ui::Ref PlanClosingCard(std::string title, std::string tagline, std::function<void()> onTap);

}  // namespace bl
