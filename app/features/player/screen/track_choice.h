#pragma once
// The full player's track choice: the engine's tuning, the audio language
// (seeded once from the viewer's preference and the title's memory, then the
// viewer's), the subtitle each new file comes up with, and the subtitle and
// delay settings that live with the screen. It owns that state; the screen
// lends it the player through TrackHost.
//
//   TrackChoice tracks(host);
//   tracks.loadPrefs(); base::spawn(tracks.seedAudio()); base::spawn(tracks.tune());
//   co_await tracks.warmSubtitles();       // once a file's tracks are listed
//   tracks.notePreferredAudio("fre");      // the viewer picked a language

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/alive.h"
#include "base/async/event.h"
#include "base/async/task.h"
#include "platform/video/tracks.h"

namespace platform::video {
class Player;
}

namespace bl {

// What the track choice reads and asks of its screen. Every call is made on the loop.
class TrackHost {
 public:
  virtual ~TrackHost() = default;

  virtual platform::video::Player& player() = 0;
  // The screen lives and its player is not shut for the app's close.
  virtual bool mounted() const = 0;
  virtual std::optional<std::int64_t> contentId() const = 0;
  virtual bool softwareDecode() const = 0;
  // The source is a partly downloaded file behind the relay.
  virtual bool partialSource() const = 0;
  // Counts the screen's starts: a later start makes an earlier file's wait moot.
  virtual int startCount() const = 0;
  // The languages the playing option lists for its audio.
  virtual std::vector<std::string> optionLanguages() const = 0;
  // The A/V sync correction the health watch adds to the viewer's audio delay.
  virtual double avCorrection() const = 0;
  // The state changed: rebuild.
  virtual void changed() = 0;
};

class TrackChoice {
 public:
  explicit TrackChoice(TrackHost& host);
  TrackChoice(const TrackChoice&) = delete;
  TrackChoice& operator=(const TrackChoice&) = delete;

  // ---- the engine, as a file opens
  // Writes the tuning properties in order; the audio-language list once the seeding chose it.
  base::Task<> tune();
  base::Task<> applyAlang();
  // The preferred and remembered audio language; the viewer's own pick wins.
  base::Task<> seedAudio();
  // Reads the subtitle languages, code page, dialogue-only and the title's subtitle delay.
  void loadPrefs();
  // Audio back to auto and no subtitle, so a new file is not given the last file's track numbers.
  base::Task<> forgetTrackNumbers();
  // Waits (up to 6 s) for the next file's track list; whether it came.
  base::Task<bool> nextFileTracks();
  // Waits (up to 90 s) for this file's track list, then warms its subtitle.
  base::Task<> warmOnceLoaded();
  // The file's subtitle: the carried one or the preferred one, shown or selected hidden.
  base::Task<> warmSubtitles();
  base::Task<> selectPreferredAudio();
  base::Task<> applyAudioDelay();
  base::Task<> applySubCodepage();
  base::Task<> applySubDelay(double seconds);
  base::Task<> applyDialogueOnly();

  // ---- the viewer's choices
  // A language picked (a track or a choice): it leads the audio list and the title remembers it.
  void notePreferredAudio(std::optional<std::string> code);
  // A track reached by cycling: its language comes first in the audio list from now on.
  void noteAudioCycled(const std::string& language);
  // The viewer turned captions on or off (a track picked or cycled to).
  void captionsChosen(bool off);
  // An added subtitle shows.
  void captionsShownForAdded();
  // The file's track the next file carries on (none for off or an added track).
  void carry(std::optional<platform::video::SubtitleTrack> track) { _subtitleToCarry = std::move(track); }
  // Remembered per title.
  base::Task<> setSubDelay(double seconds);
  base::Task<> setAudioDelay(double seconds);
  // Kept as a preference.
  base::Task<> setDialogueOnly(bool on);

  // ---- what it holds
  const std::string& audioLanguage() const { return _audioLanguage; }
  bool audioPickedByViewer() const { return _audioPickedByViewer; }
  // The audio language of the playing file as it stands (or as it will be picked).
  std::optional<std::string> audioLanguageNow() const;
  std::vector<std::string> audioPriorityNow() const;
  double audioDelay() const { return _audioDelay; }
  double subDelay() const { return _subDelay; }
  bool dialogueOnly() const { return _dialogueOnly; }
  bool captionsOn() const { return _captionsOn; }
  bool captionsOffByViewer() const { return _captionsOffByViewer; }
  const std::vector<std::string>& subtitleLanguages() const { return _subtitleLanguages; }
  const std::optional<platform::video::SubtitleTrack>& subtitleToCarry() const { return _subtitleToCarry; }

 private:
  base::Task<> loadPrefsNow();
  base::Task<> selectSubtitle(platform::video::SubtitleTrack track);
  base::Task<> setQuietly(std::string name, std::string value);

  TrackHost& _host;
  // subtitles
  bool _captionsOn = false;
  bool _captionsOffByViewer = false;
  std::optional<platform::video::SubtitleTrack> _subtitleToCarry;
  std::vector<std::string> _subtitleLanguages;
  std::string _subCodepage = "auto";
  double _subDelay = 0;
  bool _dialogueOnly = false;
  // audio
  std::string _audioLanguage = "eng";
  std::optional<std::string> _preferredAudio;
  bool _audioPickedByViewer = false;
  double _audioDelay = 0;
  std::shared_ptr<base::Event> _audioSeeded = std::make_shared<base::Event>();
  base::AliveFlag _alive;
};

}  // namespace bl
