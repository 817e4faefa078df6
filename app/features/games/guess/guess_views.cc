/*
 * Turns puzzle records into widgets and text: rows for the tries, chips for hints, a paged list of
 * earlier days, two tabs, and the share and result strings. Except for the archive, the pieces
 * keep no state of their own: data comes in as arguments, and taps go back out through the
 * callbacks handed in. Builders take copies of what they draw, because they run after the function
 * that made them has returned. The archive alone remembers something between builds: how many rows
 * are wanted, how many may be built so far, and the runs already built.
 */
#include "features/games/guess/guess_views.h"

#include <algorithm>

#include "core/i18n/tr.h"
#include "core/service_host.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/tactile.h"
#include "features/games/games_ui.h"
#include "ui/decoration.h"
#include "ui/idle_work.h"
#include "ui/layout.h"
#include "ui/semantics.h"
#include "ui/text.h"

namespace bl::guess {

namespace {

// Any wire value other than these three, an unknown one included, reads as a movie. The names
// carry their article because they are put into a sentence: SERIES gives "Not a series".
std::string kindName(const std::string& wire) {
  if (wire == "SERIES") return tr("a series");
  if (wire == "ANIME") return tr("anime");
  if (wire == "ASIAN") return tr("an Asian drama");
  return tr("a movie");
}

// The separator goes in front of a part once some text is there, so one part stands alone and an
// empty list gives an empty string: {"Drama", "Crime"} becomes "Drama, Crime".
std::string join(const std::vector<std::string>& parts, const char* between = ", ") {
  std::string out;
  for (const auto& p : parts) out += (out.empty() ? "" : between) + p;
  return out;
}

// What a wrong guess tells about the hidden title.
std::vector<std::string> clueNotes(const GuessClue& c) {
  // Each note is added only when the clue holds that fact, so the result may be empty; tryRow then
  // leaves out the second line. The order here is the order shown and spoken.
  std::vector<std::string> out;
  if (c.notKind) out.push_back(trf("Not {0}", {kindName(*c.notKind)}));
  if (c.year) {
    // The close flag matters only when the years differ: earlier and close gives "A little older",
    // earlier alone "Older". The chosen text is still the untranslated key, and tr() looks it up
    // below.
    const char* when = *c.year == GuessYear::same      ? "Same year"
                       : *c.year == GuessYear::earlier ? (c.close ? "A little older" : "Older")
                                                       : (c.close ? "A little newer" : "Newer");
    out.push_back(tr(when));
  }
  if (!c.genres.empty()) out.push_back(trf("Shares {0}", {join(c.genres)}));
  if (!c.people.empty()) out.push_back(trf("With {0}", {join(c.people)}));
  return out;
}

ui::Ref tryRow(const GuessTry& t, int number) {
  // The try is captured by value because the builder runs later, when the vector TryRows looped
  // over is gone.
  return ui::Builder([t, number](ui::Context& cx) {
    const AppColors& c = AppColors::of(cx);
    const ui::Color mark = t.mark == GuessMark::hit ? ui::Color(0xFF10B981)
                           : t.mark == GuessMark::skip ? c.mutedText
                                                       : c.danger;
    // A skip never shows a title, even if the record has one; a guess without a title falls back
    // to a general name, so the line is not left blank.
    const std::string name = t.mark == GuessMark::skip ? tr("Skipped") : t.title.value_or(tr("A title"));
    // A skip has no verdict, and the empty string keeps the spoken label from ending in a stray
    // comma.
    const std::string verdict = t.mark == GuessMark::hit ? tr("right") : t.mark == GuessMark::skip ? "" : tr("wrong");
    const auto notes = t.clue ? clueNotes(*t.clue) : std::vector<std::string>{};
    ui::Refs lines = {ui::Text(name, {.style = AppTypography::body(14, {.color = c.text, .weight = 600}), .maxLines = 1})};
    if (!notes.empty())
      lines.push_back(ui::Text(join(notes, " · "), {.style = AppTypography::body(12, {.color = c.mutedText})}));
    // The whole row is put into one sentence for screen readers, for example "Try 2: Heat, wrong.
    // Not a series, Older". It carries the verdict in words, which on screen is told by icon and
    // colour alone.
    std::string spoken = trf("Try {0}: {1}", {number, name});
    if (!verdict.empty()) spoken += ", " + verdict;
    if (!notes.empty()) spoken += ". " + join(notes, ", ");
    const IconData& icon = t.mark == GuessMark::hit ? AppIcons::check : t.mark == GuessMark::skip ? AppIcons::chevronRight
                                                                                                 : AppIcons::close;
    // The visible texts are shut out of semantics because the label already says them; without
    // that they would be read a second time.
    return ui::Semantics(
        {.label = spoken, .role = ui::SemanticsRole::listItem},
        ui::ExcludeSemantics(ui::Box(
            {.padding = {12, 10, 12, 10}, .decoration = {.color = c.card, .radius = 10, .border = ui::Border::all(c.line, 1)}},
            ui::Row({.spacing = 12},
                    {ui::Box({.width = 26, .height = 26, .decoration = {.color = mark.withOpacity(0.18), .radius = 13}},
                             ui::Center(AppIcon(icon, {.size = 14, .color = mark}))),
                     ui::Expanded(ui::Column({.crossAxis = ui::CrossAxisAlignment::start, .spacing = 2}, lines))}))));
  });
}

}  // namespace

ui::Ref TryRows(std::vector<GuessTry> tries) {
  ui::Refs rows;
  // Tries are numbered from 1 in the order of the vector, so the caller must pass them in the
  // order they were made.
  for (std::size_t i = 0; i < tries.size(); ++i) rows.push_back(tryRow(tries[i], int(i) + 1));
  return ui::Semantics({.label = tr("Your tries"), .role = ui::SemanticsRole::list, .container = true},
                       ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .spacing = 8}, rows));
}

