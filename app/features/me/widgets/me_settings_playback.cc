// The playback cards: subtitle languages and encoding, the audio language,
// software rendering, and the autoplay preference's load. A choice shows at
// once; storing it and sending it to the account is the player's.
#include <algorithm>
#include <cctype>
#include <functional>
#include <memory>
#include <utility>

#include "base/async/alive.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/widgets/settings_kit.h"
#include "features/me/widgets/me_settings_cards.h"
#include "features/me/widgets/settings_choice.h"
#include "features/me/widgets/settings_icons.h"
#include "features/player/data/audio_language.h"
#include "features/player/data/player_prefs.h"
#include "features/player/data/subtitle_language_prefs.h"
#include "ui/layout.h"

namespace bl {

// Builds the option lists for the playback settings and the cards that show them. The subtitle and
// audio cards start with a loading row, read their stored values in a spawned task, then keep a
// local copy that a choice updates before it is saved. The software rendering card keeps no copy:
// it reads the shared PlayerRenderPrefs at each build and rebuilds when that announces a change.
// In the option lists made here an empty code stands for None.
const std::vector<MenuItem>& audioLanguageOptions() {
  // Filled by the first call and returned by reference afterwards, so the labels are the ones tr()
  // and languageName() gave at that moment.
  static const std::vector<MenuItem> options = [] {
    static constexpr const char* kCodes[] = {"amh", "ben", "chi", "cze", "eng", "per", "fre", "ger", "hin", "hun",
                                             "ind", "ita", "jpn", "kor", "kan", "may", "mal", "mar", "nob", "pol",
                                             "por", "pan", "rus", "sin", "spa", "tam", "tel", "tha", "tur"};
    std::vector<MenuItem> named;
    for (const char* code : kCodes) {
      // "per" takes its label from here and never reaches languageName(). Any other code without a
      // known name yields an empty string, which the next step replaces.
      std::string label = std::string(code) == "per" ? tr("Farsi") : languageName(code).value_or("");
      if (label.empty()) {
        label = code;
        // Falls back to the code in capitals, so "amh" without a name would be listed as "AMH".
        // The parameter is an unsigned char because std::toupper is undefined for negative values
        // other than EOF.
        std::transform(label.begin(), label.end(), label.begin(), [](unsigned char ch) { return std::toupper(ch); });
      }
      named.emplace_back(code, std::move(label));
    }
    // Orders by label, not by code, comparing bytes; equal labels keep their order from kCodes.
    // The sort runs before None is put in front, so None stays at the top whatever its translation
    // is.
    std::stable_sort(named.begin(), named.end(), [](const MenuItem& a, const MenuItem& b) { return a.second < b.second; });
    std::vector<MenuItem> out = {{"", tr("None")}};
    out.insert(out.end(), named.begin(), named.end());
    return out;
  }();
  return options;
}

namespace {

const std::vector<MenuItem>& languageOptions() {
  // begin() and end() come from two separate calls, so subtitleLanguageOptions() has to hand out
  // the same container both times.
  static const std::vector<MenuItem> options(subtitleLanguageOptions().begin(), subtitleLanguageOptions().end());
  return options;
}

// The language list with None in front, for the second and third choice. The first choice uses
// languageOptions() directly, where no None is added.
const std::vector<MenuItem>& fallbackOptions() {
  static const std::vector<MenuItem> options = [] {
    std::vector<MenuItem> out = {{"", tr("None")}};
    out.insert(out.end(), languageOptions().begin(), languageOptions().end());
    return out;
  }();
  return options;
}

class SubtitlesView : public ui::StatefulView {
 public:
  SubtitlesView() : StatefulView(ui::Key("settings-subtitles")) {}
  std::unique_ptr<ui::StateBase> createState() const override;
};

// Holds what was read from the two subtitle preferences. Both start empty, which build() takes as
// still loading.
class SubtitlesState : public ui::State<SubtitlesView> {
 public:
  void initState() override { base::spawn(load()); }

