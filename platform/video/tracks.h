#pragma once
// Tracks and picture parameters as a player reports them.

#include <cstdint>
#include <string>
#include <vector>

namespace platform::video {

// Track ids are libmpv's, as text; "auto" and "no" are the pseudo-tracks for
// the automatic choice and for none.
struct VideoTrack {
  std::string id;
  std::string title;
  std::string language;
  std::string codec;
  int width = 0;
  int height = 0;
  double fps = 0;
  bool albumart = false;

  static VideoTrack autoTrack() { return {.id = "auto"}; }
  static VideoTrack none() { return {.id = "no"}; }
  bool isReal() const { return id != "auto" && id != "no"; }
  bool operator==(const VideoTrack&) const = default;
};

struct AudioTrack {
  std::string id;
  std::string title;
  std::string language;
  std::string codec;
  int channels = 0;
  int sampleRate = 0;

  static AudioTrack autoTrack() { return {.id = "auto"}; }
  static AudioTrack none() { return {.id = "no"}; }
  bool isReal() const { return id != "auto" && id != "no"; }
  bool operator==(const AudioTrack&) const = default;
};

struct SubtitleTrack {
  std::string id;
  std::string title;
  std::string language;
  std::string codec;
  // Added from a file or address (`source` holds it) or from text (`source`
  // holds the text); such tracks get their libmpv id once the player has them.
  bool uri = false;
  bool data = false;
  std::string source;

  static SubtitleTrack autoTrack() { return {.id = "auto"}; }
  static SubtitleTrack none() { return {.id = "no"}; }
  static SubtitleTrack fromUri(std::string uri, std::string title = {}, std::string language = {}) {
    return {.title = std::move(title), .language = std::move(language), .uri = true, .source = std::move(uri)};
  }
  static SubtitleTrack fromData(std::string text, std::string title = {}, std::string language = {}) {
    return {.title = std::move(title), .language = std::move(language), .data = true, .source = std::move(text)};
  }
  bool isReal() const { return id != "auto" && id != "no"; }
  bool operator==(const SubtitleTrack&) const = default;
};

// Every track of the open file; each list starts with the "auto" and "no" pseudo-tracks.
struct Tracks {
  std::vector<VideoTrack> video;
  std::vector<AudioTrack> audio;
  std::vector<SubtitleTrack> subtitle;
  bool operator==(const Tracks&) const = default;
};

// The selected track of each kind ("no" when none is selected).
struct SelectedTracks {
  VideoTrack video = VideoTrack::none();
  AudioTrack audio = AudioTrack::none();
  SubtitleTrack subtitle = SubtitleTrack::none();
  bool operator==(const SelectedTracks&) const = default;
};

// libmpv's "video-params": the decoded picture and how it is displayed.
struct VideoParams {
  std::string pixelFormat;
  std::string hwPixelFormat;
  int width = 0;
  int height = 0;
  int displayWidth = 0;
  int displayHeight = 0;
  double aspect = 0;
  double pixelAspect = 0;
  int rotate = 0;
  std::string colorMatrix;
  std::string primaries;
  std::string gamma;
  bool operator==(const VideoParams&) const = default;
};

}  // namespace platform::video