ui::Ref HintsLine(const GuessHints& hints) {
  // The parts are worked out before the builder is made, so that it captures plain strings and not
  // the hints reference, which may not outlive this call.
  std::vector<std::string> parts;
  if (hints.year) parts.push_back(trf("Year {0}", {*hints.year}));
  if (!hints.genres.empty()) parts.push_back(join(hints.genres));
  if (hints.star) parts.push_back(trf("With {0}", {*hints.star}));
  // Checked before the builder exists, so that no lone "Hints" caption appears without a chip
  // after it.
  if (parts.empty()) return ui::Nothing();
  return ui::Builder([parts](ui::Context& cx) {
    const AppColors& c = AppColors::of(cx);
    ui::Refs chips = {ui::Text(tr("Hints"), {.style = AppTypography::body(12, {.color = c.mutedText, .weight = 600})})};
    for (const auto& p : parts) chips.push_back(GameChip(p));
    return ui::Wrap({.spacing = 8, .runSpacing = 8, .crossAxis = ui::CrossAxisAlignment::center}, chips);
  });
}

namespace {

// Builds one run of the archive. The days are its own copy, so the run stays valid when the view
// that supplied them is replaced.
ui::Ref dayRows(std::vector<GuessDay> days, std::int64_t shownDay, std::function<void(std::int64_t)> onOpen) {
  return ui::Builder([days, shownDay, onOpen](ui::Context& cx) {
    const AppColors& c = AppColors::of(cx);
    ui::Refs rows;
    for (const GuessDay& d : days) {
      // Solved is tested before finished, since a solved day may be finished too. A try count
      // appears only for a day begun but not ended, and an untouched day gets an empty state,
      // which also drops the comma from the spoken label.
      const std::string state = d.solved     ? tr("Solved")
                                : d.finished ? tr("Not solved")
                                : d.attempts > 0 ? trf("{0} tries", {d.attempts})
                                                 : "";
      std::string head = trf("#{0}", {d.day});
      if (!d.date.empty()) head += " · " + d.date;
      const bool shown = d.day == shownDay;
      ui::Ref row = ui::Box(
          {.padding = {12, 10, 12, 10},
           .decoration = {.color = shown ? c.brand.withOpacity(0.14) : c.card, .radius = 10}},
          ui::Row({ui::Expanded(ui::Text(head, {.style = AppTypography::body(13, {.color = c.text})})),
                   ui::Text(state, {.style = AppTypography::body(12, {.color = d.solved ? ui::Color(0xFF10B981) : c.mutedText})})}));
      // The number is copied out so that the tap handler doesn't hold a reference to the loop's
      // day.
      const std::int64_t day = d.day;
      rows.push_back(Tactile({.onTap = [onOpen, day] { onOpen(day); },
                              .semanticLabel = state.empty() ? head : head + ", " + state,
                              .selected = shown},
                             row));
    }
    return ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .spacing = 6}, rows);
  });
}

