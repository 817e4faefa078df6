/*
 * Drives a bottom sheet that walks a viewer from a title's download options to started downloads.
 * Opening the sheet or choosing a season loads options, which reset the picks and the current
 * step; the step screens then edit those picks, and the footer moves between steps or begins the
 * hand-over. The hand-over works on copies of options and picks, asks for links and starts the
 * answered files one after another. Work resumed after a wait must check that the sheet is still
 * alive, and for loads that no newer load has begun, before it touches the state.
 */
#include "features/fast_download/fast_download_sheet.h"

#include <algorithm>

#include "base/async/process_lifetime.h"
#include "core/api/api_exception.h"
#include "core/edition.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/retry_button.h"
#include "core/widgets/tactile.h"
#include "features/fast_download/step_sheet.h"
#include "features/player/launch/launch_services.h"
#include "features/shell/app_sheet.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/snack_bar.h"
#include "ui/scroll/scrollable.h"
#include "ui/text.h"

namespace bl {

namespace {

constexpr const char* kLoadFailed = "Couldn't load the download choices.";
constexpr const char* kNotReady = "This title is not ready for fast download yet.";

// Default behind the start hook: folds the file, the optional link and the args into one manager
// request. The parameters are taken by value, so they live in the coroutine frame while the start
// is awaited.
base::Task<DownloadResult> startWithManager(FastFile file, std::optional<FastLink> link, FastStartArgs args) {
  auto starting = DownloadManager::start(fastDownloadRequest(file, link, args));
  co_return co_await starting;
}

// Sorts a stored failure by rethrowing it: an ApiException gives its status, or 0 when it carries
// none, and anything else gives -1. So 403 stays 403, and callers can test for >= 0 to tell an API
// failure from other errors.
int refusalStatus(std::exception_ptr e) {
  try {
    std::rethrow_exception(e);
  } catch (const ApiException& a) {
    return a.status().value_or(0);
  } catch (...) {
  }
  return -1;
}

std::string lowerTrimmed(std::string s) {
  const auto from = s.find_first_not_of(" \t");
  // A blank or empty string has no first character to keep, so it leaves here; past this point
  // both searches are sure to find one. " Original\t" becomes "original".
  if (from == std::string::npos) return {};
  s = s.substr(from, s.find_last_not_of(" \t") - from + 1);
  // The unsigned char parameter matters: std::tolower is undefined for negative values, which
  // bytes of non-ASCII text can be when char is signed.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char ch) { return std::tolower(ch); });
  return s;
}

std::string countText(std::int64_t n, std::int64_t of) { return std::to_string(n) + " of " + std::to_string(of); }

std::string stepHeading(FastStep s) {
  switch (s) {
    case FastStep::season:
      return tr("Choose a season");
    case FastStep::episodes:
      return tr("Choose episodes");
    case FastStep::quality:
      return tr("Choose quality");
    case FastStep::audio:
      return tr("Choose audio");
    case FastStep::subtitles:
      return tr("Subtitles");
  }
  // Reached only if the value matches none of the cases above; the heading is then empty.
  return {};
}

ui::Ref muted(ui::Context& cx, std::string text) {
  return ui::Padding({.bottom = 10},
                     ui::Text(std::move(text), {.style = {.size = 12.5, .color = AppColors::of(cx).mutedText}}));
}

// Describes the title for the Premium offer. The poster meant for the offer wins, and the ordinary
// poster stands in when none was given.
PremiumUnlock unlockOf(const FastSheetArgs& a) {
  return {.title = a.title, .posterUrl = a.unlockPosterUrl ? a.unlockPosterUrl : a.posterUrl, .download = true};
}

}  // namespace

base::Slot<base::Task<FastOptions>(std::int64_t, std::optional<std::int64_t>)> FastSheetHooks::options{
    "FastSheetHooks.options", base::testSeam(), FastDownloadApi::options};
base::Slot<base::Task<FastLinks>(std::int64_t, FastChoice)> FastSheetHooks::links{
    "FastSheetHooks.links", base::testSeam(), FastDownloadApi::links};
// The manager's start takes a single request while this slot passes three values, so its default
// is the adapter above and not the manager's own function.
base::Slot<base::Task<DownloadResult>(FastFile, std::optional<FastLink>, FastStartArgs)> FastSheetHooks::start{
    "FastSheetHooks.start", base::testSeam(), startWithManager};
base::Slot<base::Task<SeasonZipSaved>(SeasonZipOptions)> FastSheetHooks::saveSrtZip{
    "FastSheetHooks.saveSrtZip", base::testSeam(), saveSeasonSubtitleZip};
base::Slot<base::Task<bool>(MeteredStart)> FastSheetHooks::confirmMetered{"FastSheetHooks.confirmMetered",
                                                                          base::testSeam(), confirmMeteredStart};

// The builder holds its own copy of the args and can make the view from it whenever it is called.
// Awaiting the shown sheet is what keeps this task open until the sheet closes.
base::Task<> showFastDownloadSheet(ui::Context& cx, FastSheetArgs args) {
  auto builder = [args](ui::Context&) { return ui::make<FastDownloadSheet>(args); };
  auto shown = showAppSheetAny(builder, cx,
                               {.barrierColor = ui::Color::black.withOpacity(0.55),
                                .constraints = ui::Constraints{.maxWidth = 560},
                                .isScrollControlled = true});
  co_await shown;
}

std::unique_ptr<ui::StateBase> FastDownloadSheet::createState() const {
  return std::make_unique<FastDownloadSheetState>();
}

// The first load names no season, which also tells the step rule in load() that the viewer has not
// chosen one.
void FastDownloadSheetState::initState() { loadSeason(std::nullopt); }

// Empty until options have arrived. Later the list is worked out afresh from the current options
// on each call, so positions in it should not be kept across a load.
std::vector<FastStep> FastDownloadSheetState::steps() const {
  return _options ? fastStepsFor(*_options, AppEdition::amharic) : std::vector<FastStep>{};
}

// Starts the load without waiting for it, so tap handlers can call this directly; load() deals
// with its own failures.
void FastDownloadSheetState::loadSeason(std::optional<std::int64_t> season) { base::spawn(load(season)); }

base::Task<> FastDownloadSheetState::load(std::optional<std::int64_t> season) {
  // Numbers this load so that only the newest may write its result. If season 1 is tapped as load
  // 2 and season 2 as load 3, the answer to load 2 finds _gen at 3 and is dropped, whichever
  // arrives first.
  const int gen = ++_gen;
  auto guard = _alive.guard();
  // Old options and picks stay in place while loading; _loading alone hides them. Clearing the
  // error here lets a retry go from the message back to the loading view.
  setState([&] {
    _loading = true;
    _error.reset();
  });
  std::exception_ptr failure;
  try {
    auto asking = FastSheetHooks::options(view().args.contentId, season);
    FastOptions answer = co_await asking;
    // The guard is tested before _gen because reading _gen on a freed state would be undefined. A
    // superseded load also leaves _loading alone, since the newer one will clear it.
    if (!alive(guard, this) || gen != _gen) co_return;
    const auto steps = fastStepsFor(answer, AppEdition::amharic);
    setState([&] {
      // The fresh answer decides the picks, except the .zip choice, which is carried over from
      // season to season. Picks must be derived before the answer is moved into _options below.
      _picks = picksAfterLoad(answer, AppEdition::amharic, _picks.srtZip);
      _step = stepAfterLoad(steps, season.has_value());
      _options = std::move(answer);
      _loading = false;
    });
    co_return;
  } catch (...) {
    // C++ does not allow co_await inside a catch handler, so the failure is kept and dealt with
    // after the block, where refused() can be awaited.
    failure = std::current_exception();
  }
  if (!alive(guard, this) || gen != _gen) co_return;
  const int status = refusalStatus(failure);
  // A refusal closes the sheet instead of showing an error. _loading stays true, so the loading
  // view remains up until the sheet goes.
  if (status == 401 || status == 403) {
    auto going = refused();
    co_await going;
    co_return;
  }
  setState([&] {
    _loading = false;
    _error = tr(status == 404 ? kNotReady : kLoadFailed);
  });
}

// The service refused the viewer: close, then offer Premium from the root.
base::Task<> FastDownloadSheetState::refused() {
  // The root navigator, its context and the unlock details are gathered before the pop, because
  // the sheet's own context and view may be gone after it. Nothing below the pop reads this state.
  ui::NavigatorState& root = ui::Navigator::rootOf(context());
  ui::Context* rootCx = &root.context();
  const PremiumUnlock unlock = unlockOf(view().args);
  ui::Navigator::of(context()).maybePop();
  if (!rootCx->mounted()) co_return;
  // The offer outlives the sheet, so it is tied to the root context and the process lifetime, not
  // to this state's guard.
  auto opening = LaunchHooks::openPremium(LaunchView(rootCx, base::processLifetime()), unlock);
  co_await opening;
}

void FastDownloadSheetState::go(FastStep target) {
  setState([&] {
    // The quality is settled again on entry because it is worked out from the options and the
    // current picks, which the earlier steps can change. It happens in the same setState as the
    // step change, so the step is first drawn with the new value.
    if (target == FastStep::quality && _options) _picks.quality = qualityOnEntering(*_options, _picks);
    _step = target;
  });
}

void FastDownloadSheetState::download() {
  // A tap is ignored before options exist, during a running hand-over, or when the picks select no
  // episode. handOver() relies on this: it dereferences _options without testing it.
  if (!_options || _busy || chosenEpisodes(*_options, _picks).empty()) return;
  base::spawn(handOver());
}

base::Task<> FastDownloadSheetState::handOver() {
  // Options, picks and args are copied because this task waits several times, and the state may
  // change or be freed meanwhile. From the links request to the last start, only these copies and
  // other locals are used, so closing the sheet does not stop the remaining files.
  const FastOptions o = *_options;
  const FastPicks p = _picks;
  const FastSheetArgs a = view().args;
  const std::int64_t bytes = choiceBytes(o, p, p.quality);
  setState([&] { _busy = true; });
  auto guard = _alive.guard();
  // The question gets the total size and file count of the choice, plus a liveness test that holds
  // the guard and not this state, so it can still be called after the sheet is gone.
  MeteredStart ask{.context = &context(),
                   .alive = [guard] { return bool(guard); },
                   .bytes = bytes,
                   .files = static_cast<int>(chosenEpisodes(o, p).size())};
  auto confirming = FastSheetHooks::confirmMetered(ask);
  const bool go = co_await confirming;
  if (!go) {
    // A declined question leaves the sheet open at the same step, with the button usable again.
    if (alive(guard, this)) setState([&] { _busy = false; });
    co_return;
  }
  if (!alive(guard, this)) co_return;
  // Messenger and root context are looked up while the sheet is known to be alive, since the
  // messages that follow the sheet's closing need them.
  ui::SnackBarMessengerState* appMessenger = ui::SnackBarMessenger::maybeOf(context());
  ui::NavigatorState& root = ui::Navigator::rootOf(context());
  ui::Context* rootCx = &root.context();
  std::size_t started = 0;
  std::optional<std::string> failed;
  FastLinks answer;
  std::exception_ptr failure;
  try {
    auto asking = FastSheetHooks::links(a.contentId, fastChoiceFor(o, p));
    answer = co_await asking;
    const FastStartArgs args{
        .contentId = a.contentId, .title = a.title, .isSeries = o.series, .posterUrl = a.posterUrl};
    for (const FastFile& f : answer.files) {
      auto link = fastLinkFor(f, answer, a.contentId, p);
      FastStartArgs fileArgs = args;
      // Only a file without a link carries the chosen subtitle languages in its start args.
      // fileArgs is a fresh copy for each file, so the languages do not leak into the next one.
      if (!link) fileArgs.subtitles = p.subs;
      auto starting = FastSheetHooks::start(f, link, fileArgs);
      const DownloadResult r = co_await starting;
      // A result without an id means the file did not start, and the loop stops there. With five
      // files and the third refused, started is 2, the message is kept, the last two are not
      // tried, and the first two are left running.
      if (!r.id) {
        failed = r.message.value_or(tr("Something went wrong."));
        break;
      }
      ++started;
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    // With the sheet gone there is no place to show the failure, so the task ends quietly.
    if (!alive(guard, this)) co_return;
    setState([&] { _busy = false; });
    const int status = refusalStatus(failure);
    if (status == 401 || status == 403) {
      auto going = refused();
      co_await going;
    } else {
      // Zero counts as an API failure here, so an ApiException without a status gives the
      // connection hint; -1, any other exception, gives the general one.
      showOverSheet(status >= 0 ? tr("Check your connection and try again.") : tr("Try again in a moment."));
    }
    co_return;
  }
  // The archive is saved only if at least one video started. The season test must come before
  // *p.season is read below. This stands ahead of the liveness check so that the archive is still
  // fetched when the viewer has already closed the sheet.
  if (p.srtZip && o.series && p.season && srtZipFits(p) && started > 0) {
    base::spawn(saveSrtZip(rootCx, appMessenger,
                           {.contentId = a.contentId,
                            .title = a.title,
                            .season = static_cast<int>(*p.season),
                            .languages = p.subs,
                            .quality = static_cast<int>(p.quality),
                            .audio = p.audio,
                            .episodes = std::vector<int>(p.picked.begin(), p.picked.end())}));
  }
  // Without this check, a sheet the viewer had already closed would lead to a pop through a freed
  // state. In that case the report below is skipped too.
  if (!alive(guard, this)) co_return;
  ui::Navigator::of(context()).maybePop();
  // The report is shown after the pop, so it uses the root context and the app's messenger and not
  // the sheet's. When the rule returns no report, nothing is shown.
  if (auto report = fastStartReport(started, answer.files.size(), failed, answer.skipped); report && rootCx->mounted())
    showAppSnackBar(*rootCx, report->title,
                    {.detail = report->detail, .kind = AppSnackKind::error, .messenger = appMessenger});
}

// Static because it runs on after the sheet has closed: it may use only its arguments, and it
// checks that the root context is still mounted once the save returns.
base::Task<> FastDownloadSheetState::saveSrtZip(ui::Context* rootCx, ui::SnackBarMessengerState* messenger,
                                                SeasonZipOptions ask) {
  auto saving = FastSheetHooks::saveSrtZip(std::move(ask));
  const SeasonZipSaved saved = co_await saving;
  if (!rootCx->mounted()) co_return;
  if (saved.path) {
    // Only the file name is shown: "/a/b/Show.zip" gives "Show.zip", and a path without a slash is
    // shown whole.
    const auto slash = saved.path->rfind('/');
    showAppSnackBar(*rootCx, "Subtitles saved",
                    {.detail = slash == std::string::npos ? *saved.path : saved.path->substr(slash + 1),
                     .kind = AppSnackKind::success,
                     .messenger = messenger});
  } else if (saved.failure == SubtitleFetchFailure::dailyLimit) {
    showAppSnackBar(*rootCx, "Daily season zip limit reached",
                    {.detail = "You can save 20 season zips a day. More after midnight.", .messenger = messenger});
  } else {
    showAppSnackBar(*rootCx, "Could not save the subtitles .zip",
                    {.detail = "The videos are downloading. Try the zip again later.",
                     .kind = AppSnackKind::error,
                     .messenger = messenger});
  }
}

// Goes through the messenger that build() wraps around the sheet under the same key, so the
// message belongs to the sheet while it stays open.
void FastDownloadSheetState::showOverSheet(const std::string& detail) {
  showAppSnackBar(
      context(), tr("Couldn't prepare the download"),
      {.detail = detail, .kind = AppSnackKind::error, .messenger = SheetMessenger::messengerOf(_messengerKey)});
}

ui::Ref FastDownloadSheetState::build(ui::Context& cx) {
  const AppColors& c = AppColors::of(cx);
  const FastSheetArgs& a = view().args;
  ui::Refs parts{
      ui::make<SheetOnly>(ui::Padding(
          {.top = 10}, ui::Center(ui::Box({.width = 36, .height = 4, .decoration = {.color = c.line, .radius = 2}})))),
      StepSheetHeader(cx, {.heading = tr("In the app"),
                           .subtitle = a.title,
                           .posterUrl = a.posterUrl,
                           .icon = AppIcons::downloadTray})};
  // Options from an earlier load survive a reload, so having them is not enough: the bar and
  // footer are also held back while loading. After a failed reload the bar returns but the footer
  // does not, leaving Retry as the way on.
  const bool ready = _options && !_loading;
  const auto all = steps();
  const auto at = std::find(all.begin(), all.end(), _step);
  if (ready) parts.push_back(StepSheetBar(cx, static_cast<int>(all.size()), static_cast<int>(at - all.begin())));
  // Only the body scrolls; header, bar and footer keep their places. Shrink-wrapping, with the
  // minimum-size column below, keeps a short step's sheet short.
  parts.push_back(
      ui::Flexible(ui::ScrollView({.padding = ui::Insets::symmetric(20, 0), .shrinkWrap = true}, body(cx))));
  if (ready && !_error) parts.push_back(footer(cx));
  ui::Ref sheet =
      ui::Box({.decoration = {.color = c.sheet, .radius = sheetRadius(cx), .border = ui::Border::all(c.line, 1)}},
              ui::Column({.mainAxisSize = ui::MainAxisSize::min}, std::move(parts)));
  return ui::make<SheetMessenger>(_messengerKey, sheet);
}

// Chooses between loading, error and the current step, in that order. The step builders
// dereference _options without a check, so they may run only after the two early returns here.
ui::Ref FastDownloadSheetState::body(ui::Context& cx) {
  if (_loading) return StepSheetLoading(cx);
  if (_error || !_options) {
    ui::Refs parts{
        AppIcon(AppIcons::warning, {.size = 28, .color = AppColors::of(cx).mutedText}), ui::Gap(10),
        ui::Text(_error.value_or(tr(kLoadFailed)),
                 {.style = {.size = 14, .color = AppColors::of(cx).onSheet}, .align = ui::TextAlign::center}),
        ui::Gap(14),
        RetryButton({.onPressed = [this] { loadSeason(_picks.season); }, .label = "Retry", .autofocus = true})};
    if (auto link = otherFiles(cx)) parts.push_back(link);
    return ui::Padding({.vertical = 24}, ui::Column({}, std::move(parts)));
  }
  // The position is zero-based, so one is added for display: the second of four steps reads "Step
  // 2 of 4".
  const auto all = steps();
  const auto index = std::find(all.begin(), all.end(), _step) - all.begin();
  const AppColors& c = AppColors::of(cx);
  ui::Refs parts{
      ui::Padding({.bottom = 12},
                  ui::Row({}, {ui::Expanded(ui::Text(stepHeading(_step),
                                                     {.style = {.size = 16, .weight = 700, .color = c.onSheet}})),
                               ui::Text(trf("Step {0} of {1}", {static_cast<std::int64_t>(index + 1),
                                                                static_cast<std::int64_t>(all.size())}),
                                        {.style = {.size = 12, .color = c.mutedText}})})),
      stepBody(cx)};
  // The way out to other copies is offered on the first step, and in the error view above, but not
  // on later steps.
  if (index == 0)
    if (auto link = otherFiles(cx)) parts.push_back(link);
  // The key changes with the step, marking each step's content as distinct from the one it
  // replaces.
  return ui::Keyed(ui::Key("fast-step-" + std::to_string(static_cast<int>(_step))),
                   ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch}, std::move(parts)));
}