  ui::Ref build(ui::Context& cx) override {
    ui::Ref body = SettingsLoadingRow();
    // Both values are needed: slot() and the encoding row dereference them without a further test.
    if (_languages && _codepage) {
      const std::vector<MenuItem> pages(subtitleCodepages().begin(), subtitleCodepages().end());
      // Makes the change handler for one place in the order of preference. The number is captured
      // by value because the handler runs long after build() has returned; place(1) always writes
      // the second choice.
      auto place = [this](int n) {
        return [this, n](std::string code) { base::spawn(setLanguage(n, std::move(code))); };
      };
      body = ui::Column(
          {.crossAxis = ui::CrossAxisAlignment::stretch},
          {SettingsChoiceRow({.label = tr("Preferred language"), .value = slot(0), .options = languageOptions(),
                              .onChanged = place(0)},
                             ui::Key("subtitle-place-0")),
           SettingsChoiceRow({.label = tr("Second choice"), .value = slot(1), .options = fallbackOptions(),
                              .onChanged = place(1), .divider = true},
                             ui::Key("subtitle-place-1")),
           SettingsChoiceRow({.label = tr("Third choice"), .value = slot(2), .options = fallbackOptions(),
                              .onChanged = place(2), .divider = true},
                             ui::Key("subtitle-place-2")),
           SettingsChoiceRow({.label = tr("Text encoding"), .value = *_codepage, .options = pages,
                              .onChanged = [this](std::string code) { base::spawn(setCodepage(std::move(code))); },
                              .divider = true},
                             ui::Key("subtitle-codepage"))});
    }
    return SettingsCard({.title = tr("Subtitles"),
                         .subtitle = tr("The language a title comes up in, and what its subtitle files are read as."),
                         .icon = SettingsIcons::subtitles,
                         .iconColor = AppColors::of(cx).ring,
                         .child = body});
  }

  const std::optional<std::vector<std::string>>& languages() const { return _languages; }

 private:
  // The stored list may be shorter than the three rows. With only "eng" stored, slot(0) gives
  // "eng" while slot(1) and slot(2) give an empty string, the code of the None option. Call it
  // only once _languages is filled.
  std::string slot(std::size_t n) const { return n < _languages->size() ? (*_languages)[n] : std::string(); }

  // Reads both preferences before touching the state, so the card goes from the loading row to
  // four filled rows in one rebuild. The results wait in locals, because the card may have gone
  // while either read was running.
  base::Task<> load() {
    auto alive = _alive.guard();
    auto reading = SubtitleLanguagePrefs::load();
    std::vector<std::string> languages = co_await reading;
    auto page = SubtitleCodepagePrefs::load();
    std::string codepage = co_await page;
    if (!alive || !mounted()) co_return;
    setState([&] {
      _languages = std::move(languages);
      _codepage = std::move(codepage);
    });
  }

  // Lets subtitleLanguagesWith() work out the new list from the current one, shows it, then saves
  // it. Nothing can be changed before the first load has filled the list.
  base::Task<> setLanguage(int n, std::string code) {
    if (!_languages) co_return;
    std::vector<std::string> next = subtitleLanguagesWith(*_languages, n, code);
    // Copied, not moved, because the same list is moved into save() next. The state is not touched
    // after the co_await.
    setState([&] { _languages = next; });
    auto saving = SubtitleLanguagePrefs::save(std::move(next));
    co_await saving;
  }

  base::Task<> setCodepage(std::string code) {
    setState([&] { _codepage = code; });
    auto saving = SubtitleCodepagePrefs::save(std::move(code));
    co_await saving;
  }

  // An empty optional means not read yet, while an empty list inside it means read with nothing
  // chosen.
  std::optional<std::vector<std::string>> _languages;
  std::optional<std::string> _codepage;
  base::AliveFlag _alive;
};

std::unique_ptr<ui::StateBase> SubtitlesView::createState() const { return std::make_unique<SubtitlesState>(); }

class AudioView : public ui::StatefulView {
 public:
  AudioView() : StatefulView(ui::Key("settings-audio")) {}
  std::unique_ptr<ui::StateBase> createState() const override;
};

// Shows one choice whose stored form and menu form differ: the preference uses nullopt for no
// language, the menu an empty code. load() and set() translate between the two.
class AudioState : public ui::State<AudioView> {
 public:
  void initState() override { base::spawn(load()); }

  ui::Ref build(ui::Context& cx) override {
    ui::Ref body = SettingsLoadingRow();
    // Tests whether a value has been read, not whether it is blank: with no language chosen
    // _language holds an empty string, and the row still appears with None selected.
    if (_language)
      body = SettingsChoiceRow({.label = tr("Preferred language"),
                                .value = *_language,
                                .options = audioLanguageOptions(),
                                .onChanged = [this](std::string code) { base::spawn(set(std::move(code))); }},
                               ui::Key("audio-language"));
    return SettingsCard(
        {.title = tr("Audio"),
         .subtitle = tr("The language a title plays in. With none chosen, or when a title doesn't have it, it plays in "
                        "English."),
         .icon = SettingsIcons::speaker,
         .iconColor = AppColors::of(cx).ring,
         .child = body});
  }

