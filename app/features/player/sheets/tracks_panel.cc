/*
 * Builds the player's audio and subtitle panel from the player's live state and the values in its
 * input. audioRows merges the file's tracks with the offered audio languages and marks the one in
 * force; the subtitle page puts library subtitles and an add button below the file's own tracks.
 * Picking a track in the file closes the panel with a TrackPick as its answer, while delays,
 * style, library picks and added files go out through callbacks in the input. A second page holds
 * timing and appearance. Slow work runs in coroutines that check the panel still exists before
 * they touch it again.
 */
#include "features/player/sheets/tracks_panel.h"

#include <set>
#include <utility>

#include "base/async/alive.h"
#include "base/observe/subscription.h"
#include "core/i18n/tr.h"
#include "core/telemetry/error_box.h"
#include "core/theme/app_colors.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/tactile.h"
#include "features/player/data/language_codes.h"
#include "features/player/sheets/panel_rows.h"
#include "features/player/sheets/player_sheets.h"
#include "features/player/sheets/subtitle_files.h"
#include "features/player/sheets/track_labels.h"
#include "platform/video/player.h"
#include "ui/layout.h"
#include "ui/progress.h"
#include "ui/text.h"

namespace bl {

using platform::video::AudioTrack;
using platform::video::SubtitleTrack;

// Entries, labels, titles and languages below are parallel lists over the real tracks, and a row
// takes its parts by the same index. A row carries either a track to switch to or a choice to ask
// for, which pickAudio later tells apart.
std::vector<AudioRow> audioRows(const std::vector<AudioTrack>& playerTracks, const AudioTrack& current,
                                const std::vector<AudioChoice>& choices,
                                const std::optional<std::string>& audioLanguage) {
  std::vector<AudioTrack> entries;
  for (const AudioTrack& t : playerTracks)
    if (t.isReal()) entries.push_back(t);
  std::vector<std::string> labels, titles, languages;
  for (const AudioTrack& e : entries) {
    labels.push_back(trackLabel(e.id, e.title, e.language));
    titles.push_back(e.title);
    // An unknown language is stored as an empty text so that the indexes stay aligned.
    languages.push_back(canonicalLanguage(e.language).value_or(""));
  }
  labels = disambiguateTrackLabels(labels, titles);

  // The player's current track may not be one of the listed ones. The language in force then
  // decides: with English and German tracks, an unlisted current track of no known language and
  // German as audioLanguage, the German row is marked. audioLanguage is compared as given, so it
  // must already be a canonical code.
  bool listed = false;
  for (const AudioTrack& e : entries) listed = listed || e.id == current.id;
  std::optional<std::string> inForce = canonicalLanguage(current.language);
  if (!inForce && !listed) inForce = audioLanguage;
  std::optional<std::size_t> fallback;
  // Only the first track of that language becomes the fallback, so two tracks in one language are
  // not both marked.
  for (std::size_t i = 0; !listed && inForce && !fallback && i < entries.size(); ++i)
    if (languages[i] == *inForce) fallback = i;
  const auto marked = [&](std::size_t i) { return entries[i].id == current.id || fallback == i; };

  std::vector<AudioRow> rows;
  std::vector<std::string> codes;
  for (const AudioChoice& c : choices) codes.push_back(c.code);
  // When the language choices are not worth drawing, the panel lists just the file's tracks.
  if (!audioLanguagesWorthDrawing(codes)) {
    for (std::size_t i = 0; i < entries.size(); ++i) rows.push_back({labels[i], marked(i), entries[i], {}});
    return rows;
  }
  // Languages the file already holds. A choice for another copy in the same language must not be
  // marked beside the file's own track.
  std::set<std::string> inFile;
  for (const AudioChoice& c : choices)
    if (c.inCurrentFile) inFile.insert(c.code);
  std::vector<bool> shown(entries.size(), false);
  for (const AudioChoice& c : choices) {
    if (c.inCurrentFile) {
      std::vector<std::size_t> matching;
      for (std::size_t i = 0; i < entries.size(); ++i)
        if (languages[i] == c.code) matching.push_back(i);
      for (std::size_t i : matching) {
        // A language with a single track takes the choice's label. With several, that label would
        // repeat, so each keeps its own numbered or attributed one.
        rows.push_back({matching.size() == 1 ? c.label : labels[i], marked(i), entries[i], {}});
        shown[i] = true;
      }
    } else if (c.option) {
      // This row has no track, only the choice. It is marked when its language is in force and the
      // file has no track for it. A choice that is neither in the file nor has an option gets no
      // row.
      rows.push_back({c.label, inForce == c.code && !inFile.count(c.code), {}, c});
    }
  }
  // Tracks whose language matched no choice are added at the end, so every real track stays
  // reachable.
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (!shown[i]) rows.push_back({labels[i], entries[i].id == current.id, entries[i], {}});
  return rows;
}

namespace {

// Picture tracks are left out because they cannot be shown, so a language the file has only as
// pictures is not reported as present.
std::vector<std::string> textLanguages(const std::vector<SubtitleRow>& rows) {
  std::vector<std::string> out;
  for (const SubtitleRow& r : rows)
    if (!r.picture && r.track.id != "no") out.push_back(r.track.language);
  return out;
}

std::string libraryLabel(const CatalogueSubTrack& track) {
  std::string label = catalogueSubRowLabel(track);
  if (auto at = label.find(" · alternative"); at != std::string::npos) label.replace(at, 14, " 2");
  return label;
}

ui::Ref spinner(ui::Context& cx) { return ui::CircularProgress({.size = 16, .color = c(cx).text, .strokeWidth = 2}); }

// Holds what the user changed while the panel is open; everything else is read again from the
// input and the player on each build.
class TracksPanelState : public ui::State<TracksPanel> {
 public:
  void initState() override {
    platform::video::Player* player = view().input.player;
    if (!player) return;
    // The list of tracks and the selection change separately, so each has its own subscription.
    // The values they deliver are ignored: a rebuild reads the player's full state afresh.
    _tracks = player->stream.tracks.connect([this](const platform::video::Tracks&) { setState(); });
    _track = player->stream.track.connect([this](const platform::video::SelectedTracks&) { setState(); });
  }