ui::Ref FastDownloadSheetState::stepBody(ui::Context& cx) {
  switch (_step) {
    case FastStep::season:
      return seasons(cx);
    case FastStep::episodes:
      return episodes(cx);
    case FastStep::quality:
      return qualities(cx);
    case FastStep::audio:
      return audios(cx);
    case FastStep::subtitles:
      return subtitles(cx);
  }
  return nullptr;
}

ui::Ref FastDownloadSheetState::otherFiles(ui::Context& cx) {
  auto onOther = view().args.onOtherFiles;
  // Null means there is nothing to offer, so callers test the result before adding it.
  if (!onOther) return nullptr;
  const std::string label = view().args.isSeries ? tr("Other versions and extras") : tr("Other copies of this title");
  return ui::Padding({.top = 8},
                     Tactile({.onTap =
                                  [this, onOther] {
                                    ui::Navigator::of(context()).maybePop();
                                    onOther();
                                  }},
                             ui::Text(label, {.style = {.size = 13, .weight = 600, .color = AppColors::of(cx).ring}}),
                             ui::Key("fast-other-files")));
}

ui::Ref FastDownloadSheetState::seasons(ui::Context& cx) {
  const FastOptions& o = *_options;
  ui::Refs rows;
  for (std::int64_t season : o.seasons) {
    std::optional<std::string> detail;
    auto total = o.seasonTotals.find(season);
    // A season absent from the totals counts as 0. With totals {1: 8, 2: 1} and seasons 1 to 3,
    // the rows read "8 episodes", "1 episode" and "Original files"; with no totals at all, no row
    // has a detail.
    const std::int64_t count = total == o.seasonTotals.end() ? 0 : total->second;
    if (count == 1)
      detail = tr("1 episode");
    else if (count > 1)
      detail = std::to_string(count) + " episodes";
    else if (!o.seasonTotals.empty())
      detail = tr("Original files");
    rows.push_back(StepRow(cx, {.label = trf("Season {0}", {season}),
                                .detail = detail,
                                .on = _picks.season == season,
                                .single = true,
                                .onTap = [this, season] { loadSeason(season); },
                                .key = "fast-season-" + std::to_string(season)}));
  }
  return ui::Column({}, std::move(rows));
}

