/*
 * Makes each test clip by running ffmpeg or writing bytes, and answers its path in the cache
 * folder. Each clip function looks for its finished file first, then writes the side inputs it
 * needs, and lets the result appear under its final name only once complete. The file name is the
 * whole cache key: changed arguments or text take effect only under a new name or after the old
 * file is gone. A failed spawn, exit status, write or rename throws std::runtime_error.
 */
#include "testing/media/media.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <glib.h>

namespace testing_media {
namespace {

// An empty file counts as missing, so it is made again rather than handed to a player.
bool exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && st.st_size > 0;
}

// Test programs run in parallel: each writes to its own temporary name and
// renames it into place, so a reader never sees half a file.
std::string tempBeside(const std::string& path) { return path + ".tmp." + std::to_string(::getpid()); }

// Waits for ffmpeg to end and adds the output path itself, so args must stop at the output
// options. The temporary name ends in ".tmp." and the process id, which tells ffmpeg no container:
// each list has to name one with "-f".
void runFfmpeg(const std::vector<std::string>& args, const std::string& out) {
  // Holds bare pointers into args and tmp, which both outlive the spawn. "-y" lets ffmpeg write
  // over a temporary file left under the same name.
  std::vector<const char*> argv = {"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y"};
  for (const auto& a : args) argv.push_back(a.c_str());
  const std::string tmp = tempBeside(out);
  argv.push_back(tmp.c_str());
  argv.push_back(nullptr);
  gchar* err = nullptr;
  gint status = 0;
  GError* error = nullptr;
  // ok says only that the program started and was waited for; how it ended is in status, checked
  // further down. Its error output is collected in err for the exception.
  const bool ok = g_spawn_sync(nullptr, const_cast<gchar**>(argv.data()), nullptr, G_SPAWN_SEARCH_PATH, nullptr,
                               nullptr, nullptr, &err, &status, &error);
  std::string message = err ? err : "";
  g_free(err);
  if (!ok) {
    // Without a start there is no output from ffmpeg, so the reason comes from GLib.
    message = error ? error->message : "spawn failed";
    g_clear_error(&error);
  }
  // A half-written output is removed before the throw and never reaches the final name.
  if (!ok || !g_spawn_check_wait_status(status, nullptr)) {
    ::unlink(tmp.c_str());
    throw std::runtime_error("ffmpeg failed for " + out + ": " + message);
  }
  // Both names lie in one folder, so the rename is a single step. When two programs made the same
  // clip, the later one simply replaces the earlier.
  if (::rename(tmp.c_str(), out.c_str()) != 0) throw std::runtime_error("could not move " + tmp);
}

void writeFile(const std::string& path, const std::string& body) {
  const std::string tmp = tempBeside(path);
  {
    // The block ends the stream's life, and so flushes and closes it, before the rename shows the
    // file to others.
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    f << body;
    if (!f) throw std::runtime_error("could not write " + tmp);
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) throw std::runtime_error("could not move " + tmp);
}

}  // namespace

std::string cacheDir() {
  std::string dir = BL_MEDIA_CACHE_DIR;
  // Runs on every call; a folder that already exists is no error.
  g_mkdir_with_parents(dir.c_str(), 0755);
  return dir;
}

