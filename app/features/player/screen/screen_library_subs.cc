// Subtitles of the service's library: the viewer's pick loads one into the
// player, and a copy is kept beside a downloaded file for offline viewing.
#include <fstream>

#include "core/i18n/tr.h"
#include "features/player/data/playback_env.h"
#include "features/player/screen/screen_state.h"
#include "features/player/screen/track_rules.h"

namespace bl {

base::Task<> PlayerScreenState::keepForOffline(CatalogueSubTrack track, std::string vtt, std::optional<FileRef> file,
                                               std::optional<std::string> askedFor) {
  auto a = alive();
  const std::optional<std::string> path = localPath();
  if (!isLocal() || !path || track.key.starts_with("file:")) co_return;
  if (askedFor && askedFor != path) co_return;  // the viewer moved to another episode meanwhile
  if (localSeries() && !(_localRun && parseEpisodeLabel(_localRun->current().label))) co_return;
  std::optional<std::string> folder;
  try {
    folder = co_await supportFolder("download-subtitles");
  } catch (...) {
  }
  if (!a || !folder) co_return;
  // The service names the language: it becomes one component of the name, never a path.
  const std::string target = *folder + "/" + keptSubtitleName(*path, track.language);
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  out << vtt;
  (void)file;
}

base::Task<std::optional<std::string>> PlayerScreenState::pickCatalogueSub(CatalogueSubTrack track) {
  auto a = alive();
  if (!_contentId) co_return tr("This title has no library id.");
  const auto listed = [&] {
    for (const CatalogueSubTrack& t : _librarySubs) {
      if (t.key == track.key) return true;
    }
    return false;
  };
  const char* changed = "That subtitle list has changed. Open the panel again.";
  if (!listed()) co_return std::string(changed);
  const std::optional<std::string> askedFor = localPath();
  const std::optional<FileRef> file = _localFile;
  std::optional<std::string> vtt = co_await fetchCatalogueSubVtt(*_contentId, track.key, file);
  if (!vtt) co_return tr("Could not fetch that subtitle. Try again.");
  if (!a || !mounted()) co_return std::nullopt;
  if (!listed()) co_return std::string(changed);
  co_await keepForOffline(track, *vtt, file, askedFor);
  if (!a) co_return std::nullopt;
  try {
    co_await _player->setSubtitleTrack(platform::video::SubtitleTrack::fromData(*vtt, track.label, track.language));
  } catch (...) {
    co_return std::string("The player could not read that subtitle file.");
  }
  if (!a) co_return std::nullopt;
  _addedSubtitle = platform::video::SubtitleTrack::fromData(*vtt, track.label, track.language);
  _addedFromLibrary = true;
  setState([&] {
    _captionsOffByViewer = false;
    _captionsOn = true;
  });
  co_await CatalogueSubChoice::save(*_contentId, track.language);
  co_return std::nullopt;
}

}  // namespace bl