ui::Ref FastDownloadSheetState::episodes(ui::Context& cx) {
  const FastOptions& o = *_options;
  // Decides both the link's text and its effect. With 10 episodes listed and 10 picked, the tap
  // leaves the new set empty; with 9 picked, it fills the set with every numbered episode.
  const bool every = _picks.picked.size() == o.episodes.size();
  ui::Refs rows{
      ui::Row({}, {ui::Expanded(muted(cx, trf("{0} of {1} selected", {static_cast<std::int64_t>(_picks.picked.size()),
                                                                      static_cast<std::int64_t>(o.episodes.size())}))),
                   Tactile({.onTap =
                                [this, every] {
                                  setState([&] {
                                    std::set<std::int64_t> next;
                                    if (!every)
                                      for (const auto& e : _options->episodes)
                                        if (e.episode) next.insert(*e.episode);
                                    _picks.picked = std::move(next);
                                  });
                                }},
                           ui::Text(every ? tr("Select none") : tr("Select all"),
                                    {.style = {.size = 13, .weight = 600, .color = AppColors::of(cx).ring}}),
                           ui::Key("fast-select-all"))})};
  for (const auto& note : episodeNotes(o, _picks)) rows.push_back(muted(cx, note));
  for (const FastEpisode& e : o.episodes) {
    const auto n = e.episode;
    rows.push_back(StepRow(cx, {.label = e.name ? e.label + " · " + *e.name : e.label,
                                .detail = episodeLine(o, _picks, e),
                                .on = n && _picks.picked.contains(*n),
                                .onTap =
                                    [this, n] {
                                      // Picks are kept by episode number, so a row without one is
                                      // never marked and ignores taps; its key ends in "film".
                                      if (!n) return;
                                      setState([&] {
                                        auto next = _picks.picked;
                                        // erase returns how many it removed, which makes this a
                                        // toggle: tapping 2 in {1, 2, 3} gives {1, 3}, and tapping
                                        // it again puts it back.
                                        if (!next.erase(*n)) next.insert(*n);
                                        _picks.picked = std::move(next);
                                      });
                                    },
                                .key = "fast-episode-" + (n ? std::to_string(*n) : std::string("film"))}));
  }
  return ui::Column({}, std::move(rows));
}