  ui::Ref build(ui::Context& cx) override {
    const bool audio = view().input.section == TracksSection::audio;
    if (_timingPage)
      return PlayerPanel({.title = audio ? tr("Timing") : tr("Appearance & timing"), .content = appearancePage(cx)});
    return PlayerPanel({.title = audio ? tr("Audio") : tr("Subtitles"), .content = tracksPage(cx)});
  }

 private:
  const TracksPanelInput& in() const { return view().input; }
  // Without a player this is an empty state, so the pages can build without checking for one.
  platform::video::PlayerState playerState() const {
    return in().player ? in().player->state() : platform::video::PlayerState{};
  }
  static ui::Ref column(ui::Refs rows) {
    ui::Refs spaced;
    for (auto& r : rows) {
      if (!spaced.empty()) spaced.push_back(ui::Gap(6));
      spaced.push_back(std::move(r));
    }
    return ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min}, spaced);
  }
  ui::Ref note(ui::Context& cx, const std::string& text, ui::Color color) {
    return ui::Padding({.horizontal = 4, .vertical = 4}, ui::Text(text, {.style = {.size = 13, .color = color}}));
  }

  ui::Ref settingsRow(ui::Context& cx, std::string label) {
    return PickerRow({.label = std::move(label),
                      .onTap = [this] { setState([&] { _timingPage = true; }); },
                      .trailing = AppIcon(AppIcons::chevronRight, {.size = 16, .color = c(cx).mutedText})});
  }

  ui::Ref tracksPage(ui::Context& cx) {
    if (in().section == TracksSection::audio) {
      ui::Refs rows = {settingsRow(cx, tr("Timing"))};
      // One snapshot feeds both the list and the selection, so the mark is worked out against the
      // same tracks that are listed.
      const platform::video::PlayerState s = playerState();
      // The tap handler copies the row, because the list of rows is gone once the page is built.
      for (AudioRow& r : audioRows(s.tracks.audio, s.track.audio, in().audioChoices, in().audioLanguage))
        rows.push_back(PickerRow({.label = r.label,
                                  .selected = r.marked,
                                  .onTap = [this, &cx, r] { pickAudio(cx, r); },
                                  .leadingSlot = true,
                                  .showFlag = true}));
      return column(std::move(rows));
    }
    return column(subtitleRows(cx));
  }

