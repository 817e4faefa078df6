/*
 * Draws the import card and runs an import from choosing files to watching the service's job. The
 * card's state first asks for the latest job; while one is running the card shows its progress
 * panel alone, and otherwise it offers the form. Attaching fills the file list, starting hands
 * files, options and source to LibraryImport, and the job that comes back replaces the one held. A
 * repeating timer then refreshes that job until it stops running. Three free functions turn a job
 * into the panel's title, detail and bar width, and the picked source's configuration supplies the
 * form's wording, colours and file limits.
 */
#include "features/me/widgets/import_section.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "base/async/alive.h"
#include "base/async/clock.h"
#include "core/file_pick.h"
#include "core/i18n/tr.h"
#include "core/links.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/settings_kit.h"
#include "core/widgets/tactile.h"
#include "core/widgets/view_link_messenger.h"
#include "features/me/widgets/settings_icons.h"
#include "ui/animation/implicit.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/text.h"

namespace bl {

// Failure is tested first, then completion, so the lines below deal with a job that is neither.
// Items still waiting for a match keep the title at "Importing…" even in the "processing" state;
// "Finishing up…" needs that state and a pendingMatch of 0.
std::string importJobTitle(const ImportJob& job) {
  if (job.failed()) return tr("Import failed");
  if (job.done()) return tr("Import finished");
  if (job.pendingMatch != 0) return tr("Importing…");
  return job.state == "processing" ? tr("Finishing up…") : tr("Importing…");
}

// A failed job gives its own error text, or a general one when it has none. A finished job reads
// "120 added · 3 unmatched", without the second part when nothing is unmatched. Otherwise the line
// counts items, such as "40 of 200 · 35 added so far", and the last part waits for the first added
// item.
std::string importJobDetail(const ImportJob& job) {
  if (job.failed()) return job.error.value_or(tr("Something went wrong. Try the export again."));
  if (job.done()) {
    std::string d = std::to_string(job.importedItems) + " added";
    if (job.unmatchedCount > 0) d += " · " + std::to_string(job.unmatchedCount) + " unmatched";
    return d;
  }
  std::string d = std::to_string(job.processedItems) + " of " + std::to_string(job.totalItems);
  if (job.addedNow >= 1) d += " · " + std::to_string(job.addedNow) + " added so far";
  return d;
}

// A total of 0 or less returns the smallest share before the division can be reached. Otherwise 50
// of 200 gives 0.25, 2 of 200 gives 0.01 and is raised to 0.04 so that a sliver of the bar shows,
// and a processed count above the total stops at 1.
double importJobProgress(const ImportJob& job) {
  if (job.totalItems <= 0) return 0.04;
  return std::clamp(static_cast<double>(job.processedItems) / static_cast<double>(job.totalItems), 0.04, 1.0);
}

namespace {

ui::Ref jobPanel(const AppColors& c, const ImportJob& job, ui::Color brand) {
  ui::Refs col = {
      ui::Text(importJobTitle(job),
               {.style = AppTypography::head(14.5, {.color = job.failed() ? c.danger : c.text, .weight = 600})}),
      ui::Gap(4), ui::Text(importJobDetail(job), {.style = AppTypography::body(12.5, {.color = c.mutedText})})};
  // A finished or failed job keeps its title and detail but loses the bar.
  if (job.running()) {
    col.push_back(ui::Gap(12));
    col.push_back(ui::Box(
        {.height = 6, .decoration = {.color = c.muted, .radius = 999}, .clip = true},
        ui::FractionallySized({.widthFactor = importJobProgress(job), .alignment = ui::Alignment::centerLeft},
                              ui::Box({.decoration = {.color = brand, .radius = 999}}))));
  }
  return ui::Keyed(ui::Key("import-job"),
                   ui::Box({.padding = ui::Insets::all(16),
                            .decoration = {.color = c.background,
                                           .radius = 16,
                                           .border = ui::Border::all(job.failed() ? c.danger.withOpacity(0.4)
                                                                                  : c.line.withOpacity(0.8),
                                                                     1)}},
                           ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch}, std::move(col))));
}

class ImportView : public ui::StatefulView {
 public:
  ImportView() : StatefulView(ui::Key("settings-import")) {}
  std::unique_ptr<ui::StateBase> createState() const override;
};