// The maps count the inputs in the order given: 0 is the picture, 1 and 2 the tones, 3 the
// subtitle file. Without them ffmpeg would choose just one audio track. "-g 25" at 25 frames a
// second sets a key frame at least once a second.
std::string barsClip() {
  const std::string out = cacheDir() + "/bars_2audio_1sub.mkv";
  if (exists(out)) return out;
  const std::string srt = cacheDir() + "/bars.srt";
  // The cue takes its text from the constant the tests compare with, so the two cannot drift apart
  // within one build of the cache.
  writeFile(srt, std::string("1\n00:00:00,500 --> 00:00:03,500\n") + kEmbeddedSubtitle + "\n\n");
  runFfmpeg({"-f",
             "lavfi",
             "-i",
             "smptebars=size=320x240:rate=25:duration=4",
             "-f",
             "lavfi",
             "-i",
             "sine=frequency=440:sample_rate=48000:duration=4",
             "-f",
             "lavfi",
             "-i",
             "sine=frequency=880:sample_rate=48000:duration=4",
             "-i",
             srt,
             "-map",
             "0:v",
             "-map",
             "1:a",
             "-map",
             "2:a",
             "-map",
             "3:s",
             "-c:v",
             "libx264",
             "-preset",
             "ultrafast",
             "-pix_fmt",
             "yuv420p",
             "-g",
             "25",
             "-c:a",
             "libvorbis",
             "-c:s",
             "srt",
             "-metadata:s:a:0",
             "language=eng",
             "-metadata:s:a:0",
             "title=English",
             "-metadata:s:a:1",
             "language=fre",
             "-metadata:s:a:1",
             "title=Francais",
             "-metadata:s:s:0",
             "language=eng",
             "-metadata:s:s:0",
             "title=English subs",
             "-f",
             "matroska"},
            out);
  return out;
}

namespace {

// A PGS stream of two empty display sets: enough for a muxer to carry a
// picture subtitle track.
std::string pgsStream() {
  std::string out;
  // Appends one segment: a 13-byte head, then data. The head is "PG", the presentation time in
  // four bytes, four zero bytes for the decoding time, the type and the length in two bytes,
  // numbers with the high byte first. The length field limits data to 65535 bytes.
  const auto segment = [&out](unsigned pts, unsigned char type, const std::string& data) {
    const unsigned char head[] = {'P',
                                  'G',
                                  static_cast<unsigned char>(pts >> 24),
                                  static_cast<unsigned char>(pts >> 16),
                                  static_cast<unsigned char>(pts >> 8),
                                  static_cast<unsigned char>(pts),
                                  0,
                                  0,
                                  0,
                                  0,
                                  type,
                                  static_cast<unsigned char>(data.size() >> 8),
                                  static_cast<unsigned char>(data.size())};
    out.append(reinterpret_cast<const char*>(head), sizeof head);
    out += data;
  };
  // Times count in a 90 kHz clock: n = 0 gives 45000, which is 0.5 s, and n = 1 gives 135000,
  // which is 1.5 s. Each set is a composition closed by an empty end segment (0x80) at the same
  // time.
  for (unsigned n = 0; n < 2; ++n) {
    // Presentation composition: 320x240, epoch start, no objects.
    const std::string pcs = {
        0x01, 0x40, 0x00, static_cast<char>(0xF0), 0x10, 0x00, static_cast<char>(n), static_cast<char>(0x80),
        0x00, 0x00, 0x00};
    segment(45000 + n * 90000, 0x16, pcs);
    segment(45000 + n * 90000, 0x80, {});
  }
  return out;
}

}  // namespace

std::string subtitleTracksClip() {
  const std::string out = cacheDir() + "/bars_4sub.mkv";
  if (exists(out)) return out;
  const std::string srt = cacheDir() + "/bars_short.srt";
  // A file of its own, since this clip lasts 2 s and the cue of barsClip would run past its end.
  writeFile(srt, std::string("1\n00:00:00,500 --> 00:00:01,500\n") + kEmbeddedSubtitle + "\n\n");
  const std::string sup = cacheDir() + "/bars.sup";
  writeFile(sup, pgsStream());
  // The same text file is opened three times, so that each map yields a separate track. The
  // picture track is copied as it is, while the text tracks are encoded as SubRip. Track numbers
  // in the metadata count subtitle tracks from 0, so s:2 is the one titled "SDH".
  runFfmpeg({"-f",
             "lavfi",
             "-i",
             "smptebars=size=320x240:rate=25:duration=2",
             "-i",
             srt,
             "-i",
             srt,
             "-i",
             srt,
             "-i",
             sup,
             "-map",
             "0:v",
             "-map",
             "1:s",
             "-map",
             "2:s",
             "-map",
             "3:s",
             "-map",
             "4:s",
             "-c:v",
             "libx264",
             "-preset",
             "ultrafast",
             "-pix_fmt",
             "yuv420p",
             "-c:s:0",
             "srt",
             "-c:s:1",
             "srt",
             "-c:s:2",
             "srt",
             "-c:s:3",
             "copy",
             "-metadata:s:s:0",
             "language=eng",
             "-metadata:s:s:1",
             "language=eng",
             "-metadata:s:s:2",
             "language=eng",
             "-metadata:s:s:2",
             "title=SDH",
             "-metadata:s:s:3",
             "language=ger",
             "-f",
             "matroska"},
            out);
  return out;
}

