/*
 * Lets the player narrow a game's pool of titles by kind, source, decade and genre, and shows how
 * many titles are left. The chosen mix belongs to the owner: a chip reports a new mix through
 * onChanged, the owner passes it back in as new options, and that update schedules a count. The
 * count's answer fills in the facets, which decide which chips are dimmed, what the count line
 * says and whether the owner's action is playable. A timer, a generation number and an alive flag
 * keep late or outdated answers from touching the state.
 */
#include "features/games/mix_picker.h"

#include "base/async/alive.h"
#include "base/async/clock.h"
#include "core/api/api_exception.h"
#include "core/formats.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/tactile.h"
#include "features/auth/auth_service.h"
#include "features/auth/login_screen.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/navigation/navigator.h"
#include "ui/semantics.h"
#include "ui/text.h"

namespace bl {

namespace {

class PickerView : public ui::StatefulView {
 public:
  explicit PickerView(MixPickerOptions o) : o(std::move(o)) {}
  const MixPickerOptions o;
  std::unique_ptr<ui::StateBase> createState() const override;
};

class PickerState : public ui::State<PickerView> {
 public:
  // Even with no delay the first fetch goes through the timer, so it does not start inside
  // initState.
  void initState() override { _count(0); }
  void didUpdateView(const PickerView& old) override {
    // Only a changed mix asks for a new count; other new options just rebuild. With 150 ms of
    // rest, taps 100 ms apart lead to one request, for the last mix.
    if (!(old.o.mix == view().o.mix)) _count(150);
  }
  // Stops a fetch that has not started; one already under way is stopped by the alive guard.
  void dispose() override { _timer.cancel(); }

  ui::Ref build(ui::Context& cx) override {
    const auto& o = view().o;
    const GameMix& mix = o.mix;
    // The first chip has no count, so it can never be dimmed and there is a way back from any
    // kind.
    ui::Refs kinds = {
        chip(cx, tr("Everything"), !mix.kind(), std::nullopt, [&] { return mix.withKind(std::nullopt); })};
    // The facet counts are read by index, so they must be in the same order as kMixKinds, and
    // likewise for the sources below. The lambdas may capture by reference because chip calls them
    // before it returns.
    for (std::size_t i = 0; i < kMixKinds.size(); ++i) {
      const MixKind k = kMixKinds[i];
      kinds.push_back(chip(cx, label(k), mix.kind() == k, _facets ? std::optional(_facets->kinds[i]) : std::nullopt,
                           [&] { return mix.withKind(k); }));
    }
    ui::Refs sources;
    for (std::size_t i = 0; i < kMixSources.size(); ++i) {
      const MixSource s = kMixSources[i];
      sources.push_back(chip(
          cx, label(s), mix.source() == s, _facets ? std::optional(_facets->sources[i]) : std::nullopt,
          [&] { return mix.withFrom(s); }, s == MixSource::watched));
    }
    ui::Refs rows = {row(std::move(kinds)), row(std::move(sources))};
    if (_facets && (!_facets->decades.empty() || !_facets->genres.empty())) rows.push_back(moreRows(cx));
    rows.push_back(ui::Padding({.left = o.inset, .right = o.inset}, countLine(cx)));
    rows.push_back(ui::Padding({.left = o.inset, .right = o.inset}, o.action(cx, playable())));
    return ui::Column({.crossAxis = ui::CrossAxisAlignment::start, .spacing = 12}, std::move(rows));
  }

 private:
  // False until a first count has arrived and after a failed one. With a minimum of 10, a count of
  // 9 is not playable and 10 is.
  bool playable() const { return _facets && !_failed && _facets->count >= view().o.minimum; }

  void _count(std::int64_t delayMs) {
    // Cancelling the timer drops a fetch still waiting, while the higher generation makes one
    // already sent ignore its answer.
    const int generation = ++_generation;
    _timer.cancel();
    _timer = base::Timer::once(delayMs, [this, generation] { base::spawn(fetch(generation)); });
  }

  // A failed request leaves got empty, which sets _failed but keeps the earlier facets, so the
  // chips hold their counts while the count line reports the failure.
  base::Task<void> fetch(int generation) {
    auto alive = _alive.guard();
    std::optional<MixFacets> got;
    try {
      got = co_await fetchMixFacets(view().o.slug, view().o.mix);
    } catch (const ApiException&) {
    }
    // alive is tested first, because _generation is a member and must not be read once the state
    // is gone.
    if (!alive || generation != _generation) co_return;
    setState([&] {
      _failed = !got;
      if (got) _facets = std::move(got);
    });
  }

  ui::Ref row(ui::Refs chips) {
    const double inset = view().o.inset;
    return ui::Padding({.left = inset, .right = inset}, ui::Wrap({.spacing = 8, .runSpacing = 8}, std::move(chips)));
  }