// Holds all that the card remembers: whether it is open, the form's choices, and the job with its
// timer. Closing the card drops only the built body, so attached files and options are still there
// when it opens again.
class ImportState : public ui::State<ImportView> {
 public:
  void initState() override { base::spawn(loadLatest()); }
  // The timer's callback holds a bare pointer to this state, so the timer has to stop before the
  // state goes.
  void dispose() override { _poll.cancel(); }

  ui::Ref build(ui::Context& cx) override {
    const AppColors& c = AppColors::of(cx);
    ui::Ref chevron = ui::AnimatedRotation(
        _open ? 0.5 : 0.0, {.durationMs = 220},
        AppIcon(AppIcons::chevronDown, {.size = 18, .stroke = 1.8, .color = c.mutedText}));
    return SettingsCard({.title = tr("Import"),
                         .subtitle = tr("Bring your library across from Letterboxd, IMDb or Trakt."),
                         .icon = SettingsIcons::downloadLine,
                         .iconColor = ui::Color(0xFF00E054),
                         .trailing = chevron,
                         .onTap = [this] { setState([&] { _open = !_open; }); },
                         .child = _open ? body(c) : nullptr});
  }

  // Empty until the service has reported a job or one has been started here.
  const std::optional<ImportJob>& job() const { return _job; }

 private:
  // Follows _source, so the steps, option notes, colours and file rules all change with the chosen
  // pill.
  const ImportSourceConfig& config() const { return importConfig(_source); }