// Compares the fields dayRows draws. A field added to the row must be added here as well, or a
// kept run goes on showing its old value.
bool sameDay(const GuessDay& x, const GuessDay& y) {
  return x.day == y.day && x.date == y.date && x.finished == y.finished && x.solved == y.solved &&
         x.attempts == y.attempts;
}

class ArchiveView : public ui::StatefulView {
 public:
  ArchiveView(std::vector<GuessDay> days, std::int64_t shownDay, std::function<void(std::int64_t)> onOpen)
      : days(std::move(days)), shownDay(shownDay), onOpen(std::move(onOpen)) {}
  const std::vector<GuessDay> days;
  const std::int64_t shownDay;
  const std::function<void(std::int64_t)> onOpen;
  std::unique_ptr<ui::StateBase> createState() const override;
};

// The rows stand in runs of a few days; a run already built is the same view again, so a
// change rebuilds only the runs it touches. "Show more days" adds its page a run per idle
// turn: a whole page of rows built in one frame would overrun the frame's budget.
class ArchiveState : public ui::State<ArchiveView> {
 public:
  // Must stay a multiple of kRun. _ready starts at kPage and grows by kRun, so it ends on a run
  // boundary; if it stopped inside a run, that short run would be kept and its missing rows never
  // added.
  static constexpr std::size_t kPage = 30;
  static constexpr std::size_t kRun = 6;

  // Called with the new view already in place. Clearing an entry is enough: the next build fills
  // the empty places and leaves the others as they are.
  void didUpdateView(const ArchiveView& old) override {
    for (std::size_t i = 0; i < _runs.size(); ++i)
      if (!runUnchanged(old, i)) _runs[i] = nullptr;
  }

  ui::Ref build(ui::Context&) override {
    const auto& days = view().days;
    // shown is what the reader asked for, ready is how much of it may be built now. With 50 days,
    // one tap on the link makes shown 50 while ready is still 30, then 36, 42, 48 and at last 50.
    const std::size_t shown = std::min(days.size(), _shown);
    const std::size_t ready = std::min(shown, _ready);
    // Rounds up, so a short last run counts: 50 rows give (50 + 5) / 6 = 9 runs, the last with two
    // rows. Growing adds null entries, which the loop below builds; shrinking drops runs past the
    // end.
    _runs.resize((ready + kRun - 1) / kRun);
    for (std::size_t i = 0; i < _runs.size(); ++i) {
      if (_runs[i]) continue;
      const std::size_t from = i * kRun;
      _runs[i] = dayRows({days.begin() + std::ptrdiff_t(from),
                          days.begin() + std::ptrdiff_t(std::min(ready, from + kRun))},
                         view().shownDay, view().onOpen);
    }
    // One step is posted at a time. The step's setState brings another build, which posts the next
    // step until ready reaches shown; _adding stops builds in between from posting extra ones.
    if (ready < shown && !_adding) {
      _adding = true;
      _turn = ui::IdleWork::post([this] {
        _adding = false;
        setState([&] { _ready += kRun; });
        return false;
      });
    }
    ui::Refs out(_runs.begin(), _runs.end());
    // Judged by shown and not by ready, so the link goes away as soon as the last page is asked
    // for, even while its rows are still being added.
    if (shown < days.size()) {
      out.push_back(GamesTextLink(tr("Show more days"), [this] { setState([&] { _shown += kPage; }); }));
    }
    return ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .spacing = 6}, out);
  }

 private:
  bool runUnchanged(const ArchiveView& old, std::size_t run) const {
    const auto& days = view().days;
    const std::size_t from = run * kRun, to = from + kRun;
    // Only a full run present in both lists can be kept. With 32 days the last run covers 30 to 36
    // and is rebuilt on every update, which is how it picks up rows added at the end.
    if (to > std::min(_ready, std::min(days.size(), old.days.size()))) return false;
    for (std::size_t i = from; i < to; ++i) {
      if (!sameDay(days[i], old.days[i])) return false;
      // When the open day moves, the run that loses the highlight and the run that gains it must
      // both be rebuilt; one run may be both.
      const bool marked = days[i].day == view().shownDay || days[i].day == old.shownDay;
      if (marked && view().shownDay != old.shownDay) return false;
    }
    return true;
  }

  std::size_t _shown = kPage;
  std::size_t _ready = kPage;  // rows that may be built now; the first page comes whole
  // One entry per run of kRun days, in list order; null means it is to be built.
  std::vector<ui::Ref> _runs;
  bool _adding = false;
  base::Subscription _turn;
};