  ui::Ref moreRows(ui::Context& cx) {
    const GameMix& mix = view().o.mix;
    // Starts as a single link and opens into two rows of chips; nothing sets _more back, so they
    // stay open for the life of this state.
    if (!_more) {
      const AppColors& c = AppColors::of(cx);
      return row({Tactile(
          {.onTap = [this] { setState([&] { _more = true; }); },
           .semanticLabel = tr("Decade and genre"),
           .toggled = false},
          ui::Text(tr("Decade and genre"), {.style = AppTypography::body(12.5, {.color = c.brand, .weight = 600})}))});
    }
    ui::Refs decades, genres;
    for (const auto& [decade, n] : _facets->decades) {
      const bool on = mix.decade() == decade;
      // A chosen decade or genre toggles: tapping it again asks for the mix without it. A decade
      // of 1990 is shown as "1990s".
      decades.push_back(chip(cx, std::to_string(decade) + "s", on, n,
                             [&mix, on, d = decade] { return mix.withDecade(on ? std::nullopt : std::optional(d)); }));
    }
    for (const auto& [genre, n] : _facets->genres) {
      const bool on = mix.genre() == genre;
      genres.push_back(chip(cx, genre, on, n,
                            [&mix, on, g = genre] { return mix.withGenre(on ? std::nullopt : std::optional(g)); }));
    }
    return ui::Column({.crossAxis = ui::CrossAxisAlignment::start, .spacing = 8},
                      {row(std::move(decades)), row(std::move(genres))});
  }

  // next is called once during the build to work out the mix this chip would lead to, and the tap
  // handler keeps that result.
  ui::Ref chip(ui::Context& cx, const std::string& text, bool chosen, std::optional<std::int64_t> count,
               const std::function<GameMix()>& next, bool needsSignIn = false) {
    const AppColors& c = AppColors::of(cx);
    const bool signedOut = needsSignIn && !AuthService::instance().user();
    // A chip is dimmed only when its count is known to be 0. A chosen one stays live so it can be
    // undone, and one that needs an account stays live so that it can open the login page.
    const bool disabled = !chosen && !signedOut && count && *count == 0;
    ui::Ref face = ui::Box(
        {.padding = {12, 7, 12, 7},
         .decoration = {.color = chosen ? c.brand : c.card,
                        .radius = 16,
                        .border = chosen ? ui::Border{} : ui::Border::all(c.line, 1)}},
        ui::Text(text, {.style = AppTypography::body(12.5, {.color = chosen ? c.background : c.text, .weight = 600})}));
    if (disabled) {
      return ui::Semantics(
          {.label = text, .role = ui::SemanticsRole::button, .flags = {.selected = false, .enabled = false}},
          ui::ExcludeSemantics(ui::Opacity(0.45, face)));
    }
    GameMix picked = next();
    auto onTap = [this, &cx, picked, signedOut] {
      if (signedOut) {
        signIn(cx);
        return;
      }
      // Tapping a chip that changes nothing only rebuilds and does not bother the owner, so no
      // count follows.
      if (!(picked == view().o.mix))
        view().o.onChanged(picked);
      else
        setState();
    };
    return Tactile({.onTap = onTap, .semanticLabel = text, .selected = chosen}, face);
  }

  // Signing in leaves the mix as it was, so didUpdateView would not ask for a count; it is asked
  // for here. Nothing happens if the login page closes without a user or this state has gone by
  // then.
  void signIn(ui::Context& cx) {
    auto alive = _alive.guard();
    auto route = ui::pageRoute({.builder = [](ui::Context&) { return ui::make<LoginScreen>(); }});
    base::spawn(base::launch([this, alive, route, &cx]() -> base::Task<void> {
      co_await ui::Navigator::of(cx).push(route);
      if (alive && AuthService::instance().user()) _count(0);
    }));
  }

  ui::Ref countLine(ui::Context& cx) {
    const AppColors& c = AppColors::of(cx);
    std::string text;
    // Failure is checked first, since facets from an earlier count may still be held. Before the
    // first answer the text is empty. With a minimum of 10, 0 gives the empty-mix line, 9 gives
    // "Only 9 here" and 400 gives "400 titles in this mix".
    if (_failed) {
      text = tr("The count did not load.");
    } else if (_facets) {
      const std::int64_t n = _facets->count;
      text = n == 0                 ? tr("Nothing in this mix yet. Widen it a little.")
             : n < view().o.minimum ? trf("Only {0} here. Widen it a little.", {n})
                                    : trf("{0} titles in this mix", {formatThousands(n)});
    }
    ui::SemanticsOptions said{.label = text, .role = ui::SemanticsRole::text};
    return ui::Semantics(std::move(said), ui::ExcludeSemantics(ui::Text(
                                              text, {.style = AppTypography::body(13, {.color = c.mutedText})})));
  }

  // The last facets that loaded, kept on show while a newer count is pending.
  std::optional<MixFacets> _facets;
  bool _failed = false;
  bool _more = false;
  // Number of the latest count asked for; a fetch carrying an older one discards its result.
  int _generation = 0;
  base::Timer _timer;
  base::AliveFlag _alive;
};

std::unique_ptr<ui::StateBase> PickerView::createState() const { return std::make_unique<PickerState>(); }

}  // namespace

ui::Ref MixPicker(MixPickerOptions o) { return ui::make<PickerView>(std::move(o)); }

}  // namespace bl