  ui::Refs subtitleRows(ui::Context& cx) {
    const AppColors& p = c(cx);
    const platform::video::PlayerState s = playerState();
    const SubtitleListing listing = subtitleListing(s.tracks.subtitle);
    ui::Refs rows = {settingsRow(cx, tr("Appearance & timing"))};
    for (const SubtitleRow& r : listing.rows) {
      // A picture row gets no tap handler and no mark, and skips the rest of the loop.
      if (r.picture) {
        rows.push_back(PickerRow({.label = r.label, .enabled = false}));
        continue;
      }
      // Takes the player's full list and not the filtered rows, since the automatic choice is
      // worked out again from all tracks.
      const bool marked =
          subtitleRowMarked(r.track, s.track.subtitle, s.tracks.subtitle, in().subtitleLanguages, in().subtitlesOn);
      rows.push_back(PickerRow({.label = r.label,
                                .selected = marked,
                                .onTap = [&cx, t = r.track] { closePlayerPanel(cx, TrackPick{.subtitle = t}); },
                                .leadingSlot = true,
                                .showFlag = r.track.id != "no"}));
    }
    for (const std::string& n : listing.notes) rows.push_back(note(cx, n, p.mutedText));
    // The languages of the file's text tracks are passed along so that the library rows can be
    // chosen to sit beside them.
    for (const CatalogueSubTrack& t : libraryRowsBesideFile(textLanguages(listing.rows), in().libraryTracks))
      rows.push_back(PickerRow({.label = libraryLabel(t),
                                .onTap = [this, t] { base::spawn(pickLibrary(t)); },
                                .leadingSlot = true,
                                .showFlag = true,
                                .trailing = _fetchingKey == t.key ? spinner(cx) : nullptr}));
    rows.push_back(
        PickerRow({.label = _adding ? tr("Adding subtitle…") : tr("Add subtitle"),
                   .onTap = [this] { base::spawn(addSubtitle()); },
                   .trailing = _adding ? spinner(cx) : AppIcon(AppIcons::plus, {.size = 18, .color = p.text})},
                  ui::Key("tracks-add-subtitle")));
    // One message serves both adding a file and fetching from the library, and each clears it when
    // it starts.
    if (_message) rows.push_back(note(cx, *_message, p.danger));
    return rows;
  }

  ui::Ref appearancePage(ui::Context& cx) {
    const AppColors& p = c(cx);
    const bool audio = in().section == TracksSection::audio;
    ui::Ref back =
        Tactile({.onTap = [this] { setState([&] { _timingPage = false; }); }},
                ui::Padding({.vertical = 6},
                            ui::Row({.spacing = 6}, {AppIcon(AppIcons::chevronLeft, {.size = 16, .color = p.mutedText}),
                                                     ui::Text(audio ? tr("Audio") : tr("Subtitles"),
                                                              {.style = {.size = 14, .color = p.mutedText}})})),
                ui::Key("tracks-back"));
    if (audio) {
      // The input holds the delay from when the panel opened; once the user has stepped it, the
      // local value takes over.
      const double delay = _audioDelay.value_or(in().audioDelay);
      // A button goes dead at its end of the range: at 10 only the minus button still works, at
      // -10 only the plus button.
      return column({back, StepperBlock({.label = tr("Sync"),
                                         .value = timingDelayLabel(delay),
                                         .minusLabel = tr("Play sound earlier"),
                                         .plusLabel = tr("Play sound later"),
                                         .minusEnabled = delay > -10,
                                         .plusEnabled = delay < 10,
                                         .onMinus = [this, delay] { setAudioDelay(steppedDelay(delay, -1)); },
                                         .onPlus = [this, delay] { setAudioDelay(steppedDelay(delay, +1)); }})});
    }
    // Thanks only for a report that went out (or waits to be sent again).
    ui::Ref report = PickerRow({.label = _reported ? tr("Reported — thank you") : "Subtitles are out of sync",
                                .onTap =
                                    [this] {
                                      // A missing callback counts as not sent. Success disables
                                      // the row, so one panel reports once; a failure leaves it
                                      // enabled beside the error note.
                                      const bool sent = in().onReport && in().onReport(PlaybackProblem::subtitleDrift);
                                      setState([&] {
                                        _reported = sent;
                                        _reportFailed = !sent;
                                      });
                                    },
                                .enabled = !_reported});
    ui::Refs extra = {report};
    if (_reportFailed) extra.push_back(note(cx, tr("Couldn't send that report. Try again."), p.danger));
    // Each value is the user's change in this panel if there is one, otherwise the input's.
    return column({back, CaptionAppearance({.style = _style.value_or(in().style),
                                            .onStyle = [this](const SubtitleStyle& st) { setStyle(st); },
                                            .delay = _delay.value_or(in().subDelay),
                                            .onDelay = [this](double d) { setDelay(d); },
                                            .dialogueOnly = _dialogueOnly.value_or(in().dialogueOnly),
                                            .onDialogueOnly = [this](bool on) { setDialogueOnly(on); },
                                            .extraRows = extra})});
  }