ui::Ref FastDownloadSheetState::qualities(ui::Context& cx) {
  const auto list = qualityList(*_options, _picks);
  // The footer tests the same list, so an empty one shows this note and also disables Next.
  if (list.empty()) return muted(cx, tr(kNotReady));
  ui::Refs rows;
  for (const FastQuality& q : list) {
    const std::int64_t h = q.height;
    rows.push_back(StepRow(cx, {.label = q.label,
                                .detail = qualityNote(*_options, _picks, h),
                                .trailing = sizeText(choiceBytes(*_options, _picks, h)),
                                .on = h == _picks.quality,
                                .single = true,
                                .onTap = [this, h] { setState([&] { _picks.quality = h; }); },
                                .key = "fast-quality-" + std::to_string(h)}));
  }
  return ui::Column({}, std::move(rows));
}

ui::Ref FastDownloadSheetState::audios(ui::Context& cx) {
  const FastOptions& o = *_options;
  const auto listed = static_cast<std::int64_t>(o.episodes.size());
  ui::Refs rows;
  for (const FastAudio& track : o.audios) {
    std::optional<std::string> detail, trailing;
    // The extra "Original" is left out when the label already says so, whatever its case or
    // surrounding blanks.
    if (track.original && lowerTrimmed(track.label) != "original") detail = tr("Original");
    // A series track covering fewer episodes than are listed shows its reach, such as "7 of 10";
    // full coverage shows nothing.
    if (o.series && track.episodes < listed) trailing = countText(track.episodes, listed);
    const auto key = track.key;
    rows.push_back(StepRow(cx, {.label = track.label,
                                .detail = detail,
                                .trailing = trailing,
                                .on = key && *key == _picks.audio,
                                .single = true,
                                .onTap =
                                    [this, key] {
                                      if (key) setState([&] { _picks.audio = *key; });
                                    },
                                .key = "fast-audio-" + key.value_or("")}));
  }
  const FastAudio* chosen = nullptr;
  for (const auto& track : o.audios)
    if (track.key == _picks.audio) chosen = &track;
  // The fallback note appears only when it applies: a series, a chosen track that is not the
  // original, and at least one episode lacking it.
  if (o.series && chosen && !chosen->original && episodesLackingAudio(o, _picks) > 0)
    rows.push_back(muted(cx, trf("Episodes without {0} get their original audio.", {chosen->label})));
  return ui::Column({}, std::move(rows));
}