std::unique_ptr<ui::StateBase> ArchiveView::createState() const { return std::make_unique<ArchiveState>(); }

}  // namespace

ui::Ref ArchiveList(std::vector<GuessDay> days, std::int64_t shownDay, std::function<void(std::int64_t)> onOpen) {
  return ui::make<ArchiveView>(std::move(days), shownDay, std::move(onOpen));
}

ui::Ref PlayTabs(GuessingGame game, bool practice, std::function<void(bool)> onChoose) {
  const std::string today = game == GuessingGame::scene ? tr("Today's scene") : tr("Today's film");
  return ui::Builder([=](ui::Context& cx) {
    const AppColors& c = AppColors::of(cx);
    // Its last argument is what the tab reports to onChoose, whether or not the tab is chosen
    // already. The tap handler copies what it needs because it outlives this builder call.
    auto tab = [&](const std::string& label, bool chosen, bool free) {
      return Tactile(
          {.onTap = [onChoose, free] { onChoose(free); },
           .semanticLabel = label,
           .semanticRole = ui::SemanticsRole::tab,
           .selected = chosen},
          ui::Box({.padding = {16, 8, 16, 8}, .decoration = {.color = chosen ? c.brand : c.card, .radius = 18}},
                  ui::Text(label, {.style = AppTypography::body(
                                       13, {.color = chosen ? c.background : c.text, .weight = 600})})));
    };
    return ui::Align({.alignment = ui::Alignment::centerLeft},
                     ui::Row({.mainAxisSize = ui::MainAxisSize::min, .spacing = 8},
                             {tab(today, !practice, false), tab(tr("Free play"), practice, true)}));
  });
}

// Gives a heading, one square per try and a link, on three lines. Day 0 stands for a game without
// a day number, so the mix label takes the place of "#12".
std::string guessShareText(const GuessGame& p, const GameMix& mix) {
  std::string text = "Brisalune " + title(p.game) + (p.day != 0 ? " #" + std::to_string(p.day) : " · " + mix.label());
  // Solved on the third of six tries gives "3/6"; unsolved gives "X/6" however many tries were
  // used.
  text += " " + (p.solved ? std::to_string(p.tries.size()) : std::string("X")) + "/" + std::to_string(p.max) + "\n";
  for (const GuessTry& t : p.tries) text += t.mark == GuessMark::hit ? "🟩" : t.mark == GuessMark::skip ? "⬛" : "🟥";
  text += "\n" + siteRoot() + "/games/" + slug(p.game);
  return text;
}

std::string guessResultLine(const GuessGame& p) {
  const auto n = std::int64_t(p.tries.size());
  if (!p.solved) return tr("Not this time. It was");
  if (p.game == GuessingGame::scene) {
    // Seconds for each try number: a win on try 3 reads steps[2] and says 4 seconds. The cap at 6
    // keeps the index inside the table, and n of 1 or less has been answered before the lookup.
    constexpr std::int64_t steps[] = {1, 2, 4, 7, 11, 16};
    return n <= 1 ? tr("Solved from one second!") : trf("Solved with {0} seconds.", {steps[std::min<std::int64_t>(n, 6) - 1]});
  }
  return trf("Solved on frame {0}.", {n});
}

}  // namespace bl::guess
