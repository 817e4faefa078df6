/*
 * Gives the parts one shared object that both owns them and answers them. A part knows its own
 * host interface, and this class turns calls on it into reads and changes of the screen's state or
 * into calls on a sibling part. The screen reaches the parts directly through the public members.
 * The parts are built along with the object and armed by a separate call, so building it does not
 * yet start the health tick.
 */
#pragma once
// The screen's own parts: the recovery ladder, the quality switch, the skip
// markers, the stream session, the local source, the track choice, the
// progress recorder, the episode steps, the added and the library subtitles, and the one adapter that lends them
// the screen's state. The screen owns one of these from initState to dispose.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "features/player/screen/added_subtitles.h"
#include "features/player/screen/episode_steps.h"
#include "features/player/screen/library_subtitles.h"
#include "features/player/screen/local_source.h"
#include "features/player/screen/quality_switch.h"
#include "features/player/screen/progress_recorder.h"
#include "features/player/screen/recovery_ladder.h"
#include "features/player/screen/session_keeper.h"
#include "features/player/screen/skip_markers.h"
#include "features/player/screen/track_choice.h"
#include "ui/image/pixel_buffer.h"

namespace bl {

// A forward declaration is enough, as this header only keeps a reference. The full type is needed
// where the methods are defined.
class PlayerScreenState;

// One override serves every interface that declares the same signature, so changing a shared
// method means changing it in each of them. The object must stay where it was built: the parts
// have been given its address as their host, and a copy's parts would not follow.
class ScreenParts final : public RecoveryHost,
                          public QualityHost,
                          public MarkersHost,
                          public SessionHost,
                          public LocalSourceHost,
                          public TrackHost,
                          public ProgressHost,
                          public EpisodeHost,
                          public AddedSubtitleHost,
                          public LibrarySubtitleHost {
 public:
  explicit ScreenParts(PlayerScreenState& screen);
  // The body runs before the members are destroyed, so it can still stop the parts.
  ~ScreenParts() override;

  // Arms the health tick; stop() ends every timer and watch of the parts.
  void arm();
  void stop();
  // The standby player's picture while a seamless switch shows it, else none.
  ui::PixelBufferRef standbyPicture() const;

  // Shared
  platform::video::Player& player() override;
  bool mounted() const override;
  bool isStream() const override;
  bool isLocal() const override;
  std::optional<std::int64_t> contentId() const override;
  // Refers to the screen's live record, which moves on with playback. Take a copy where a value
  // must hold still across a wait.
  const PlayedReach& reach() const override;
  void recordFault(std::string code, std::optional<std::string> detail) override;
  void snack(AppSnackKind kind, std::string title, std::optional<std::string> detail) override;
  void showError(std::string text, bool retryable) override;
  // Only stores the position for a later start; it does not seek the running player.
  void setStartPosition(std::int64_t ms) override;
  bool viewerPaused() const override;
  bool hasOnEnded() const override;
  void changed() override;

  // Recovery
  bool ready() const override;
  bool switching() const override;
  std::optional<std::string> errorText() const override;
  void clearErrorForRetry() override;
  bool softwareDecode() const override;
  void setSoftwareDecode() override;
  bool softwareRender() const override;
  bool hasPicture() const override;
  void setReconnectFlag(bool paused) override;
  double audioDelay() const override;
  bool partialBusy() const override;
  std::int64_t startPosition() const override;
  bool freshPlayerNeeded() const override;
  std::string localDiskFace() override;
  void closeSession(std::string reason) override;
  base::Task<> start() override;
  void relaunchWith(std::optional<std::int64_t> at, bool softwareDecode) override;
  bool relaunching() const override;
  bool routeLeaving() const override;
  base::Task<bool> probe() override;
  void connectionChanged() override;

  // Quality
  const std::vector<StreamOption>& options() const override;
  // Counts within options() and holds only as long as that list: openStep replaces the list and
  // sets the index anew.
  int optionIndex() const override;
  std::string title() const override;
  std::optional<StreamSession> session() const override;
  bool adaptive() const override;
  bool handingOff() const override;
  std::int64_t playheadNow() const override;
  bool errorShown() const override;
  base::Task<> handOver(int index, StreamOption option, StreamSession session, std::optional<std::int64_t> at) override;
  // The caller owns the returned output, while the buffer it draws into is shared with this object
  // for standbyPicture().
  std::unique_ptr<platform::video::VideoOutput> makeStandbyOutput(platform::video::Player& standby) override;
  // Empty when the panel closes without a pick, which is not the same as a pick of automatic.
  base::Task<std::optional<QualityPick>> showQualityPanel(QualityPanelArgs args) override;
  bool reportProblem(PlaybackProblem problem) override;

  // Markers
  std::optional<FileRef> playingFile() const override;
  std::optional<std::string> seasonKey() const override;
  std::optional<std::string> localEpisodeLabel() const override;
  bool localSeries() const override;
  bool episodic() const override;
  bool hasNextEpisode() const override;
  bool resumePending() const override;
  bool arrivedByNext() const override;
  bool sleepAtEndOfItem() const override;
  void recordProgress(std::int64_t at, bool deliberate) override;
  void noteReaderSeek(std::int64_t target) override;
  // Includes all that noteReaderSeek does.
  void noteSkip(std::int64_t target) override;
  void setPlayingFileRecord(std::optional<FileRef> file) override;

  // Session
  base::Task<bool> nextFileTracks() override;
  void warmSubtitles() override;
  double playbackRate() const override;
  // Zero clears it, as resumePending() asks for a point above zero.
  void setResumePoint(std::int64_t ms) override;

  // Local files
  const PlayerScreenConfig& config() const override;
  std::optional<std::string> playingPath() const override;
  base::Task<> videoOutputReady() override;

  // Tracks
  bool partialSource() const override;
  int startCount() const override;
  std::vector<std::string> optionLanguages() const override;
  double avCorrection() const override;

  // Progress
  bool recordsProgress() const override;
  ProgressItem progressItem() const override;
  std::int64_t pendingResumePoint() const override;
  // Refers into the skips part, so the reference must not be kept beyond this object or relied on
  // across a change of item.
  const std::optional<StreamMarkers>& playingMarkers() const override;

  // Added subtitles
  void addedSubtitleShows() override;

  // Library subtitles
  std::optional<FileRef> libraryFile() const override;
  std::optional<std::string> seriesEpisodeLabel() const override;
  base::Task<> markersLooked() override;
  // Lends the library part its siblings by reference, so both work on the same state. They are
  // declared before it and so already exist when it is built.
  TrackChoice& trackChoice() override { return tracks; }
  AddedSubtitles& addedSubtitles() override { return subtitles; }

  // Episodes
  const SeriesPlayback* seriesPlaying() const override;
  base::Task<> handOffToNext() override;
  void recordPlace() override;
  void episodeChosen(const std::string& seasonKey, const std::vector<StreamEpisode>& season,
                     std::size_t index) override;
  // The first half of a step, to be followed by openStep with the same flag. In between, the old
  // item has been left and the new one is not yet started.
  void leaveForStep(bool local) override;
  base::Task<> openStep(bool local) override;

 private:
  // Not owned, so the screen state must outlive this object. Declared ahead of the parts because
  // members are built in the order they are declared.
  PlayerScreenState& _s;
  // Null until the first standby output is made, then kept until the next one replaces it.
  ui::PixelBufferRef _standbyFrames;

 public:
  // After _s: each part takes this adapter as its host while it is made.
  RecoveryLadder ladder{*this};
  QualitySwitch quality{*this};
  SkipMarkers skips{*this};
  SessionKeeper sessions{*this};
  LocalSource local{*this};
  // Parts declared above this one must not call a host method that lands here while they are being
  // built. If the ladder's constructor asked for audioDelay(), it would read tracks before it
  // exists.
  TrackChoice tracks{*this};
  ProgressRecorder recorder{*this};
  EpisodeSteps episodes{*this};
  AddedSubtitles subtitles{*this};
  // Built last and destroyed first. While it is being destroyed its siblings still exist, but a
  // part further up can no longer reach it from its own destructor.
  LibrarySubtitles library{*this};
};

}  // namespace bl