  // A track in the file is the panel's answer. A language choice closes the panel without an
  // answer and then goes to the callback.
  void pickAudio(ui::Context& cx, const AudioRow& r) {
    if (r.track) {
      closePlayerPanel(cx, TrackPick{.audio = r.track});
      return;
    }
    // Copied before the panel is told to close, so the call afterwards no longer reads the panel's
    // input.
    auto onChoice = in().onAudioChoice;
    closePlayerPanel(cx);
    if (onChoice && r.choice) onChoice(*r.choice);
  }
  // The local value is set first so that the label follows the tap at once, then the new delay is
  // passed on. The three setters below work the same way.
  void setAudioDelay(double d) {
    setState([&] { _audioDelay = d; });
    if (in().onAudioDelay) in().onAudioDelay(d);
  }
  void setDelay(double d) {
    setState([&] { _delay = d; });
    if (in().onSubDelay) in().onSubDelay(d);
  }
  void setStyle(const SubtitleStyle& st) {
    setState([&] { _style = st; });
    if (in().onStyle) in().onStyle(st);
  }
  void setDialogueOnly(bool on) {
    setState([&] { _dialogueOnly = on; });
    if (in().onDialogueOnly) in().onDialogueOnly(on);
  }

  // Runs in order: pick a file, check it, hand it to the callback, then close or show the message.
  // It is spawned from a tap, so the panel may go away during either wait.
  base::Task<> addSubtitle() {
    // While a picked file is being handed over, a further tap does nothing.
    if (_adding) co_return;
    // Taken before the first wait. After each wait alive must be tested before mounted(), because
    // mounted() reads this object, which may be gone.
    auto alive = _alive.guard();
    setState([&] { _message.reset(); });
    std::optional<PickedSubtitleFile> file;
    try {
      auto picking = pickSubtitleFile();
      file = co_await picking;
    } catch (...) {
      ErrorBox::recordError(std::current_exception(), "subtitle_pick");
      if (alive && mounted()) setState([&] { _message = tr("Could not open the file picker."); });
      co_return;
    }
    // An empty file means the picker was dismissed, which ends quietly without a message.
    if (!file || !alive || !mounted()) co_return;
    // A file with a problem is turned down here with a message and never reaches the callback.
    if (auto problem = subtitleFileProblem(file->name, file->bytes, file->size)) {
      setState([&] { _message = *problem; });
      co_return;
    }
    setState([&] { _adding = true; });
    // The copy lives in the coroutine, so the callback and what it captured outlast the panel
    // while its task is still running.
    auto onAdd = in().onAddSubtitle;
    std::optional<std::string> answer;
    if (onAdd) {
      auto adding = onAdd(subtitleTrackFor(*file), AddSubtitleOptions{});
      answer = co_await adding;
    }
    if (!alive || !mounted()) co_return;
    setState([&] {
      _adding = false;
      _message = answer;
    });
    // No answer means the subtitle was added and the panel can close. An answer is the text of a
    // failure, and the panel stays open to show it.
    if (!answer) closePlayerPanel(context());
  }

  // The track is taken by value, as the coroutine outlives the tap handler's copy. Unlike
  // addSubtitle, it leaves the panel open after success.
  base::Task<> pickLibrary(CatalogueSubTrack track) {
    // The key is both the lock and the place of the spinner: while it is set, no other library row
    // can start a fetch.
    if (_fetchingKey) co_return;
    auto alive = _alive.guard();
    setState([&] {
      _fetchingKey = track.key;
      _message.reset();
    });
    auto onPick = in().onLibraryPick;
    std::optional<std::string> answer;
    if (onPick) {
      auto picking = onPick(track);
      answer = co_await picking;
    }
    // If the panel is gone, the callback has still run to its end; only the update of the rows is
    // skipped.
    if (!alive || !mounted()) co_return;
    setState([&] {
      _fetchingKey.reset();
      _message = answer;
    });
  }

  bool _timingPage = false;
  std::optional<std::string> _fetchingKey;
  // These stay empty until the user changes the value, and from then on they win over the input's
  // value in every build.
  std::optional<SubtitleStyle> _style;
  std::optional<double> _delay, _audioDelay;
  std::optional<bool> _dialogueOnly;
  std::optional<std::string> _message;
  bool _reported = false;
  bool _reportFailed = false;
  bool _adding = false;
  // Kept by the state because both callbacks capture it.
  base::Subscription _tracks, _track;
  // Gives the coroutines a guard that tells them whether this state still exists after a wait.
  base::AliveFlag _alive;
};

}  // namespace

std::unique_ptr<ui::StateBase> TracksPanel::createState() const { return std::make_unique<TracksPanelState>(); }

}  // namespace bl
