#pragma once
// Clips for player tests, made with ffmpeg on first use and cached in the build
// folder, so every test program and run shares them.

#include <string>

namespace testing_media {

// 4 s of SMPTE colour bars (320x240, 25 fps, H.264) in Matroska with two audio
// tracks ("eng" 440 Hz titled "English", "fre" 880 Hz titled "Francais") and one
// SubRip track ("eng", titled "English subs") whose first line runs 0.5 s to 3.5 s.
std::string barsClip();

// The colours of the seven top bars of barsClip, left to right, as 0xRRGGBB
// (75 % white, yellow, cyan, green, magenta, red, blue).
inline constexpr unsigned kBarColours[7] = {0xbfbfbf, 0xbfbf00, 0x00bfbf, 0x00bf00, 0xbf00bf, 0xbf0000, 0x0000bf};

// The text of the SubRip line in barsClip.
inline constexpr const char* kEmbeddedSubtitle = "Bars and tone";

// 2 s of colour bars in Matroska with four subtitle tracks: two untitled
// English SubRip tracks, an English SubRip track titled "SDH" and an untitled
// German picture track (PGS).
std::string subtitleTracksClip();

// A WebVTT file with one cue "External cue" from 0 s to 4 s.
std::string webVttFile();
inline constexpr const char* kExternalSubtitle = "External cue";

// 10 s of moving test pattern at 1920x1080, 30 fps, H.264 with AAC sound.
std::string fullHdClip();

// 60 s of small test pattern (160x120, 10 fps, H.264) without sound: cheap to
// play fast for rules that count played time.
std::string longSmallClip();

// A video whose second frame comes 60 s after its first, without sound: while
// it plays its position stays at 0 (a frozen playhead).
std::string frozenClip();


// 40 s of small moving test pattern (160x120, 10 fps, H.264), for tests that
// play past a point (at a higher speed).
std::string longClip();
// 6 min of small test pattern at 1 fps (160x120, H.264, a key frame every 10 s)
// without sound: a stream long enough for the rules about long titles.
std::string sixMinuteClip();

// A file that is no video at all (random bytes with a video extension).
std::string garbageFile();

// The folder the clips live in.
std::string cacheDir();

}  // namespace testing_media