std::string webVttFile() {
  const std::string out = cacheDir() + "/external.vtt";
  // The blank line after the "WEBVTT" header is part of the format: it parts the header from the
  // first cue.
  if (!exists(out)) writeFile(out, std::string("WEBVTT\n\n00:00:00.000 --> 00:00:04.000\n") + kExternalSubtitle + "\n");
  return out;
}

std::string fullHdClip() {
  const std::string out = cacheDir() + "/testsrc_1080p30.mkv";
  if (exists(out)) return out;
  // 60 frames at 30 a second put key frames at most 2 s apart.
  runFfmpeg({"-f",       "lavfi",   "-i",      "testsrc2=size=1920x1080:rate=30:duration=10",
             "-f",       "lavfi",   "-i",      "sine=frequency=440:sample_rate=48000:duration=10",
             "-c:v",     "libx264", "-preset", "veryfast",
             "-pix_fmt", "yuv420p", "-g",      "60",
             "-c:a",     "aac",     "-f",      "matroska"},
            out);
  return out;
}

std::string longSmallClip() {
  const std::string out = cacheDir() + "/testsrc_120p10_60s.mkv";
  if (exists(out)) return out;
  // With "-g 10" at 10 frames a second, a key frame comes at least every second, so a seek has
  // little to decode.
  runFfmpeg({"-f", "lavfi", "-i", "testsrc=size=160x120:rate=10:duration=60", "-c:v", "libx264", "-preset", "ultrafast",
             "-pix_fmt", "yuv420p", "-g", "10", "-f", "matroska"},
            out);
  return out;
}

std::string frozenClip() {
  const std::string out = cacheDir() + "/frozen_gap60.mkv";
  if (exists(out)) return out;
  // The source yields two frames. setpts gives frame N the time N * 60 s, so they land at 0 s and
  // 60 s. "passthrough" keeps those times; a constant frame rate would fill the gap with repeated
  // frames.
  runFfmpeg({"-f", "lavfi", "-i", "color=c=red:size=160x120:rate=1:duration=2", "-vf", "setpts=N*60/TB", "-fps_mode",
             "passthrough", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-f", "matroska"},
            out);
  return out;
}

std::string longClip() {
  const std::string out = cacheDir() + "/testsrc_40s.mkv";
  if (exists(out)) return out;
  // No "-g" here: key frames come at the encoder's own spacing, unlike in longSmallClip.
  runFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=10:duration=40", "-c:v", "libx264", "-preset",
             "ultrafast", "-pix_fmt", "yuv420p", "-f", "matroska"},
            out);
  return out;
}

std::string sixMinuteClip() {
  const std::string out = cacheDir() + "/testsrc_120p1_360s.mkv";
  if (exists(out)) return out;
  // One frame a second keeps six minutes down to 360 frames.
  runFfmpeg({"-f", "lavfi", "-i", "testsrc=size=160x120:rate=1:duration=360", "-c:v", "libx264", "-preset", "ultrafast",
             "-pix_fmt", "yuv420p", "-g", "10", "-f", "matroska"},
            out);
  return out;
}

std::string garbageFile() {
  const std::string out = cacheDir() + "/garbage.mkv";
  if (exists(out)) return out;
  std::string bytes(64 * 1024, '\0');
  // The fixed seed makes the same bytes in every run, so a failure can be repeated.
  unsigned x = 12345;
  for (auto& c : bytes) {
    // Unsigned arithmetic wraps by definition. The top byte is taken because the low bits of such
    // a generator repeat quickly; the first step gives 3554416254, whose top byte is 0xD3.
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 24);
  }
  writeFile(out, bytes);
  return out;
}

}  // namespace testing_media