ui::Ref FastDownloadSheetState::subtitles(ui::Context& cx) {
  const FastOptions& o = *_options;
  if (o.subtitles.empty()) return muted(cx, tr("No subtitles for this title yet."));
  std::size_t release = 0;
  const auto chosen = chosenEpisodes(o, _picks);
  // Counts the chosen episodes that come from a release, since those keep subtitles beside the
  // file. None gives the first text, all of them the second, and a mix such as 3 of 8 the third.
  // With nothing chosen the count is 0, so the first text is used.
  for (const FastEpisode* e : chosen) release += e->fromRelease ? 1 : 0;
  ui::Refs parts{muted(cx, release == 0 ? tr("Added inside the file. You can turn them on or off in your player.")
                           : release == chosen.size() ? tr("Kept beside each file, and the player shows them.")
                                                      : tr("Added inside our own files. Original files keep them "
                                                           "beside them, and the player shows them."))};
  // Default languages come first, in the order of the defaults, then the rest in listed order.
  // Subtitles am, en, fr with defaults en, am give en, am, fr; a default with no matching subtitle
  // adds no chip.
  std::vector<const FastSubtitle*> ordered;
  for (const auto& lang : o.defaults.subtitles)
    for (const auto& s : o.subtitles)
      if (s.language == lang) ordered.push_back(&s);
  for (const auto& s : o.subtitles)
    if (std::find(o.defaults.subtitles.begin(), o.defaults.subtitles.end(), s.language) == o.defaults.subtitles.end())
      ordered.push_back(&s);
  const auto listed = static_cast<std::int64_t>(o.episodes.size());
  ui::Refs chips;
  for (const FastSubtitle* s : ordered) {
    std::string label = s->label;
    // Partial coverage in a series is added to the label, for example " 7/10".
    if (o.series && s->episodes < listed) label += " " + std::to_string(s->episodes) + "/" + std::to_string(listed);
    const std::string lang = s->language;
    const bool on = std::find(_picks.subs.begin(), _picks.subs.end(), lang) != _picks.subs.end();
    chips.push_back(StepChip(
        cx, label, on,
        [this, lang] {
          setState([&] {
            auto& subs = _picks.subs;
            auto it = std::find(subs.begin(), subs.end(), lang);
            if (it != subs.end())
              subs.erase(it);
            else
              subs.push_back(lang);
          });
        },
        "fast-sub-" + lang));
  }
  parts.push_back(ui::Wrap({.spacing = 8, .runSpacing = 8}, std::move(chips)));
  // Hiding this row does not clear srtZip, which is why the hand-over asks srtZipFits again before
  // it saves the archive.
  if (o.series && srtZipFits(_picks)) {
    parts.push_back(ui::Gap(12));
    parts.push_back(StepRow(cx, {.label = "Also as .srt files in one .zip",
                                 .on = _picks.srtZip,
                                 .onTap = [this] { setState([&] { _picks.srtZip = !_picks.srtZip; }); },
                                 .key = "fast-download-srt-zip"}));
  }
  return ui::Column({.crossAxis = ui::CrossAxisAlignment::start}, std::move(parts));
}

