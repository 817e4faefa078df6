/*
 * Builds the settings tab from one ordered list of cards, each tagged with a category. A narrow
 * layout stacks them all; the desktop layout shows one category at a time beside its chooser.
 * Choosing a category first lays out the new pane's first card out of sight, swaps it in after
 * that frame, and then adds a card per frame, which spreads the cost of a long pane. A running
 * switch number ties these delayed steps to the choice that began them, so a later choice makes
 * the older ones stop.
 */
#include "features/me/widgets/me_settings.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "core/widgets/desktop_layout.h"
#include "core/widgets/support_link.h"
#include "features/connect_tv/connect_tv_screen.h"
#include "features/me/widgets/appearance_card.h"
#include "features/me/widgets/import_section.h"
#include "features/me/widgets/me_settings_cards.h"
#include "features/me/widgets/settings_warm_up.h"
#include "ui/layout.h"
#include "ui/media.h"
#include "ui/stage.h"

namespace bl {

std::unique_ptr<ui::StateBase> MeSettingsTab::createState() const { return std::make_unique<MeSettingsTabState>(); }

void MeSettingsTabState::initState() { base::spawn(loadMethods()); }

// Can be called again whenever something it depends on changes, so the exchange lets the warm-up
// through the first time only.
void MeSettingsTabState::didChangeDependencies() {
  if (std::exchange(_warmed, true)) return;
  const ui::MediaData& media = ui::MediaQuery::of(context());
  base::spawn(warmUpSettingsText(media.textScaleFactor, media.devicePixelRatio));
}

// The user passed in still has the old address after a change made here, so the override wins.
// With neither, the result is empty.
std::string MeSettingsTabState::email() const {
  if (_emailOverride) return *_emailOverride;
  return view().user.email.value_or("");
}

// Also the reload action of the sign-in card, so an earlier failure is cleared before each try. A
// failed reload keeps methods that were read before.
base::Task<> MeSettingsTabState::loadMethods() {
  auto alive = _alive.guard();
  setState([&] { _methodsFailed = false; });
  try {
    auto reading = fetchSignInMethods();
    SignInMethods m = co_await reading;
    if (alive && mounted()) setState([&] { _methods = std::move(m); });
  } catch (const std::exception&) {
    if (alive && mounted()) setState([&] { _methodsFailed = true; });
  }
}

// The order here is the order on the page. The desktop panes filter by category and keep it, so
// cards of one category needn't stand together. A true third value means that no gap is added
// after the entry.
std::vector<MeSettingsTabState::Entry> MeSettingsTabState::entries() {
  using C = SettingsCategory;
  const std::string address = email();
  auto reload = [this] { base::spawn(loadMethods()); };
  return {
      {C::account, SupportCard()},
      {C::account, AccountCard({.user = view().user,
                                .email = address,
                                .methods = _methods,
                                .methodsFailed = _methodsFailed,
                                .onEmailChanged = [this](std::string e) { setState([&] { _emailOverride = e; }); }})},
      {C::account, SignInMethodsCard({.email = address, .methods = _methods, .failed = _methodsFailed, .onReload = reload})},
      {C::account, TelegramCard()},
      // Profiles have no card of their own here.
      {C::account, ui::Gap(0), true},
      {C::appearance, AppearanceCard()},
      {C::playback, SubtitlesCard()},
      {C::playback, AudioLanguageCard()},
      {C::playback, SoftwareRenderCard(), true},
      {C::downloads, DownloadLocationCard()},
      {C::downloads, DownloadNetworkCard(), true},
      {C::playback, AutoplayDataCard(), true},
      {C::privacy, PrivacyCard(view().user)},
      {C::library, ImportSection()},
      {C::library, ClearHistoryCard()},
      {C::account, ConnectTvCard()},
      {C::account, SessionsCard(address)},
      {C::about, AppCard()},
  };
}

ui::Refs MeSettingsTabState::stacked(const std::vector<Entry>& entries) {
  ui::Refs out;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    out.push_back(entries[i].child);
    if (!entries[i].ownsGap && i + 1 < entries.size()) out.push_back(ui::Gap(20));
  }
  return out;
}

// Dropping the coming column makes the next build lay out a new one.
void MeSettingsTabState::select(SettingsCategory c) {
  if (c == _category) return;
  setState([&] {
    _category = c;
    _cardsShown = 1;
    _comingColumn = nullptr;
  });
  // After two quick choices numbered 4 and 5, the callback that carries 4 finds _switches at 5 and
  // does nothing.
  const int at = ++_switches;
  context().stage().scheduler().addPostFrameCallback([this, alive = _alive.guard(), at] {
    if (alive && mounted()) showComing(at);
  });
}

// After the frame that laid out the chosen pane's first card out of sight: it takes the pane's place.
void MeSettingsTabState::showComing(int at) {
  if (at != _switches) return;
  setState([&] {
    _shown = _category;
    _shownAt = at;
    // The column just laid out is moved over as it is, and the flag makes the next build use it
    // without building it again.
    _keepShown = _comingColumn != nullptr;
    _shownColumn = std::exchange(_comingColumn, nullptr);
  });
  revealNextCard(at);
}

// One more card after each frame, until the pane is whole or another switch came.
void MeSettingsTabState::revealNextCard(int at) {
  context().stage().scheduler().addPostFrameCallback([this, alive = _alive.guard(), at] {
    // SIZE_MAX marks a pane that is whole, which ends the chain of callbacks.
    if (!alive || !mounted() || at != _switches || _cardsShown == SIZE_MAX) return;
    setState([&] { ++_cardsShown; });
    revealNextCard(at);
  });
}

ui::Ref MeSettingsTabState::desktopPanes(std::vector<Entry> all) {
  const bool coming = _shownAt != _switches;
  std::vector<Entry> shown;
  for (Entry& e : all)
    if (e.category == (coming ? _category : _shown)) shown.push_back(std::move(e));
  if (coming) {
    // The min allows for a category with no entries, where taking one would run past the end.
    if (!_comingColumn) _comingColumn = SettingsPaneColumn(stacked({shown.begin(), shown.begin() + std::min<std::ptrdiff_t>(1, shown.size())}));
  } else if (!std::exchange(_keepShown, false) || !_shownColumn) {
    // With four entries, a count of 2 shows the first two; at 4 nothing is cut and the count
    // becomes SIZE_MAX.
    if (shown.size() > _cardsShown) {
      shown.resize(_cardsShown);
    } else {
      _cardsShown = SIZE_MAX;
    }
    _shownColumn = SettingsPaneColumn(stacked(shown));
  }
  return SettingsPanes({.category = _category,
                        .onSelect = [this](SettingsCategory c) { select(c); },
                        .shown = _shown,
                        .showing = _shownAt,
                        .pane = _shownColumn,
                        .comingAs = _switches,
                        .coming = coming ? _comingColumn : nullptr});
}

ui::Ref MeSettingsTabState::build(ui::Context& cx) {
  std::vector<Entry> all = entries();
  if (!desktopLayout(cx))
    return ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch}, stacked(all));
  return desktopPanes(std::move(all));
}

}  // namespace bl