  // A running job shows the panel alone, which also keeps a second import from being started from
  // here. A finished or failed job shows the panel above the form, and with no job there is just
  // the form.
  ui::Ref body(const AppColors& c) {
    ui::Refs col;
    const bool shown = _job && (_job->running() || _job->done() || _job->failed());
    if (shown) {
      col.push_back(jobPanel(c, *_job, config().brand));
      col.push_back(ui::Gap(20));
    }
    if (!_job || !_job->running()) {
      std::string attached;
      // The attach button names the chosen files in place of its usual label, as in "a.csv,
      // b.csv".
      for (const ImportFile& f : _files) attached += (attached.empty() ? "" : ", ") + f.name;
      std::function<void()> start;
      // The start button gets an empty callback until there is at least one file and at least one
      // option is on. startImport() tests the same again.
      if (!_files.empty() && _options.any()) start = [this] { base::spawn(startImport()); };
      col.insert(col.end(),
                 {sourcePills(c), ui::Gap(20), steps(c), ui::Gap(20), options(c), ui::Gap(18),
                  SettingsButton({.label = attached.empty() ? config().attachLabel : attached,
                                  .onTap = [this] { base::spawn(attach()); },
                                  .icon = SettingsIcons::downloadLine,
                                  .expand = true},
                                 ui::Key("import-attach")),
                  ui::Gap(10),
                  SettingsButton({.label = tr("Start import"),
                                  .onTap = start,
                                  .kind = SettingsButtonKind::filled,
                                  .busy = _starting,
                                  .fill = config().brand,
                                  .foreground = config().onBrand,
                                  .expand = true},
                                 ui::Key("import-start"))});
    }
    return ui::Padding({.top = 16}, ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch}, std::move(col)));
  }

  ui::Ref sourcePills(const AppColors& c) {
    ui::Refs pills;
    for (ImportSource s : {ImportSource::letterboxd, ImportSource::imdb, ImportSource::trakt}) {
      const ImportSourceConfig& cfg = importConfig(s);
      const bool selected = s == _source;
      pills.push_back(Tactile(
          {.onTap = [this, s] { setState([&] {
             // File rules belong to a source: the extensions and the number of files come from its
             // configuration. The attached files are therefore dropped with the change, while the
             // options stay as they were.
             _source = s;
             _files.clear();
           }); },
           .scale = 0.97,
           .semanticLabel = cfg.label,
           .selected = selected},
          ui::Box({.padding = {14, 8, 14, 8},
                   .decoration = {.color = selected ? c.muted : c.background,
                                  .radius = 999,
                                  .border = ui::Border::all(selected ? cfg.brand.withOpacity(0.55) : c.line, 1)}},
                  ui::Row({.mainAxisSize = ui::MainAxisSize::min},
                          {ui::Box({.width = 8, .height = 8, .decoration = {.color = cfg.brand, .shape = ui::Shape::circle}}),
                           ui::Gap(8),
                           ui::Text(cfg.label, {.style = AppTypography::body(12.5, {.color = selected ? c.text : c.mutedText,
                                                                                    .weight = 500})})})),
          ui::Key("import-source-" + importSourceName(s))));
    }
    return ui::Wrap({.spacing = 8, .runSpacing = 8}, std::move(pills));
  }

  // Words in a wrap, so the lines break between words as in one paragraph; a link stays
  // its own control for taps and the screen reader.
  ui::Ref stepText(const AppColors& c, const std::string& text, ui::Color brand) {
    const ui::TextStyle plain = AppTypography::body(13, {.color = c.mutedText});
    ui::TextStyle bold = AppTypography::body(13, {.color = c.text, .weight = 600});
    ui::Refs words;
    for (const std::vector<StepPiece>& word : stepWords(parseStepText(text))) {
      ui::Refs pieces;
      for (const StepPiece& p : word) pieces.push_back(stepPiece(p, plain, bold, brand));
      // One word can consist of several pieces, such as a bold name followed by a plain comma.
      // They go in a row of their own, so the wrap can't break the line between them.
      words.push_back(pieces.size() == 1 ? pieces.front()
                                         : ui::Row({.mainAxisSize = ui::MainAxisSize::min}, std::move(pieces)));
    }
    return ui::Wrap({}, std::move(words));
  }

  // Bold and plain pieces are bare text; a link starts from the plain style, so it matches the
  // words around it in size and weight, and adds the brand colour and an underline.
  ui::Ref stepPiece(const StepPiece& p, const ui::TextStyle& plain, const ui::TextStyle& bold, ui::Color brand) {
    if (p.kind != StepPiece::Kind::link)
      return ui::Text(p.text, {.style = p.kind == StepPiece::Kind::bold ? bold : plain});
    ui::TextStyle link = plain;
    link.color = brand;
    link.decoration = ui::TextDecoration::underline;
    link.decorationColor = brand.withOpacity(0.5);
    // The address is copied into the callback because p belongs to a list that stepText() drops
    // when it returns, long before a tap.
    return Tactile({.onTap = [this, url = p.url] { base::spawn(openStepLink(url)); },
                    .scale = 1,
                    .semanticLabel = p.text,
                    .semanticRole = ui::SemanticsRole::link},
                   ui::Text(p.text, {.style = link}));
  }

  // The messenger lives in this coroutine's frame and is passed on by pointer, so the call has to
  // be awaited here for the messenger to outlast it. It is given an alive guard because the card
  // may go away while the link opens.
  base::Task<> openStepLink(std::string url) {
    ViewLinkMessenger messenger(&context(), _alive.guard());
    auto opening = openLinkOrSay(&messenger, std::move(url), tr("the link"));
    co_await opening;
  }

  ui::Ref steps(const AppColors& c) {
    const ImportSourceConfig& cfg = config();
    ui::Refs rows;
    for (std::size_t i = 0; i < cfg.steps.size(); ++i) {
      // The gap goes before each step but the first, so none trails the list. Numbers and keys
      // count from 1: the step at index 0 is "import-step-1".
      if (i) rows.push_back(ui::Gap(12));
      rows.push_back(ui::Row(
          {.crossAxis = ui::CrossAxisAlignment::start},
          {ui::Box({.width = 20, .height = 20,
                    .decoration = {.shape = ui::Shape::circle, .border = ui::Border::all(cfg.brand.withOpacity(0.6), 1)},
                    .alignment = ui::Alignment::center},
                   ui::Text(std::to_string(i + 1), {.style = AppTypography::body(10.5, {.color = cfg.brand, .weight = 600})})),
           ui::Gap(12), ui::Expanded(ui::Keyed(ui::Key("import-step-" + std::to_string(i + 1)), stepText(c, cfg.steps[i], cfg.brand)))}));
    }
    return ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch}, std::move(rows));
  }

  // One check box row. The caller passes the present value in on and a flip function that changes
  // the matching field, so the row itself needn't know which option it stands for. The flip runs
  // on _options inside setState, and the rebuild then passes the new value back in. An empty note
  // leaves out the second line and its gap.
  ui::Ref optionRow(const AppColors& c, const std::string& label, const std::string& note, bool on,
                    std::function<void(ImportOptions&)> flip, const std::string& key) {
    const ImportSourceConfig& cfg = config();
    ui::Ref box = ui::Box(
        {.width = 18, .height = 18,
         .decoration = {.color = on ? cfg.brand : ui::Color::transparent, .radius = 5,
                        .border = ui::Border::all(on ? cfg.brand : c.mutedText, 1.5)},
         .alignment = ui::Alignment::center},
        on ? AppIcon(AppIcons::check, {.size = 12, .stroke = 3, .color = cfg.onBrand}) : nullptr);
    ui::Refs text = {ui::Text(label, {.style = AppTypography::head(13.5, {.color = c.text, .weight = 600})})};
    if (!note.empty()) {
      text.push_back(ui::Gap(4));
      text.push_back(ui::Text(note, {.style = AppTypography::body(12, {.color = c.mutedText})}));
    }
    return Tactile({.onTap = [this, flip] { setState([&] { flip(_options); }); },
                    .scale = 0.99,
                    .semanticLabel = label,
                    .semanticRole = ui::SemanticsRole::checkBox,
                    .toggled = on},
                   ui::Box({.padding = ui::Insets::all(14),
                            .decoration = {.color = c.background, .radius = 14,
                                           .border = ui::Border::all(on ? cfg.brand.withOpacity(0.4) : c.line, 1)}},
                           ui::Row({.crossAxis = ui::CrossAxisAlignment::start},
                                   {box, ui::Gap(12),
                                    ui::Expanded(ui::Column({.crossAxis = ui::CrossAxisAlignment::start,
                                                             .mainAxisSize = ui::MainAxisSize::min},
                                                            std::move(text)))})),
                   ui::Key("import-option-" + key));
  }

  ui::Ref options(const AppColors& c) {
    const ImportSourceConfig& cfg = config();
    ui::Refs rows = {
        optionRow(c, tr("Watched"), cfg.watchedNote, _options.watched, [](ImportOptions& o) { o.watched = !o.watched; }, "watched"),
        optionRow(c, tr("Watchlist"), tr("Preserves the date titles were added where available."), _options.watchlist,
                  [](ImportOptions& o) { o.watchlist = !o.watchlist; }, "watchlist"),
        optionRow(c, tr("Ratings"), cfg.ratingsNote, _options.ratings, [](ImportOptions& o) { o.ratings = !o.ratings; }, "ratings")};
    // The last two rows depend on the source: Likes is left out for IMDb, and review text appears
    // where the configuration has a note for it.
    if (cfg.source != ImportSource::imdb)
      rows.push_back(optionRow(c, tr("Likes"), cfg.likesNote, _options.liked, [](ImportOptions& o) { o.liked = !o.liked; }, "liked"));
    if (cfg.reviewsNote)
      rows.push_back(optionRow(c, tr("Review text (optional)"), *cfg.reviewsNote, _options.reviews,
                               [](ImportOptions& o) { o.reviews = !o.reviews; }, "reviews"));
    return ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .spacing = 10}, std::move(rows));
  }

  // Runs once, when the card is created. A failed read is passed over in silence and leaves the
  // card as if there were no job, with the form ready to use.
  base::Task<> loadLatest() {
    auto alive = _alive.guard();
    std::optional<ImportJob> job;
    try {
      auto reading = LibraryImport::latest();
      job = co_await reading;
    } catch (const std::exception&) {
      co_return;
    }
    // A job started meanwhile is newer than this answer.
    if (!alive || !mounted() || _job) co_return;
    setState([&] {
      _job = job;
      // A job found running opens the card by itself. Polling doesn't touch _open, so a viewer who
      // closes the card again finds it stays closed.
      if (_job && _job->running() && !_autoOpened) _open = _autoOpened = true;
    });
    if (_job && _job->running()) startPolling();
  }

  // The old timer is cancelled first, so at most one is asking at a time, even when a new import
  // follows an earlier one.
  void startPolling() {
    _poll.cancel();
    // The guard is taken when the timer fires and travels with that tick, which may still be
    // waiting for its answer when the card is gone.
    _poll = base::Timer::periodic(2000, [this] { base::spawn(tick(_alive.guard())); });
  }

  // One question about the current job. An exception or an empty answer leaves the last known job
  // on show and the timer running, so the next tick tries again 2 s later.
  base::Task<> tick(base::AliveGuard alive) {
    if (!alive || !_job) {
      // With the state gone even _poll is out of reach, so the timer is cancelled here only if the
      // state is alive and merely has no job.
      if (alive) _poll.cancel();
      co_return;
    }
    std::optional<ImportJob> next;
    try {
      auto reading = LibraryImport::get(_job->id);
      next = co_await reading;
    } catch (const std::exception&) {
      co_return;
    }
    if (!alive || !mounted()) co_return;
    if (!next) co_return;
    setState([&] { _job = next; });
    // This answer was the final one, so the panel keeps it and the asking ends.
    if (!_job->running()) _poll.cancel();
  }

  // Lets the viewer pick files and keeps them for startImport(). Nothing changes in the card until
  // each picked file has passed its check, so cancelling or a wrong file leaves an earlier choice
  // in place.
  base::Task<> attach() {
    auto alive = _alive.guard();
    const ImportSourceConfig& cfg = config();
    const platform::PickFileOptions picking{.title = cfg.attachLabel, .extensions = cfg.extensions};
    std::vector<platform::PickedFile> picked;
    // A source that takes one file gets the single-file picker; others get the picker for several.
    if (cfg.maxFiles < 2) {
      auto one = FilePick::once([picking] { return platform::filePicker().pickFile(picking); });
      auto got = co_await one;
      // The answer is wrapped twice, and either layer can be empty. Both cases leave the list
      // empty, which ends the method below.
      if (got && *got) picked.push_back(**got);
    } else {
      auto several = FilePick::once([picking] { return platform::filePicker().pickFiles(picking); });
      auto got = co_await several;
      if (got) picked = std::move(*got);
    }
    if (picked.empty() || !alive || !mounted()) co_return;
    // The picker isn't told the limit, so it is applied here: with a limit of 2 and five files
    // picked, the first two stay.
    if (static_cast<int>(picked.size()) > cfg.maxFiles) picked.resize(cfg.maxFiles);
    std::vector<ImportFile> kept;
    for (const platform::PickedFile& f : picked) {
      const std::string name = f.path.filename().string();
      // One file that doesn't fit turns down the whole selection, with the source's hint as the
      // detail.
      if (!importFileFits(name, cfg.extensions)) {
        showAppSnackBar(context(), tr("Wrong kind of file"), {.detail = cfg.attachHint, .kind = AppSnackKind::error});
        co_return;
      }
      kept.push_back({f.path.string(), name});
    }
    // Takes the place of the earlier files and doesn't add to them, so the limit holds over
    // repeated picks.
    setState([&] { _files = std::move(kept); });
  }

  // Sends the form to the service. Between the test of _starting and setting it there is no wait,
  // so a second tap can't slip a second import in.
  base::Task<> startImport() {
    if (_files.empty() || !_options.any() || _starting) co_return;
    auto alive = _alive.guard();
    setState([&] { _starting = true; });
    try {
      auto starting = LibraryImport::start(_files, _options, _source);
      ImportJob job = co_await starting;
      if (!alive || !mounted()) co_return;
      // The files are cleared once the service has accepted them; after a failure they stay
      // attached, so the viewer can try again without picking them anew.
      setState([&] {
        _job = job;
        _files.clear();
        _starting = false;
      });
      // A job that comes back already finished or failed needs no timer.
      if (job.running()) startPolling();
    } catch (const std::exception& e) {
      if (!alive || !mounted()) co_return;
      setState([&] { _starting = false; });
      showAppSnackBar(context(), tr("Couldn't start the import"), {.detail = e.what(), .kind = AppSnackKind::error});
    }
  }

  bool _open = false, _autoOpened = false, _starting = false;
  ImportSource _source = ImportSource::letterboxd;
  ImportOptions _options;
  std::vector<ImportFile> _files;
  // Also tells loadLatest() that an import was started while it waited, in which case its older
  // answer is dropped.
  std::optional<ImportJob> _job;
  base::Timer _poll;
  base::AliveFlag _alive;
};

std::unique_ptr<ui::StateBase> ImportView::createState() const { return std::make_unique<ImportState>(); }

}  // namespace

ui::Ref ImportSection() { return ui::make<ImportView>(); }

}  // namespace bl