// Needs loaded options, which build() ensures by adding the footer only when ready and without an
// error.
ui::Ref FastDownloadSheetState::footer(ui::Context& cx) {
  const FastOptions& o = *_options;
  const auto all = steps();
  const auto index = std::find(all.begin(), all.end(), _step) - all.begin();
  const bool last = index + 1 == static_cast<long>(all.size());
  const auto count = static_cast<std::int64_t>(chosenEpisodes(o, _picks).size());
  const std::string size = sizeText(choiceBytes(o, _picks, _picks.quality));
  std::string label;
  if (last) {
    label = _busy ? tr("Starting…")
                  : trf("Download{0} · {1}", {count >= 2 ? " " + trf("{0} episodes", {count}) : std::string(), size});
  } else if (_step == FastStep::episodes || _step == FastStep::quality) {
    label = trf("Next · {0}{1}", {count >= 2 ? trf("{0} episodes", {count}) + " · " : std::string(), size});
  } else {
    label = tr("Next");
  }
  // Blocks the main button while starting, on the episode step with nothing picked, and on the
  // quality step with nothing to choose from.
  const bool enabled = !_busy && !(_step == FastStep::episodes && _picks.picked.empty()) &&
                       !(_step == FastStep::quality && qualityList(o, _picks).empty());
  std::function<void()> back;
  // The first step has no step before it, so back stays empty there. The target is captured by
  // value because the list is local to this call.
  if (index > 0) back = [this, to = all[index - 1]] { go(to); };
  // all[index + 1] is read only when this is not the last step, so the lookup cannot run past the
  // end.
  std::function<void()> main = last ? std::function<void()>([this] { download(); })
                                    : std::function<void()>([this, to = all[index + 1]] { go(to); });
  return StepSheetFooter(cx, {.label = label,
                              .enabled = enabled,
                              .onMain = main,
                              .onBack = back,
                              .icon = last ? std::optional(AppIcons::downloadTray) : std::nullopt});
}

}  // namespace bl