 private:
  // Turns a missing preference into an empty string, so that _language is left without a value
  // only while loading.
  base::Task<> load() {
    auto alive = _alive.guard();
    auto reading = AudioLanguagePrefs::load();
    std::optional<std::string> code = co_await reading;
    if (alive && mounted()) setState([&] { _language = code.value_or(""); });
  }

  // The reverse of load(): an empty code is saved as nullopt, while "fre" is saved as it is.
  base::Task<> set(std::string code) {
    setState([&] { _language = code; });
    auto saving = AudioLanguagePrefs::save(code.empty() ? std::nullopt : std::optional<std::string>(code));
    co_await saving;
  }

  std::optional<std::string> _language;
  base::AliveFlag _alive;
};

std::unique_ptr<ui::StateBase> AudioView::createState() const { return std::make_unique<AudioState>(); }

class SoftwareRenderView : public ui::StatefulView {
 public:
  SoftwareRenderView() : StatefulView(ui::Key("settings-software-render")) {}
  std::unique_ptr<ui::StateBase> createState() const override;
};

// Works straight on PlayerRenderPrefs. The switch only calls setSoftwareRender(), and the new
// position appears when the listener rebuilds the card.
class SoftwareRenderState : public ui::State<SoftwareRenderView> {
 public:
  void initState() override {
    // Subscribed before the load is spawned, so a change announced by that load is not missed. The
    // empty setState only asks for a rebuild, since build() reads the value itself.
    _changes = PlayerRenderPrefs::instance().listen([this] {
      if (mounted()) setState([] {});
    });
    base::spawn(PlayerRenderPrefs::instance().load());
  }
  // Assigning an empty subscription drops the listener, whose callback holds a pointer to this
  // state.
  void dispose() override { _changes = {}; }

  ui::Ref build(ui::Context&) override {
    const bool on = PlayerRenderPrefs::instance().softwareRender;
    return ui::Column(
        {.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min},
        {SettingsCard({.title = tr("Software rendering"),
                       .subtitle = tr("Fixes a black picture with sound. Draws the video on the processor instead of "
                                      "the graphics card, so leave it off unless you need it."),
                       .icon = SettingsIcons::monitor,
                       .trailing = SettingsSwitch(
                           {.value = on,
                            .onChanged = [](bool v) { base::spawn(PlayerRenderPrefs::instance().setSoftwareRender(v)); },
                            .semanticLabel = tr("Software rendering")},
                           ui::Key("software-render-switch"))}),
         ui::Gap(20)});
  }

 private:
  base::Subscription _changes;
};

std::unique_ptr<ui::StateBase> SoftwareRenderView::createState() const {
  return std::make_unique<SoftwareRenderState>();
}

// Loads its preference when created, for the player to read; shows nothing.
class PrefLoadView : public ui::StatefulView {
 public:
  PrefLoadView(std::function<base::Task<>()> load, ui::Key key) : StatefulView(std::move(key)), load(std::move(load)) {}
  // Kept in the view so that the state can call it through view() when it is created.
  const std::function<base::Task<>()> load;
  std::unique_ptr<ui::StateBase> createState() const override;
};

class PrefLoadState : public ui::State<PrefLoadView> {
 public:
  // Runs when the state is created, not at each build, so rebuilding the page around it does not
  // load again.
  void initState() override { base::spawn(view().load()); }
  ui::Ref build(ui::Context&) override { return ui::Gap(0); }
};

std::unique_ptr<ui::StateBase> PrefLoadView::createState() const { return std::make_unique<PrefLoadState>(); }

}  // namespace

ui::Ref SubtitlesCard() { return ui::make<SubtitlesView>(); }
ui::Ref AudioLanguageCard() { return ui::make<AudioView>(); }
ui::Ref SoftwareRenderCard() { return ui::make<SoftwareRenderView>(); }
// The lambda is no coroutine itself; it returns the task AutoplayPrefs makes, and it captures
// nothing that would have to outlive the call.
ui::Ref AutoplayDataCard() {
  return ui::make<PrefLoadView>([] { return AutoplayPrefs::instance().load(); }, ui::Key("settings-autoplay-data"));
}
// The caller brings its own key, so several loaders can stand side by side and be told apart.
ui::Ref PreferenceLoader(std::function<base::Task<>()> load, ui::Key key) {
  return ui::make<PrefLoadView>(std::move(load), std::move(key));
}

}  // namespace bl
